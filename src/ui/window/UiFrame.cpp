/*
 * Turns the global input, display, frame-clock, activity and texture-cache state into plain
 * functions for the windows. Each getter checks its global for null first and then returns a
 * neutral value: 0, false, an 800 by 600 display or no texture. A mouse button byte counts as held
 * when its top bit is set. Held and held-before read this frame's and the previous frame's button
 * bytes, while the pressed tests read flags the input object keeps itself.
 */
#include "ui/window/UiFrame.h"

#include "app/DisplayDevice.h"
#include "app/GameCore.h"
#include "app/Input.h"
#include "app/SystemTextures.h"
#include "app/services/TextureCacheServices.h"
#include "app/startup/VsyncTask.h"

namespace ui {

namespace {

bool Down(uint8_t b)
{
    return (b & 0x80) != 0;
}

} // namespace

int32_t FrameStep()
{
    return GetVsyncStepCount();
}

int32_t MouseX()
{
    return g_pInput != nullptr ? g_pInput->cursor.x : 0;
}

int32_t MouseY()
{
    return g_pInput != nullptr ? g_pInput->cursor.y : 0;
}

bool LeftHeld()
{
    return g_pInput != nullptr && Down(g_pInput->mouse.buttons[0]);
}

bool LeftHeldBefore()
{
    return g_pInput != nullptr && Down(g_pInput->prevMouse.buttons[0]);
}

bool LeftPressed()
{
    return g_pInput != nullptr && g_pInput->leftPressed != 0;
}

bool RightHeld()
{
    return g_pInput != nullptr && Down(g_pInput->mouse.buttons[1]);
}

bool RightHeldBefore()
{
    return g_pInput != nullptr && Down(g_pInput->prevMouse.buttons[1]);
}

bool RightPressed()
{
    return g_pInput != nullptr && g_pInput->rightPressed != 0;
}

bool TabPressed()
{
    return g_pInput != nullptr && (g_pInput->pressedMask & INPUT_KEY_TAB) != 0;
}

bool IsAppActive()
{
    return g_appActive.load() != 0;
}

void BindAtlas()
{
    if (g_pD3DDevice == nullptr)
        return;
    // With no texture cache, a null texture is bound, so later drawing is untextured.
    plat::gfx::Texture* atlas = g_pTextureCache != nullptr ? g_pTextureCache->GetTexture(GetSystemTextures().atlas) : nullptr;
    g_pD3DDevice->SetTexture(0, atlas);
}

int32_t DisplayWidth()
{
    return g_pDisplayDevice != nullptr ? g_pDisplayDevice->modeWidth : 800;
}

int32_t DisplayHeight()
{
    return g_pDisplayDevice != nullptr ? g_pDisplayDevice->modeHeight : 600;
}

} // namespace ui
