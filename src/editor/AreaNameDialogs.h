#pragma once
// The dialogs that make an area or a world and set the area's texts: the new-area dialog (name,
// comment, town), the rename dialog, the free-text dialog and the new-world dialog (three words).
// A refusal is a one-button box owned by the dialog, which stays open with the operator's text.
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <string>

class CButton;
class CComboBox;
class CEditBox;

class CNewAreaDialog : public CDialogWindow {
public:
    explicit CNewAreaDialog(CWindowBase* ownerWindow);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;
    void Accept();

    CEditBox* nameEdit = nullptr;
    CEditBox* commentEdit = nullptr;
    CComboBox* townList = nullptr;
    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
};

class CRenameAreaDialog : public CDialogWindow {
public:
    explicit CRenameAreaDialog(CWindowBase* ownerWindow);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;
    void Accept();

    CEditBox* nameEdit = nullptr;
    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
};

class CAreaFreeTextDialog : public CDialogWindow {
public:
    explicit CAreaFreeTextDialog(CWindowBase* ownerWindow);
    ~CAreaFreeTextDialog() override;
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;
    void Accept();

    CButton* okButton = nullptr;
    CEditBox* textEdit = nullptr;
    CButton* cancelButton = nullptr;

private:
    static void RunningPhase(CWindowBase* window);
};

class CNewWorldDialog : public CDialogWindow {
public:
    explicit CNewWorldDialog(CWindowBase* ownerWindow);
    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;
    void Accept();

    CComboBox* wordLists[3] = {};
    CButton* okButton = nullptr;
    CButton* cancelButton = nullptr;
};

extern CAreaFreeTextDialog* g_pAreaFreeTextDialog;

// Each makes its dialog as the owner's dialog child and opens it with the focus.
void OpenNewAreaDialog(CWindowBase* owner);
void OpenRenameAreaDialog(CWindowBase* owner);
void OpenAreaFreeTextDialog(CWindowBase* owner);
void OpenNewWorldDialog(CWindowBase* owner);

// The running phase of the editor's dialogs: close box, Tab, drawing.
void DialogRunningPhase(CWindowBase* window);
// An edit box holding `text`, the caret after its last character.
void SetEditText(CEditBox* edit, const std::string& text);
// Opens a dialog child of the editor (through the window manager when there is one).
void OpenEditorDialog(CWindowBase* dialog);
// Background and frame in one batch, then every control with the overlay pass, so that an open
// drop-down list lies above the other controls.
void DrawDialogWithOverlays(CWindowBase* window);
