#pragma once
// The two small windows that end the program from the main menu: the exit confirmation asks
// whether to quit, and the exit notice says that quitting waits until no client is connected. Both
// open centred with the focus; at most one of each exists.
#include "ui/window/WindowBase.h"

class CButton;

class CExitConfirmDialog : public CWindowBase {
public:
    CExitConfirmDialog();
    ~CExitConfirmDialog() override;

    void OnControl(CControl* control) override;
    uint8_t OnActivate(uint8_t active) override;
    void Close() override;
    void Open() override;
    void Draw() override { DrawStandard(); }

    CButton* quitButton = nullptr;
    CButton* stayButton = nullptr;
};

class CExitNotice : public CWindowBase {
public:
    CExitNotice();
    ~CExitNotice() override;

    void OnControl(CControl* control) override;
    uint8_t OnActivate(uint8_t active) override;
    void Close() override;
    void Open() override;
    void Draw() override { DrawStandard(); }

    CButton* closeButton = nullptr;
};

// Set by the constructors and cleared by the destructors.
extern CExitConfirmDialog* g_pExitConfirmDialog;
extern CExitNotice* g_pExitNotice;

// One of the editor's save questions stands, or its save dialog, or the report of the save it led
// to: the operator answers that first.
bool EditorSaveQuestionStands();

// Each opens its window with the focus. A window that exists already is asked for again: it comes
// back to the top with the focus rather than staying buried under a window raised over it (one on
// its way out stays as it is: null). Null without a window manager or while one of the editor's
// save questions stands, so that nothing opens or rises over the question.
CExitConfirmDialog* CreateExitConfirmDialog();
CExitNotice* CreateExitNotice();

// The operator asks to quit (Escape, the main menu's exit icon): the exit window that exists comes
// back to the top; with none, the confirmation opens, or the notice while a client is connected.
void AskForExitWindow();

// The operator's quit once every question is answered: posted, or refused with the exit notice
// while a client is connected.
void QuitUnlessClientsConnected();
