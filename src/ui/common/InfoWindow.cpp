/*
 * Builds three notice windows on the common window. The viewer Info window is opened by the window
 * manager in the middle of the display. The result and countdown windows are added as panels to a
 * panel container owner and centred on it. Each one registers itself in its global when
 * constructed; its create function refuses a second one while that global is set, and its
 * destructor clears the global only if it still points there. The viewer Info window also keeps an
 * atomic pending flag up until OK or destruction. The countdown window counts a random wait down
 * and then posts a lobby retry unless the operator chooses first.
 */
#include "ui/common/InfoWindow.h"

#include "app/GameCalls.h"
#include "app/services/GameServices.h"
#include "data/TextTable.h"
#include "platform/Time.h"
#include "ui/common/PanelHosts.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/PanelContainer.h"
#include "ui/window/UiFrame.h"
#include "ui/window/UiRandom.h"
#include "ui/window/WindowManager.h"

#include <cstdio>

CInfoWindow* g_pInfoWindow = nullptr;
CResultInfoWindow* g_pResultInfoWindow = nullptr;
CCountdownInfoWindow* g_pCountdownInfoWindow = nullptr;

namespace {

constexpr float kWidth = 370.0f, kHeight = 103.0f;
constexpr int32_t kTextOk = 535, kTextRetry = 580, kTextFailed = 581, kTextRetryIn = 582, kTextGiveUp = 389;

// The flag is true from the Info window's construction until its OK is pressed or it is destroyed;
// IsViewerInfoPending reads it.
std::atomic<bool> g_viewerInfoPending { false };

// The running phase of a window without a close box: Tab among its controls, then its look.
void InfoRunning(CWindowBase* w)
{
    w->UpdateCloseBox();
    w->FocusNextControl();
    w->Draw();
}

void CountdownRunning(CWindowBase* w)
{
    // Only countdown windows are given this phase, so the cast always matches.
    static_cast<CCountdownInfoWindow*>(w)->Step();
}

// The steps every Info window's Open shares after the phases are chosen.
void OpenCommon(CWindowBase* w)
{
    // The base Open is named explicitly because the windows' own Open overrides call this helper,
    // and a virtual call would come back into them.
    w->CWindowBase::Open();
    w->interactive = 1;
    w->state = WINDOW_SHOWN;
    w->MoveTo(0, 0);
    // The window starts fully transparent for the fade-in, over a background at 0.85 alpha, which
    // is 216 of 255.
    w->alpha = 0.0f;
    w->alphaByte = 0;
    w->backgroundAlpha = 0.85f;
    w->backgroundAlphaByte = 216;
    w->caption = "Info";
    w->userCounter = 0;
}

// Centred on the owner's client area, as a message box is, without clamping.
void PlaceOnOwner(CWindowBase* w)
{
    if (w->owner == nullptr)
        return;
    // For example, an owner client 640 wide and a window 370 wide give x = 320 - 185 = 135.
    w->PlaceInParent(w->owner, static_cast<float>(ui::Trunc(w->owner->clientWidth / 2.0f - w->width / 2.0f)),
                     static_cast<float>(ui::Trunc(w->owner->clientHeight / 2.0f - w->height / 2.0f)));
}

// x of a label centred by its byte length, as the windows lay them out.
float CentredX(const char* text)
{
    const int32_t length = static_cast<int32_t>(std::string(text != nullptr ? text : "").size());
    // The layout counts 8 pixels a byte around 185, half of kWidth. A 20-byte text starts at 185 -
    // 80 = 105, and an odd length loses its half byte.
    return static_cast<float>(185 - (length / 2) * 8);
}

CButton* MakeButton(CWindowBase* w, float x, float y, float bw, float bh, int32_t captionText)
{
    CButton* b = CreateButton(w, x, y, bw, bh);
    b->caption = GetText(captionText);
    return b;
}

bool AddToContainer(CWindowBase* owner, CWindowBase* panel)
{
    // Only a panel container can host the panel; for any other owner nothing is attached and false
    // is returned.
    auto* container = dynamic_cast<CPanelContainer*>(owner);
    if (container == nullptr)
        return false;
    panel->owner = owner;
    container->AddChild(panel);
    return true;
}

} // namespace

CInfoWindow::CInfoWindow(const char* message) : text(message != nullptr ? message : "")
{
    g_pInfoWindow = this;
    // The flag is set at construction, before the window opens, so a pending check sees it at
    // once.
    g_viewerInfoPending.store(true);
    textLabel = CreateLabel(this, 96, 16, text.c_str(), 0xFFFFFFFF, 1);
    okButton = MakeButton(this, 150, 50, 70, 20, kTextOk);
}

CInfoWindow::~CInfoWindow()
{
    // Only the registered instance clears the global and the pending flag.
    if (g_pInfoWindow == this) {
        g_pInfoWindow = nullptr;
        g_viewerInfoPending.store(false);
    }
}

void CInfoWindow::Open()
{
    openingPhase = WindowFadeIn;
    runningPhase = InfoRunning;
    closingPhase = WindowFadeOut;
    OpenCommon(this);
    SetSize(kWidth, kHeight);
    // Unlike the two panels, this window is centred on the display, not on its owner.
    const int32_t cw = ui::DisplayWidth() / 2, ch = ui::DisplayHeight() / 2;
    MoveTo(static_cast<float>(ui::Trunc(static_cast<float>(cw) - width / 2.0f)),
           static_cast<float>(ui::Trunc(static_cast<float>(ch) - height / 2.0f)));
    FocusFirstControl();
}

void CInfoWindow::Draw()
{
    DrawStandard();
}

// The main menu's banner follows the focus onto the notice, as it does for the other windows.
uint8_t CInfoWindow::OnActivate(uint8_t active)
{
    const uint8_t result = CWindowBase::OnActivate(active);
    if (active != 0 && g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::kHighlightFromFocus);
    return result;
}

void CInfoWindow::OnControl(CControl* control)
{
    // The acknowledged mark stops a second OK press during the fade-out from closing or posting
    // again.
    if (control != okButton || acknowledged != 0)
        return;
    Close();
    acknowledged = 1;
    g_viewerInfoPending.store(false);
    // The refresh code comes from ViewerInfoRefreshCode; a code of 0 posts nothing.
    const int32_t code = ViewerInfoRefreshCode();
    if (code != 0)
        PostRefreshCommandState(code);
}

CResultInfoWindow::CResultInfoWindow(const char* message) : text(message != nullptr ? message : "")
{
    g_pResultInfoWindow = this;
    SetSize(kWidth, kHeight);
    textLabel = CreateLabel(this, CentredX(text.c_str()), 16, text.c_str(), 0xFFFFFFFF, 1);
    okButton = MakeButton(this, 150, 50, 70, 20, kTextOk);
}

CResultInfoWindow::~CResultInfoWindow()
{
    if (g_pResultInfoWindow == this)
        g_pResultInfoWindow = nullptr;
}

void CResultInfoWindow::Open()
{
    // The container draws its panels; a drawing fade would draw this one twice, once unclipped.
    openingPhase = PanelFadeIn;
    // The panel has no running step of its own.
    runningPhase = EmptyHook;
    closingPhase = PanelFadeOut;
    OpenCommon(this);
    PlaceOnOwner(this);
    FocusFirstControl();
}

void CResultInfoWindow::OnControl(CControl* control)
{
    if (control != okButton || acknowledged != 0)
        return;
    Close();
    acknowledged = 1;
}

CCountdownInfoWindow::CCountdownInfoWindow()
{
    g_pCountdownInfoWindow = this;
    SetSize(kWidth, kHeight);
    startTime = plat::timeGetTime();
    // A random number of seconds below 300 is added to 300 seconds; a remainder of 42 gives 342000
    // ms.
    wait = (ui::Rand() % 300) * 1000 + 300000;
    // The "%s" form copies the table text as it is and cuts it to the buffer.
    std::snprintf(firstLine, sizeof firstLine, "%s", GetText(kTextFailed));
    // secondLine is filled here, before the label below is made from it.
    FormatRemaining(wait);
    firstLabel = CreateLabel(this, CentredX(firstLine), 8, firstLine, 0xFFFFFFFF, 1);
    secondLabel = CreateLabel(this, CentredX(secondLine), 24, secondLine, 0xFFFFFFFF, 1);
    retryButton = MakeButton(this, 30, 50, 120, 20, kTextRetry);
    giveUpButton = MakeButton(this, 210, 50, 100, 20, kTextGiveUp);
}

CCountdownInfoWindow::~CCountdownInfoWindow()
{
    if (g_pCountdownInfoWindow == this)
        g_pCountdownInfoWindow = nullptr;
}

void CCountdownInfoWindow::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = CountdownRunning;
    closingPhase = PanelFadeOut;
    OpenCommon(this);
    PlaceOnOwner(this);
    FocusFirstControl();
}

void CCountdownInfoWindow::FormatRemaining(int64_t remainingMs)
{
    const int32_t seconds = static_cast<int32_t>(remainingMs / 1000);
    // The table text is the format, and it takes minutes then seconds: 342000 ms gives 5 and 42.
    std::snprintf(secondLine, sizeof secondLine, GetText(kTextRetryIn), seconds / 60, seconds % 60);
}

void CCountdownInfoWindow::Step()
{
    const uint32_t elapsed = plat::Elapsed(plat::timeGetTime(), startTime);
    // Signed 64-bit: the difference never wraps back to a positive value, whatever the wait.
    const int64_t left = static_cast<int64_t>(wait) - static_cast<int64_t>(elapsed);
    // The display stops at zero instead of showing a negative time.
    FormatRemaining(left > 0 ? left : 0);
    // When the wait runs out, the retry is posted by itself; the finished mark keeps that to a
    // single post.
    if (left < 1 && finished == 0)
        Finish(true);
}

void CCountdownInfoWindow::Finish(bool retry)
{
    if (retry)
        PostLobbyRetry();
    else
        PostLobbyCancel();
    // The post is made first and the window closes after it.
    Close();
    finished = 1;
}

void CCountdownInfoWindow::Dismiss()
{
    // Dismiss closes the window without posting a retry or a cancel.
    if (finished != 0)
        return;
    Close();
    finished = 1;
}

void CCountdownInfoWindow::OnControl(CControl* control)
{
    // After a retry, a give-up or a dismissal, no further press is acted on.
    if (finished != 0)
        return;
    if (control == retryButton)
        Finish(true);
    else if (control == giveUpButton)
        Finish(false);
}

int32_t ViewerInfoRefreshCode()
{
    IGameServices* game = g_pGameServices;
    // The code is 1 when the control window exists and the game has announced its area, 2
    // otherwise when the editor window exists, and 0 when neither holds. The control window wins
    // when both exist.
    if (GetControlWindow() != nullptr && game != nullptr && game->IsAreaAnnounced())
        return 1;
    return GetEditorWindow() != nullptr ? 2 : 0;
}

bool IsViewerInfoPending()
{
    return g_viewerInfoPending.load();
}

CInfoWindow* CreateInfoWindow(CWindowBase*, const char* text)
{
    // Only one may exist at a time: null comes back while one exists or while there is no manager.
    // The window centres on the display, not on the owner.
    if (g_pInfoWindow != nullptr || g_pWindowManager == nullptr)
        return nullptr;
    auto* w = new CInfoWindow(text);
    // The window opens with no delay.
    w->openDelay = 0;
    g_pWindowManager->OpenWindow(w, 1);
    return w;
}

CResultInfoWindow* CreateResultInfoWindow(CWindowBase* owner, const char* text)
{
    // Null comes back while one exists or when the owner is no panel container; otherwise the
    // panel is added to the container instead of being opened through the manager.
    if (g_pResultInfoWindow != nullptr || dynamic_cast<CPanelContainer*>(owner) == nullptr)
        return nullptr;
    auto* w = new CResultInfoWindow(text);
    AddToContainer(owner, w);
    return w;
}

CCountdownInfoWindow* CreateCountdownInfoWindow(CWindowBase* owner)
{
    // The same rules apply as for the result window: one at a time, and only over a panel
    // container.
    if (g_pCountdownInfoWindow != nullptr || dynamic_cast<CPanelContainer*>(owner) == nullptr)
        return nullptr;
    auto* w = new CCountdownInfoWindow();
    AddToContainer(owner, w);
    return w;
}
