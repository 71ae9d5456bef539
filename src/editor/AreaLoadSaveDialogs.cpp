// The commands of the two slot dialogs: loading a slot into the editor and saving the edited area
// into a slot, with their refusals, and the buttons that follow the selection.
#include "editor/AreaSlotDialogs.h"

#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaPropertiesPanel.h"
#include "editor/AreaSelectPanel.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListView.h"

CAreaLoadDialog* g_pAreaLoadDialog = nullptr;
CAreaSaveDialog* g_pAreaSaveDialog = nullptr;

namespace {

// User values of the save dialog's boxes; a box with any other value only drops the disabled focus
// in OnMessageBoxResult.
enum SaveBox : int32_t { BOX_OVERWRITE = 1, BOX_DELETE = 2, BOX_RESULT = 3 };

void Ask(CWindowBase* dialog, int32_t title, int32_t text, int32_t value)
{
    // Both slot dialogs treat button 3 as doing nothing, and the box starts with that button
    // focused.
    CMessageBox* box = ShowMessageBox(dialog, GetText(title), GetText(text), value, MESSAGE_BOX_YES_NO);
    if (box != nullptr)
        box->FocusButton(3);
}

} // namespace

// Load.

CAreaLoadDialog::CAreaLoadDialog(CWindowBase* ownerWindow) : CAreaSlotDialog(ownerWindow)
{
    g_pAreaLoadDialog = this;
    firstButton->caption = GetText(236);
    // The buttons are set once from the slot states after the worker is started; after that they
    // follow list changes through OnControl.
    StartWorker();
    UpdateButtons();
}

CAreaLoadDialog::~CAreaLoadDialog()
{
    if (g_pAreaLoadDialog == this)
        g_pAreaLoadDialog = nullptr;
}

void CAreaLoadDialog::UpdateButtons()
{
    const int32_t slot = SelectedSlot();
    // No selection, or a row that cannot be selected, counts as state 0. Load is enabled only for
    // state 2, and delete for any nonzero state, so state 1 allows a delete but not a load.
    const int32_t state = slot >= 0 && slotList->IsRowSelectable(slot) ? SlotState(slot) : 0;
    firstButton->enabled = state == 2 ? 1 : 0;
    deleteButton->enabled = state != 0 ? 1 : 0;
}

void CAreaLoadDialog::OnControl(CControl* control)
{
    if (control == closeButton) {
        Close();
    } else if (control == firstButton) {
        LoadSelected();
    } else if (control == deleteButton) {
        // The delete question carries value 0, the only value OnMessageBoxResult acts on.
        Ask(this, 307, 368, 0);
    } else if (control == slotList) {
        // UpdateButtons reads the slot states while holding scanLock for the length of this block.
        plat::LockGuard scan(scanLock);
        UpdateButtons();
    }
    // This runs after every control, close included.
    DropDisabledFocus();
}

void CAreaLoadDialog::OnMessageBoxResult(uint8_t button, int32_t value)
{
    // Button 3 leaves the slot as it is; any other button on the value-0 question deletes it.
    if (button == 3)
        return;
    if (value == 0) {
        DeleteSelected();
        DropDisabledFocus();
    }
}

void CAreaLoadDialog::OnControlDoubleClick(CControl* control)
{
    const int32_t slot = SelectedSlot();
    // The same test as the enabled Load button: a selectable row in state 2.
    if (control == slotList && slot >= 0 && slotList->IsRowSelectable(slot) && SlotState(slot) == 2)
        LoadSelected();
}

void CAreaLoadDialog::LoadSelected()
{
    const int32_t slot = SelectedSlot();
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (slot < 0 || editor == nullptr)
        return;
    // Every refusal here returns before NewAreaRecord, so the editor's area is untouched. Only a
    // failed read after a new record has been made costs the editor its area.
    if (GetHostedAreaSlot() == slot)
        return Refuse(370, -1);
    if (!IsAreaDataFileValid(slot))
        return Refuse(249, 0);
    // A failed new record ends the load without a refusal box.
    if (editor->NewAreaRecord() == 0)
        return;
    if (editor->area->LoadAreaData(slot) == 0) {
        // A half-read record must never reach a slot: the editor is left without an area.
        editor->CloseArea();
        return Refuse(249, 0);
    }
    editor->SetSlot(slot);
    RefreshAreaPropertiesPanel();
    // The dialog closes before the selection is cleared and the command and button states are
    // redone for the loaded area.
    Close();
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->SelectWorld(nullptr);
    editor->UpdateCommandStates();
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->UpdateButtonStates();
    RefreshConsoleSlot(slot);
}

void CAreaLoadDialog::Open()
{
    OpenSlotDialog(340, "Load");
}

// Save.

CAreaSaveDialog::CAreaSaveDialog(CWindowBase* ownerWindow) : CAreaSlotDialog(ownerWindow)
{
    g_pAreaSaveDialog = this;
    firstButton->caption = GetText(235);
    StartWorker();
    UpdateButtons();
}

CAreaSaveDialog::~CAreaSaveDialog()
{
    if (g_pAreaSaveDialog == this)
        g_pAreaSaveDialog = nullptr;
}

void CAreaSaveDialog::UpdateButtons()
{
    const int32_t slot = SelectedSlot();
    // Any selected slot, empty or not, can be saved into; delete needs a slot whose state is
    // nonzero.
    firstButton->enabled = slot >= 0 ? 1 : 0;
    deleteButton->enabled = slot >= 0 && SlotState(slot) != 0 ? 1 : 0;
}

void CAreaSaveDialog::OnControl(CControl* control)
{
    if (control == closeButton) {
        Close();
    } else if (control == firstButton) {
        const int32_t slot = SelectedSlot();
        // An occupied slot asks the overwrite question (247, 419) first; an empty slot is written
        // at once.
        if (slot >= 0 && SlotState(slot) != 0)
            Ask(this, 247, 419, BOX_OVERWRITE);
        else
            SaveSelected();
    } else if (control == deleteButton) {
        Ask(this, 307, 368, BOX_DELETE);
    } else if (control == slotList) {
        plat::LockGuard scan(scanLock);
        UpdateButtons();
    }
    DropDisabledFocus();
}

void CAreaSaveDialog::OnMessageBoxResult(uint8_t button, int32_t value)
{
    // Overwrite and delete act only on button 2. The result box closes the dialog whatever button
    // ends it.
    if (value == BOX_OVERWRITE && button == 2)
        SaveSelected();
    else if (value == BOX_DELETE && button == 2)
        DeleteSelected();
    else if (value == BOX_RESULT)
        Close();
    DropDisabledFocus();
}

void CAreaSaveDialog::OnControlDoubleClick(CControl* control)
{
    // Runs the same path as the save button, the overwrite question included.
    if (control == slotList && SelectedSlot() >= 0)
        OnControl(firstButton);
}

void CAreaSaveDialog::SaveSelected()
{
    const int32_t slot = SelectedSlot();
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (slot < 0 || editor == nullptr || editor->area == nullptr)
        return;
    // Refusals in order: the hosted slot (257), a save directory that is missing and cannot be
    // made (258), a write-protected file (259), invalid system data (260), a failed write (246).
    if (GetHostedAreaSlot() == slot)
        return Refuse(257, 0);
    // CreateSaveDir is called only when the directory is missing.
    if (!SaveDirExists() && !CreateSaveDir())
        return Refuse(258, 0);
    if (IsWriteProtected(slot))
        return Refuse(259, 0);
    {
        CSystemSettings& settings = GetSystemSettings();
        // The system data check holds the settings lock, which is released at the end of this
        // block, before the write.
        plat::LockGuard guard(settings.lock);
        if (!IsSystemDataValid())
            return Refuse(260, 0);
    }
    CWorldData* eventWorld = nullptr;
    if (!editor->WriteAreaToSlot(slot, &eventWorld))
        return Refuse(246, 0);
    // The slot is rescanned and the buttons redone, so the just-written slot shows its new state
    // and enables delete.
    ScanSlot(slot);
    UpdateButtons();
    // A save that started an event reports it with the event world's words and refreshes that
    // world in the select panel. Both result boxes carry BOX_RESULT, so reading either one closes
    // the dialog.
    if (eventWorld != nullptr) {
        char text[256];
        editor->FormatEventSavedText(eventWorld, text, sizeof text);
        ShowMessageBox(this, GetText(235), text, BOX_RESULT, MESSAGE_BOX_OK);
        if (g_pAreaSelectPanel != nullptr)
            g_pAreaSelectPanel->RefreshWorldAfterSave(eventWorld);
        editor->SetSlot(slot);
    } else {
        editor->SetSlot(slot);
        ShowMessageBox(this, GetText(235), GetText(262), BOX_RESULT, MESSAGE_BOX_OK);
    }
    RefreshConsoleSlot(slot);
}

void CAreaSaveDialog::Open()
{
    OpenSlotDialog(350, GetText(235));
}

void OpenAreaLoadDialog(CWindowBase* owner)
{
    // A null child from MakeDialogChild is ignored by OpenEditorDialog.
    OpenEditorDialog(MakeDialogChild<CAreaLoadDialog>(owner));
}

void OpenAreaSaveDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CAreaSaveDialog>(owner));
}

bool AreaSaveDialogExists()
{
    // True from the save dialog's construction until its destructor clears the pointer.
    return g_pAreaSaveDialog != nullptr;
}
