#include "ui/console/ExitDialogs.h"

#include "app/DisplayDevice.h"
#include "app/FrameCalls.h"
#include "app/services/EditorServices.h"
#include "app/services/GameServices.h"
#include "data/TextTable.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

CExitConfirmDialog* g_pExitConfirmDialog = nullptr;
CExitNotice* g_pExitNotice = nullptr;

namespace {

constexpr int32_t kQuestionText = 217;
constexpr int32_t kStayText = 218;
constexpr int32_t kQuitText = 219;
constexpr int32_t kCaptionText = 220;
constexpr int32_t kRefusalText = 221;
constexpr int32_t kCloseText = 93;
constexpr uint32_t kWhite = 0xFFFFFF;

const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

CButton* MakeButton(CWindowBase* window, float x, float y, int32_t text)
{
    CButton* button = CreateButton(window, x, y, 70, 20);
    button->caption = Text(text);
    return button;
}

void ExitRunningPhase(CWindowBase* window)
{
    window->UpdateCloseBox();
    window->FocusNextControl();
    window->Draw();
}

int32_t ViewportWidth()
{
    return g_pDisplayDevice != nullptr && g_pDisplayDevice->viewport.width > 0
        ? static_cast<int32_t>(g_pDisplayDevice->viewport.width)
        : ui::DisplayWidth();
}

int32_t ViewportHeight()
{
    return g_pDisplayDevice != nullptr && g_pDisplayDevice->viewport.height > 0
        ? static_cast<int32_t>(g_pDisplayDevice->viewport.height)
        : ui::DisplayHeight();
}

// The shared opening of both windows; the caller's controls already exist.
void OpenExitWindow(CWindowBase* w, float width)
{
    // The title icon: (17, 464)-(31, 478) of the interface atlas.
    w->SetTitleIcon(0.033203125f, 0.90625f, 0.060546875f, 0.93359375f);
    w->openingPhase = WindowFadeIn;
    w->runningPhase = ExitRunningPhase;
    w->closingPhase = WindowFadeOut;
    w->CWindowBase::Open();
    w->interactive = 1;
    w->state = WINDOW_SHOWN;
    w->closeBoxShown = w->closeBoxActive = 1;
    w->closeBoxArmed = 0;
    w->SetSize(width, 110);
    w->caption = Text(kCaptionText);
    w->alpha = 0.0f;
    w->alphaByte = 0;
    const float x = static_cast<float>(ui::Trunc(static_cast<float>(ViewportWidth() / 2) - width * 0.5f));
    const float y = static_cast<float>(ui::Trunc(static_cast<float>(ViewportHeight() / 2) - 110 * 0.5f));
    w->MoveTo(x, y);
    w->FocusFirstControl();
}

void HighlightFocused(uint8_t active)
{
    if (active != 0 && g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::kHighlightFromFocus);
}

void FadeBannersOut()
{
    if (g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::HIGHLIGHT_NONE);
}

bool ClientsConnected()
{
    // The game services count the slots under the client slot table's lock.
    return g_pGameServices != nullptr && g_pGameServices->AnyClientSlotInUse();
}

// Closed, or fading out: the window has had its answer.
bool Leaving(const CWindowBase* window)
{
    return window->state == WINDOW_CLOSED
        || (window->closingPhase != nullptr && window->currentPhase == window->closingPhase);
}

// The window back on top of the stack with the focus, as a click on it would bring it.
template <typename T>
T* BringBack(T* window)
{
    CWindowManager* manager = g_pWindowManager;
    if (Leaving(window) || !manager->IndexOfWindow(window, nullptr))
        return nullptr;
    manager->RaiseAndFocus(window);
    return window;
}

// At most one of each: the one that exists is brought back instead of a second.
template <typename T>
T* OpenOrBringBack(T* existing)
{
    if (g_pWindowManager == nullptr || EditorSaveQuestionStands())
        return nullptr;
    if (existing != nullptr)
        return BringBack(existing);
    T* window = new T();
    window->openDelay = 0;
    g_pWindowManager->OpenWindow(window, 1);
    return window;
}

} // namespace

bool EditorSaveQuestionStands()
{
    IEditorServices* editor = g_pEditorServices;
    return editor != nullptr && editor->SaveQuestionStands();
}

CExitConfirmDialog::CExitConfirmDialog()
{
    g_pExitConfirmDialog = this;
    CreateLabel(this, 80, 16, Text(kQuestionText), kWhite, 1);
    // The negative answer comes first, so it holds the keyboard focus.
    stayButton = MakeButton(this, 230, 50, kStayText);
    quitButton = MakeButton(this, 100, 50, kQuitText);
}

CExitConfirmDialog::~CExitConfirmDialog()
{
    if (g_pExitConfirmDialog == this)
        g_pExitConfirmDialog = nullptr;
}

void CExitConfirmDialog::OnControl(CControl* control)
{
    if (control == stayButton) {
        Close();
        return;
    }
    if (control != quitButton)
        return;
    // A click can reach this window beside a save question of the editor. The question is
    // answered first: the quit is not taken, and the question comes back to the operator, this
    // window staying as it is for the quit asked once it is answered.
    IEditorServices* editor = g_pEditorServices;
    if (editor != nullptr && editor->BringBackSaveQuestion())
        return;
    Close();
    // Unsaved editor work is asked about first: the editor's answer goes on with the quit.
    if (!ClientsConnected() && editor != nullptr && editor->AskSaveBeforeQuit())
        return;
    QuitUnlessClientsConnected();
}

uint8_t CExitConfirmDialog::OnActivate(uint8_t active)
{
    const uint8_t result = CWindowBase::OnActivate(active);
    HighlightFocused(active);
    return result;
}

void CExitConfirmDialog::Close()
{
    CWindowBase::Close();
    FadeBannersOut();
}

void CExitConfirmDialog::Open()
{
    OpenExitWindow(this, 400);
}

CExitNotice::CExitNotice()
{
    g_pExitNotice = this;
    CreateLabel(this, 40, 16, Text(kRefusalText), kWhite, 1);
    closeButton = MakeButton(this, 215, 50, kCloseText);
}

CExitNotice::~CExitNotice()
{
    if (g_pExitNotice == this)
        g_pExitNotice = nullptr;
}

void CExitNotice::OnControl(CControl* control)
{
    if (control == closeButton)
        Close();
}

uint8_t CExitNotice::OnActivate(uint8_t active)
{
    const uint8_t result = CWindowBase::OnActivate(active);
    HighlightFocused(active);
    return result;
}

void CExitNotice::Close()
{
    CWindowBase::Close();
    FadeBannersOut();
}

void CExitNotice::Open()
{
    OpenExitWindow(this, 500);
}

void QuitUnlessClientsConnected()
{
    // A client may have connected since the question was asked.
    if (!ClientsConnected())
        PostQuit();
    else
        CreateExitNotice();
}

CExitConfirmDialog* CreateExitConfirmDialog()
{
    return OpenOrBringBack(g_pExitConfirmDialog);
}

CExitNotice* CreateExitNotice()
{
    return OpenOrBringBack(g_pExitNotice);
}

void AskForExitWindow()
{
    // The window that stands answers the request, whatever the clients are now (the confirmation's
    // quit counts them again). One on its way out lets no other open beside it.
    if (g_pExitConfirmDialog != nullptr && !Leaving(g_pExitConfirmDialog))
        CreateExitConfirmDialog();
    else if (g_pExitNotice != nullptr)
        CreateExitNotice();
    else if (g_pExitConfirmDialog != nullptr)
        return;
    else if (ClientsConnected())
        CreateExitNotice();
    else
        CreateExitConfirmDialog();
}
