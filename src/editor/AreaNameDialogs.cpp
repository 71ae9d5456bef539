/*
 * Four small dialogs edit the area's texts and worlds: a new area with name, comment and town, a
 * rename, the area's greeting, and a new world named by three words. Next to them are the helpers
 * the editor's dialogs share to open, run each frame and draw. Each dialog's Accept runs its texts
 * through a rule check, shows the returned text number as a refusal and keeps the dialog open, or
 * else writes into the edited area, closes and refreshes the panels that show it. The area is
 * looked up through g_pAreaEditorWindow at the time of each action.
 */
#include "editor/AreaNameDialogs.h"

#include "area/AreaData.h"
#include "area/AreaTownNames.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaPropertiesPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/AreaTextRules.h"
#include "editor/EditorLinks.h"
#include "editor/AreaEditorWindow.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/window/WindowManager.h"

#include <string>

CAreaFreeTextDialog* g_pAreaFreeTextDialog = nullptr;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

CAreaData* EditedArea()
{
    // Null when there is no editor or the editor holds no area; every write below is skipped in
    // that case.
    return g_pAreaEditorWindow != nullptr ? g_pAreaEditorWindow->area : nullptr;
}

void Refuse(CWindowBase* dialog, int32_t text)
{
    // An OK box titled with text 113 and user value 0, owned by the refusing dialog.
    ShowMessageBox(dialog, GetText(113), GetText(text), 0, MESSAGE_BOX_OK);
}

void CloseBoxOn(CWindowBase* w)
{
    // The close box is shown and active but starts unarmed.
    w->closeBoxShown = 1;
    w->closeBoxArmed = 0;
    w->closeBoxActive = 1;
}

CButton* MakeButton(CWindowBase* w, float x, float y, int32_t text)
{
    CButton* button = CreateButton(w, x, y, 100, 20);
    button->caption = GetText(text);
    return button;
}

// After a change of the area's texts the panels that show them follow.
void RefreshAfterTextChange()
{
    RefreshAreaPropertiesPanel();
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->UpdateCommandStates();
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->UpdateButtonStates();
}

} // namespace

void DialogRunningPhase(CWindowBase* window)
{
    // The frame step of the new area, rename and new world dialogs: close box, focus, then
    // drawing.
    window->UpdateCloseBox();
    window->FocusNextControl();
    window->Draw();
}

void SetEditText(CEditBox* edit, const std::string& text)
{
    edit->text = text;
    // The character table is rebuilt before the length limit is applied and the caret is placed,
    // so the caret lands after the last character of the trimmed text; the anchor is reset to -1.
    edit->RebuildCharTable();
    edit->EnforceMaxLength();
    edit->m_caret = edit->GetCharCount();
    edit->m_anchor = -1;
}

void OpenEditorDialog(CWindowBase* dialog)
{
    if (dialog == nullptr)
        return;
    // Through the window manager with argument 1 when there is one, otherwise by opening the
    // dialog directly.
    if (g_pWindowManager != nullptr)
        g_pWindowManager->OpenWindow(dialog, 1);
    else
        dialog->Open();
}

void DrawDialogWithOverlays(CWindowBase* window)
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b == nullptr)
        return;
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    // Only the background and frame go into the layer-130 batch; the controls are drawn after the
    // batch has ended and the font queue has been flushed.
    b->Begin(130);
    window->DrawClientBackground();
    window->DrawFrame();
    b->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    window->DrawAllControls();
}

// New area.

CNewAreaDialog::CNewAreaDialog(CWindowBase* ownerWindow)
{
    owner = ownerWindow;
    // User value 1 is set here and by the rename dialog; the greeting and new world dialogs leave
    // it unset.
    userValue = 1;
    CloseBoxOn(this);
    CreateLabel(this, 10, 32, GetText(166), kWhite, 1);
    nameEdit = CreateEditBox(this, 140, 30, 20, 0, 20);
    CreateLabel(this, 10, 62, GetText(392), kWhite, 1);
    commentEdit = CreateEditBox(this, 140, 60, 8, 0, 20);
    CreateLabel(this, 10, 92, GetText(127), kWhite, 1);
    townList = CreateComboBox(this, 140, 90, 240, 20);
    for (const char* town : kAreaTownNames)
        townList->AddItem(town, 0);
    townList->selectedIndex = 0;
    okButton = MakeButton(this, 90, 130, 93);
    cancelButton = MakeButton(this, 220, 130, 90);
}

void CNewAreaDialog::Accept()
{
    const std::string name = nameEdit->text, comment = commentEdit->text;
    // The texts are copied out of the edit boxes before the check; a nonzero result is the text
    // number of the refusal.
    if (const int32_t refusal = CheckNewAreaTexts(name.c_str(), comment.c_str())) {
        Refuse(this, refusal);
        return;
    }
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    // A failed new record leaves the dialog open with nothing written.
    if (editor == nullptr || editor->NewAreaRecord() == 0)
        return;
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->SelectWorld(nullptr);
    editor->area->SetName(name.c_str());
    editor->area->SetComment(comment.c_str());
    // The town index is stored as a byte; with no selection the byte is 0.
    editor->area->SetOptionByte(static_cast<uint8_t>(townList->HasSelection() ? townList->selectedIndex : 0));
    Close();
    RefreshAfterTextChange();
}

void CNewAreaDialog::OnControl(CControl* control)
{
    if (control == okButton)
        Accept();
    else if (control == cancelButton)
        Close();
}

void CNewAreaDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 420, 195, GetText(234));
    FocusFirstControl();
}

void CNewAreaDialog::Draw()
{
    DrawDialogWithOverlays(this);
}

// Rename.

CRenameAreaDialog::CRenameAreaDialog(CWindowBase* ownerWindow)
{
    owner = ownerWindow;
    userValue = 1;
    CloseBoxOn(this);
    CreateLabel(this, 10, 32, GetText(166), kWhite, 1);
    nameEdit = CreateEditBox(this, 140, 30, 20, 0, 20);
    // The current name is filled in once, when the dialog is built.
    if (const CAreaData* area = EditedArea())
        SetEditText(nameEdit, area->GetName());
    okButton = MakeButton(this, 90, 72, 93);
    cancelButton = MakeButton(this, 220, 72, 90);
}

void CRenameAreaDialog::Accept()
{
    const std::string name = nameEdit->text;
    if (const int32_t refusal = CheckAreaNameText(name.c_str())) {
        Refuse(this, refusal);
        return;
    }
    // Without an area the dialog still closes and refreshes, with nothing renamed.
    if (CAreaData* area = EditedArea())
        area->SetName(name.c_str());
    Close();
    RefreshAfterTextChange();
}

void CRenameAreaDialog::OnControl(CControl* control)
{
    if (control == okButton) {
        Accept();
    } else if (control == cancelButton) {
        // Cancel refreshes the properties panel before closing; OK refreshes it through
        // RefreshAfterTextChange.
        RefreshAreaPropertiesPanel();
        Close();
    }
}

void CRenameAreaDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 420, 137, GetText(587));
    FocusFirstControl();
}

void CRenameAreaDialog::Draw()
{
    DrawDialogWithOverlays(this);
}

// Free text.

CAreaFreeTextDialog::CAreaFreeTextDialog(CWindowBase* ownerWindow)
{
    g_pAreaFreeTextDialog = this;
    owner = ownerWindow;
    CloseBoxOn(this);
    CreateLabel(this, 5, 8, GetText(598), kWhite, 1);
    textEdit = CreateEditBox(this, 78, 35, 40, 0, 20);
    okButton = MakeButton(this, 128, 75, 326);
    cancelButton = MakeButton(this, 290, 75, 149);
}

CAreaFreeTextDialog::~CAreaFreeTextDialog()
{
    if (g_pAreaFreeTextDialog == this)
        g_pAreaFreeTextDialog = nullptr;
}

void CAreaFreeTextDialog::Accept()
{
    const std::string text = textEdit->text;
    if (const int32_t refusal = CheckFreeText(text.c_str())) {
        Refuse(this, refusal);
        return;
    }
    if (CAreaData* area = EditedArea()) {
        area->SetGreeting(text.c_str());
        // The greeting is outside the content digest; the mark keeps it from being lost on close.
        g_pAreaEditorWindow->MarkEdited();
    }
    Close();
    RefreshAreaPropertiesPanel();
}

void CAreaFreeTextDialog::OnControl(CControl* control)
{
    if (control == okButton)
        Accept();
    else if (control == cancelButton)
        Close();
    DropDisabledFocus();
}

void CAreaFreeTextDialog::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CAreaFreeTextDialog*>(window);
    self->UpdateCloseBox();
    self->FocusNextControl();
    // OK is enabled again on every frame, so nothing keeps it disabled while the dialog runs.
    self->okButton->enabled = 1;
    self->Draw();
}

void CAreaFreeTextDialog::Open()
{
    OpenCentredDialog(this, RunningPhase, 544, 130, GetText(597));
    // Unlike the rename dialog, the greeting is read on each open, after the dialog is placed.
    if (const CAreaData* area = EditedArea())
        SetEditText(textEdit, area->GetGreeting());
    FocusFirstControl();
}

void CAreaFreeTextDialog::Draw()
{
    DrawStandard();
}

// New world.

CNewWorldDialog::CNewWorldDialog(CWindowBase* ownerWindow)
{
    owner = ownerWindow;
    CloseBoxOn(this);
    CreateLabel(this, 30, 15, GetText(387), kWhite, 1);
    const float xs[3] = { 10, 145, 280 };
    for (int32_t i = 0; i < 3; ++i) {
        wordLists[i] = CreateComboBox(this, xs[i], 50, 130, 20);
        // Three word lists side by side at x 10, 145 and 280, each showing 10 rows when open.
        wordLists[i]->visibleRows = 10;
    }
    okButton = MakeButton(this, 90, 95, 388);
    cancelButton = MakeButton(this, 260, 95, 389);
}

void CNewWorldDialog::Accept()
{
    if (IsViewerInGame()) {
        // While the viewer is in game, no world is added; the box carries KIND_VIEWER_IN_GAME and
        // belongs to this dialog.
        ShowMessageBox(this, GetText(60), GetText(537), CAreaEditorWindow::KIND_VIEWER_IN_GAME, MESSAGE_BOX_OK);
        return;
    }
    CAreaData* area = EditedArea();
    if (area == nullptr)
        return;
    int32_t ids[3];
    for (int32_t i = 0; i < 3; ++i)
        ids[i] = static_cast<int32_t>(wordLists[i]->GetSelectedValue());
    // The same three words already naming a world are refused with text 391.
    if (area->HasWorld(ids[0], ids[1], ids[2])) {
        Refuse(this, 391);
        return;
    }
    // A failed add leaves the dialog open without a refusal box.
    if (area->AddWorld(ids[0], ids[1], ids[2]) == nullptr)
        return;
    CWorldData* world = area->FindWorld(ids[0], ids[1], ids[2]);
    if (g_pAreaSelectPanel != nullptr) {
        g_pAreaSelectPanel->SelectWorld(world);
        g_pAreaSelectPanel->UpdateButtonStates();
    }
    // EditedArea returned an area, so the editor exists at this point.
    g_pAreaEditorWindow->UpdateCommandStates();
    Close();
}

void CNewWorldDialog::OnControl(CControl* control)
{
    if (control == okButton)
        Accept();
    else if (control == cancelButton)
        Close();
}

void CNewWorldDialog::Open()
{
    OpenCentredDialog(this, DialogRunningPhase, 424, 170, GetText(390));
    if (const CAreaData* area = EditedArea())
        for (int32_t i = 0; i < 3; ++i)
            for (const AreaWord* word : area->Words().List(i))
                wordLists[i]->AddItem(word->text.c_str(), static_cast<uint32_t>(word->id));
    FocusFirstControl();
}

void CNewWorldDialog::Draw()
{
    DrawDialogWithOverlays(this);
}

void OpenNewAreaDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CNewAreaDialog>(owner));
}

void OpenRenameAreaDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CRenameAreaDialog>(owner));
}

void OpenAreaFreeTextDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CAreaFreeTextDialog>(owner));
}

void OpenNewWorldDialog(CWindowBase* owner)
{
    OpenEditorDialog(MakeDialogChild<CNewWorldDialog>(owner));
}
