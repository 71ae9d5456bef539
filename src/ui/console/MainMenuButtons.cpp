// The main menu's four sprite buttons (read from the mouse once a frame, after all windows ran),
// the banners that name the focused window, and the exit requests.
#include "app/DisplayDevice.h"
#include "app/GameCore.h"
#include "ui/console/ExitDialogs.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

namespace {

constexpr int32_t kExitIcon = 3;

// The viewport's size, which the mouse's client pixels map onto.
void ViewportSize(float* w, float* h)
{
    *w = static_cast<float>(ui::DisplayWidth());
    *h = static_cast<float>(ui::DisplayHeight());
    if (g_pDisplayDevice != nullptr && g_pDisplayDevice->viewport.width > 0 && g_pDisplayDevice->viewport.height > 0) {
        *w = static_cast<float>(g_pDisplayDevice->viewport.width);
        *h = static_cast<float>(g_pDisplayDevice->viewport.height);
    }
}

bool Inside(const MainMenuSprite& s, float x, float y)
{
    return s.v[0].x <= x && x < s.v[5].x && s.v[5].y < y && y <= s.v[0].y;
}

bool Focused(const CWindowBase* w)
{
    return w != nullptr && w->focused != 0;
}

} // namespace

void CMainMenuScreen::UpdateButtons()
{
    if (buttonsActive == 0 || !ui::IsAppActive() || g_modalRenderThreadRunning.load())
        return;
    if (g_pWindowManager == nullptr || g_pWindowManager->backgroundFlag != 1) {
        for (int32_t k = 0; k < 4; ++k)
            SetLabelLook(k, false);
        return;
    }
    float w = 0, h = 0;
    ViewportSize(&w, &h);
    const auto mx = static_cast<float>(ui::MouseX()), my = static_cast<float>(ui::MouseY());
    const float x = (mx - w / 2) * 512.0f / w + 256.0f;
    const float y = 192.0f - (my - h / 2) * 384.0f / h;
    const bool press = ui::LeftPressed();
    for (int32_t k = 0; k < MENU_ICON_WINDOW_COUNT; ++k) {
        const bool free = MainMenuIconWindow(k) == nullptr;
        if (!free || !Inside(sprites[kFirstIcon + k], x, y)) {
            SetLabelLook(k, false);
            continue;
        }
        // Without a maker the icon only shows that it could be pressed.
        if (press && CreateMainMenuIconWindow(k)) {
            SetLabelLook(k, false);
            return;
        }
        SetLabelLook(k, true);
    }
    // An exit window that exists is brought back by the icon, so only the editor's save question,
    // which is answered first, leaves the icon dead.
    if (EditorSaveQuestionStands() || !Inside(sprites[kFirstIcon + kExitIcon], x, y)) {
        SetLabelLook(kExitIcon, false);
        return;
    }
    if (press) {
        AskForExitWindow();
        SetLabelLook(kExitIcon, false);
        return;
    }
    SetLabelLook(kExitIcon, true);
}

void CMainMenuScreen::SyncHighlight(uint8_t argument)
{
    uint8_t next = HIGHLIGHT_NONE;
    if (argument == kHighlightFromFocus) {
        if (Focused(MainMenuIconWindow(MENU_ICON_CONTROL)))
            next = HIGHLIGHT_CONTROL;
        else if (Focused(MainMenuIconWindow(MENU_ICON_EDITOR)))
            next = HIGHLIGHT_EDITOR;
        else if (Focused(MainMenuIconWindow(MENU_ICON_SCREEN_MODE)))
            next = HIGHLIGHT_SCREEN_MODE;
        else if (Focused(g_pExitConfirmDialog) || Focused(g_pExitNotice))
            next = HIGHLIGHT_EXIT;
    }
    if (next != HIGHLIGHT_NONE && next == highlight)
        return;
    for (int32_t b = 0; b < kBannerCount; ++b)
        bannerFadeOut[b] = b == next ? 0 : 1;
    highlight = next;
}

void CMainMenuScreen::RequestExit()
{
    CreateExitConfirmDialog();
    SetLabelLook(kExitIcon, false);
}

void CMainMenuScreen::RequestExitRefused()
{
    CreateExitNotice();
    SetLabelLook(kExitIcon, false);
}

void CMainMenuScreen::EnableButtons()
{
    buttonsActive = 1;
    currentPhase = runningPhase;
    phaseTicks = 0;
}
