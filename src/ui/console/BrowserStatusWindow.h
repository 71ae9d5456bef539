#pragma once
// Guides the one-time registration of the viewer client: while it is open the server listens and
// admits a client without a server name; the client's name, once stored, turns the instructions
// into the result and the control window's menu to its area commands.
#include "ui/window/WindowBase.h"

#include <string>

class CButton;
class CLabel;

class CBrowserStatusWindow : public CDialogWindow {
public:
    explicit CBrowserStatusWindow(CWindowBase* ownerWindow);
    ~CBrowserStatusWindow() override;

    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override { DrawStandard(); }
    // 1: the name was stored; 2: storing it failed; anything else changes nothing.
    void ShowResult(int32_t result);

    CButton* button = nullptr;
    std::string firstText;
    CLabel* firstLabel = nullptr;
    std::string secondText;
    CLabel* secondLabel = nullptr;
};

extern CBrowserStatusWindow* g_pBrowserStatusWindow;

// The dialog child of the owner (the control window), opened with the focus.
CBrowserStatusWindow* CreateBrowserStatusWindow(CWindowBase* owner);
// Any thread: whether the window exists (the message hub admits clients meanwhile).
bool BrowserStatusWindowExists();
// The registration result post: opens the window under an open control window when needed.
void BrowserStatusPost(int32_t result);
void CloseBrowserStatusPost();
// Puts the window into the control window's hooks, keeping the others.
void InstallBrowserStatusWindow();
