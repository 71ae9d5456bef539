// The main menu's phases: the intro's flash, reveal and buttons, then the running phase (or the
// wait phase while the notice queue dialog holds the buttons). Every phase counts in frame steps,
// so the intro takes the same time at any frame rate.
#include "app/DisplayDevice.h"
#include "app/Input.h"
#include "app/startup/VsyncTask.h"
#include "platform/gfx/Device.h"
#include "platform/input/KeyCodes.h"
#include "ui/console/ExitDialogs.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cmath>

using namespace plat::gfx;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

CMainMenuScreen* Screen(CWindowBase* window)
{
    return static_cast<CMainMenuScreen*>(window);
}

// The frame step as a fraction of ticks (the intro's first two phases scale it before truncating).
float FloatStep()
{
    return g_pVsyncTask != nullptr ? g_pVsyncTask->step : static_cast<float>(ui::FrameStep());
}

void AddTicks(CWindowBase* window, int32_t ticks)
{
    if (ticks > 0)
        window->phaseTicks += static_cast<uint32_t>(ticks);
}

void ClearFrame()
{
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
}

void NextPhase(CWindowBase* window, WindowPhase phase)
{
    window->currentPhase = phase;
    window->phaseTicks = 0;
}

uint32_t FadingAlpha(float value)
{
    return static_cast<uint32_t>(std::max(0, ui::Trunc(value)));
}

void SetDepthState(bool on)
{
    if (Device* device = g_pD3DDevice) {
        device->SetRenderState(RenderState::ZEnable, on ? kZTrue : kZFalse);
        device->SetRenderState(RenderState::ZWriteEnable, on ? 1 : 0);
    }
}

void SetDepthFunction(uint32_t function)
{
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetRenderState(RenderState::ZFunc, function);
}

// The intro is the depth buffer's only user: once it is over the surface is given up, and later
// device resets make none.
void GiveUpDepthBuffer()
{
    if (CDisplayDevice* display = g_pDisplayDevice) {
        display->depthSurfaceFlag = 0;
        display->ReleaseDepthSurface();
    }
}

void RevealShapes(CMainMenuScreen* s, float ticks)
{
    const float left = std::max(80.0f - ticks * 0.1f, 70.0f), right = std::min(ticks * 4.0f + 150.0f, 512.0f);
    s->DrawScreenRectCorners(left, 0, right, 40, 0xFFFFFFFFu);
    s->DrawScreenRectCorners(left, 344, right, 384, 0xFFFFFFFFu);
    const float boxLeft = std::min(ticks, 70.0f), boxTop = std::max(127.0f - ticks, 45.0f);
    const float boxBottom = ticks < 110.0f ? std::min(ticks + 257.0f, 340.0f) : std::min(ticks + 230.0f, 350.0f);
    s->DrawScreenRectCorners(boxLeft, boxTop, 512, boxBottom, 0xFF000000u);
}

void RevealVeils(CMainMenuScreen* s, float ticks)
{
    s->DrawScreenRect(0, 0, 512, 384, FadingAlpha(255.0f - 2.0f * ticks) << 24);
    if (ticks >= 255.0f)
        return;
    const float top = std::max(384.0f - ticks * 0.3f, 366.0f);
    const uint32_t alpha = ticks <= 20.0f ? 255u : FadingAlpha(255.0f - (ticks - 20.0f) * 4.0f);
    s->DrawScreenRect(0, top, 512, 384, ui::WithAlpha(kWhite, alpha));
}

void SlideButtons(CMainMenuScreen* s, uint32_t ticks)
{
    constexpr uint32_t kLabelStart[4] = { 200, 300, 400, 400 };
    for (int32_t k = 0; k < 4; ++k) {
        const auto offset = static_cast<uint32_t>(10 * k);
        if (ticks > offset) {
            const float t = std::min(static_cast<float>(ticks - offset) * 0.05f, 1.5707964f);
            s->SetButtonSprite(k, std::sin(t) * 67.0f - 64.0f);
        }
        if (ticks > 20 + offset)
            s->SetSpriteAlpha(CMainMenuScreen::kFirstLabel + k, std::min(ticks * 10 - kLabelStart[k], 255u));
    }
}

void DrawScene(CMainMenuScreen* s)
{
    s->SetCamera();
    s->Draw();
    s->RestoreCamera();
}

bool EscapePressed()
{
    const uint8_t key = plat::input::kKeyEscape;
    return g_pInput != nullptr && (g_pInput->keys[key] & 0x80) != 0 && (g_pInput->prevKeys[key] & 0x80) == 0;
}

} // namespace

void MainMenuFlashPhase(CWindowBase* window)
{
    CMainMenuScreen* s = Screen(window);
    ClearFrame();
    AddTicks(window, ui::Trunc(FloatStep() * 4.0f));
    const auto ticks = static_cast<float>(window->phaseTicks);
    s->SetCamera();
    s->DrawScreenRect(0, 191, 512, 1, ui::WithAlpha(kWhite, FadingAlpha(255.0f - ticks * 1.6f)));
    const auto half = static_cast<float>(window->phaseTicks / 2);
    s->DrawScreenRectCorners(0, 192 - half, 512, 192 + half, ui::WithAlpha(kWhite, FadingAlpha(255.0f - ticks * 1.8f)));
    s->RestoreCamera();
    if (window->phaseTicks > 129)
        NextPhase(window, MainMenuRevealPhase);
}

void MainMenuRevealPhase(CWindowBase* window)
{
    CMainMenuScreen* s = Screen(window);
    ClearFrame();
    AddTicks(window, ui::Trunc(FloatStep() * 3.0f));
    const auto ticks = static_cast<float>(window->phaseTicks);
    SetDepthState(true);
    s->SetCamera();
    RevealShapes(s, ticks);
    // The scene (depth 0.4) shows only where the shapes wrote their depth (0.2); the rest of the
    // cleared buffer (1.0) keeps it out.
    SetDepthFunction(kCmpGreaterEqual);
    s->Draw();
    SetDepthFunction(kCmpLessEqual);
    SetDepthState(false);
    RevealVeils(s, ticks);
    s->RestoreCamera();
    if (window->phaseTicks >= 180) {
        NextPhase(window, MainMenuButtonsPhase);
        s->SetSpriteAlpha(2, 0xFF);
        if (auto* create = GetMainMenuIntroHooks().createImeModeWindow)
            create();
    }
}

void MainMenuButtonsPhase(CWindowBase* window)
{
    CMainMenuScreen* s = Screen(window);
    ClearFrame();
    AddTicks(window, ui::FrameStep());
    SlideButtons(s, window->phaseTicks);
    DrawScene(s);
    if (window->phaseTicks < 70)
        return;
    NextPhase(window, MainMenuRunningPhase);
    s->buttonsActive = 1;
    auto* openNotices = GetMainMenuIntroHooks().openNoticeQueueDialog;
    if (openNotices != nullptr && openNotices()) {
        window->currentPhase = MainMenuWaitPhase;
        s->buttonsActive = 0;
    }
    GiveUpDepthBuffer();
}

void MainMenuRunningPhase(CWindowBase* window)
{
    RenderOffscreenViews();
    DrawScene(Screen(window));
    // Escape asks to quit whichever window has the focus.
    if (EscapePressed())
        AskForExitWindow();
}

void MainMenuWaitPhase(CWindowBase* window)
{
    ClearFrame();
    RenderOffscreenViews();
    DrawScene(Screen(window));
}
