/*
 * Shows the viewer-registration instructions and then the result. Building the window sets
 * g_pBrowserStatusWindow and the atomic flag other threads read, and posts the server socket
 * start. BrowserStatusPost opens the window under the control window when none exists, then passes
 * the result to ShowResult, which swaps the texts and, on success, refreshes the control window's
 * menu. InstallBrowserStatusWindow hands OpenUnder and Instance to the control window through its
 * hooks.
 */
#include "ui/console/BrowserStatusWindow.h"

#include "app/GameCalls.h"
#include "data/TextTable.h"
#include "ui/console/DialogPlacement.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/WindowManager.h"

#include <atomic>

CBrowserStatusWindow* g_pBrowserStatusWindow = nullptr;

namespace {

constexpr int32_t kCaption = 75;
constexpr int32_t kFirstLine = 544;
constexpr int32_t kSecondLine = 545;
constexpr int32_t kButtonText = 90;
constexpr int32_t kStoredText = 92;
constexpr int32_t kStoredButton = 93;
constexpr int32_t kFailedText = 94;
constexpr int32_t kFailedButton = 95;

// The message hub asks from the game thread.
std::atomic<bool> g_exists { false };

const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

void CloseBoxRunningPhase(CWindowBase* window)
{
    window->UpdateCloseBox();
    window->FocusNextControl();
    window->Draw();
}

// Does nothing without a window manager or while a window already exists, so this path never makes
// a second one.
void OpenUnder(CWindowBase* owner)
{
    if (g_pWindowManager == nullptr || g_pBrowserStatusWindow != nullptr)
        return;
    CBrowserStatusWindow* window = CreateBrowserStatusWindow(owner);
    // Opens with no open delay.
    window->openDelay = 0;
    g_pWindowManager->OpenWindow(window, 1);
}

// The live window as a base pointer, for the hook that asks for it.
CWindowBase* Instance()
{
    return g_pBrowserStatusWindow;
}

} // namespace

CBrowserStatusWindow::CBrowserStatusWindow(CWindowBase* ownerWindow)
{
    g_pBrowserStatusWindow = this;
    g_exists.store(true);
    owner = ownerWindow;
    button = CreateButton(this, 215, 65, 100, 20);
    button->caption = Text(kButtonText);
    firstText = Text(kFirstLine);
    firstLabel = CreateLabel(this, 37, 10, firstText.c_str(), 0xFFFFFFFF, 1);
    secondText = Text(kSecondLine);
    secondLabel = CreateLabel(this, 37, 40, secondText.c_str(), 0xFFFFFFFF, 1);
    // The viewer connects while the window is open.
    PostStartServerSocket();
}

CBrowserStatusWindow::~CBrowserStatusWindow()
{
    // Clears the pointer and the flag together, and only when they still name this window.
    if (g_pBrowserStatusWindow == this) {
        g_pBrowserStatusWindow = nullptr;
        g_exists.store(false);
    }
}

void CBrowserStatusWindow::OnControl(CControl* control)
{
    if (control == button)
        Close();
    DropDisabledFocus();
}

void CBrowserStatusWindow::Open()
{
    OpenCentredDialog(this, CloseBoxRunningPhase, 528, 120, Text(kCaption));
    // A 0.2 background alpha matches the byte 51 (0.2 × 255). The window alpha starts at 0 for the
    // fade-in phase.
    backgroundAlpha = 0.2f;
    alpha = 0.0f;
    backgroundAlphaByte = 51;
    FocusFirstControl();
}

void CBrowserStatusWindow::ShowResult(int32_t result)
{
    // Any result other than 1 or 2 leaves every text as it was.
    if (result != 1 && result != 2)
        return;
    // The labels keep pointing at the strings: refresh their pointers after the change.
    firstText = Text(result == 1 ? kStoredText : kFailedText);
    // In both results the second line is emptied.
    secondText.clear();
    firstLabel->text = firstText.c_str();
    secondLabel->text = secondText.c_str();
    button->caption = Text(result == 1 ? kStoredButton : kFailedButton);
    // Only a stored name changes the control window's menu.
    if (result == 1 && g_pServerControlWindow != nullptr)
        g_pServerControlWindow->UpdateMenuStates();
}

CBrowserStatusWindow* CreateBrowserStatusWindow(CWindowBase* owner)
{
    return MakeDialogChild<CBrowserStatusWindow>(owner);
}

bool BrowserStatusWindowExists()
{
    return g_exists.load();
}

void BrowserStatusPost(int32_t result)
{
    // A window is opened only when none exists and the control window is present and not closing.
    // If opening still fails (no window manager), the result is dropped.
    if (g_pBrowserStatusWindow == nullptr && g_pServerControlWindow != nullptr
        && !g_pServerControlWindow->IsClosing())
        OpenUnder(g_pServerControlWindow);
    if (g_pBrowserStatusWindow != nullptr)
        g_pBrowserStatusWindow->ShowResult(result);
}

void CloseBrowserStatusPost()
{
    CBrowserStatusWindow* w = g_pBrowserStatusWindow;
    // Skips a window already closed or already in its closing phase, so Close is not started
    // twice.
    if (w != nullptr && w->state != WINDOW_CLOSED && w->currentPhase != w->closingPhase)
        w->Close();
}

void InstallBrowserStatusWindow()
{
    // Copies the current hooks and changes only two of them before writing them back, so the
    // others stay.
    ServerControlHooks hooks = GetServerControlHooks();
    hooks.openBrowserStatusWindow = OpenUnder;
    hooks.browserStatusWindow = Instance;
    SetServerControlHooks(hooks);
}
