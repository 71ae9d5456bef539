// The map text of a field or a dungeon room: extension characters and NG words are refused, and the
// dialog keeps the text as typed for correction.
#include "editor/ObjectDialogs.h"

#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "data/NGWordList.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaTextRules.h"
#include "editor/FloorMapView.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/TextArea.h"

namespace {

// Each dialog button is 100 by 20, with its caption looked up in the text table by number.
CButton* MakeButton(CWindowBase* w, float x, float y, int32_t text)
{
    CButton* button = CreateButton(w, x, y, 100, 20);
    button->caption = GetText(text);
    return button;
}

} // namespace

// The two openers below set exactly one of the field and room pointers. The close box starts shown
// and active but not armed.
CMapTextDialog::CMapTextDialog(CWindowBase* ownerWindow, CFieldLayout* fieldLayout, CDungeonRoom* dungeonRoom)
    : field(fieldLayout), room(dungeonRoom)
{
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    textArea = CreateTextArea(this, 10, 10, 40, 3);
    okButton = MakeButton(this, 60, 75, 326);
    clearButton = MakeButton(this, 190, 75, 420);
    cancelButton = MakeButton(this, 125, 105, 105);
}

// The extension-character check runs first, so text that fails both checks reports only that
// refusal. A refusal or the edit lock returns with the dialog still open; only a stored text
// closes it. When both targets are set, the room wins over the field.
void CMapTextDialog::Accept()
{
    const std::string text = textArea->GetText();
    int32_t refusal = 0;
    if (HasExtensionCharacter(text.c_str()))
        refusal = 162;
    else if (GetNGWordList().Contains(text.c_str()))
        refusal = 163;
    if (refusal != 0) {
        ShowMessageBox(this, GetText(113), GetText(refusal), 0, MESSAGE_BOX_OK);
        return;
    }
    // The viewer may have entered the game while the dialog was open: OK then does nothing and the
    // text stays in the dialog.
    if (CFloorMapView::IsEditLocked())
        return;
    if (room != nullptr)
        room->name = text;
    else if (field != nullptr)
        field->SetMessage(text);
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
    Close();
}

// Clear empties the text area only. Nothing is stored until OK gets through Accept.
void CMapTextDialog::OnControl(CControl* control)
{
    if (control == okButton)
        Accept();
    else if (control == clearButton)
        textArea->Clear();
    else if (control == cancelButton)
        Close();
}

// The text area is filled from the same target that Accept writes to, so the dialog opens showing
// the stored text.
void CMapTextDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 350, 160, GetText(421));
    if (room != nullptr)
        textArea->SetText(room->name);
    else if (field != nullptr)
        textArea->SetText(field->Message());
    FocusFirstControl();
}

void CMapTextDialog::Draw()
{
    DrawStandard();
}

// The room is passed as a typed null, which makes the field the target in Open and Accept.
void OpenMapTextDialogForField(CWindowBase* owner, CFieldLayout* field)
{
    OpenEditorDialog(MakeDialogChild<CMapTextDialog>(owner, field, static_cast<CDungeonRoom*>(nullptr)));
}

void OpenMapTextDialogForRoom(CWindowBase* owner, CDungeonRoom* room)
{
    OpenEditorDialog(MakeDialogChild<CMapTextDialog>(owner, static_cast<CFieldLayout*>(nullptr), room));
}
