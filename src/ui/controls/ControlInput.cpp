/*
 * Reads this frame's input and the owner window's state for the buttons. Edges come from the input
 * masks, held state from the raw key arrays of this and the previous frame. Without an owner,
 * positions fall back to the screen origin and alpha to 255. Every helper dereferences the control
 * it is given.
 */
#include "ui/controls/ControlInput.h"

#include "app/Input.h"
#include "platform/Time.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

namespace ui {

namespace {

bool ConfirmDown(const uint8_t* keys)
{
    // Bit 0x80 of a key byte means the key is down; OR-ing both bytes before the test lets either
    // key count.
    return ((keys[plat::input::kKeyReturn] | keys[plat::input::kKeyNumpadEnter]) & 0x80) != 0;
}

} // namespace

bool ConfirmPressed()
{
    return g_pInput != nullptr && (g_pInput->pressedMask & INPUT_KEY_CONFIRM) != 0;
}

bool ConfirmReleased()
{
    return g_pInput != nullptr && (g_pInput->releasedMask & INPUT_KEY_CONFIRM) != 0;
}

bool ConfirmOrLeftActive()
{
    if (LeftHeld() || LeftHeldBefore())
        return true;
    return g_pInput != nullptr && (ConfirmDown(g_pInput->keys) || ConfirmDown(g_pInput->prevKeys));
}

bool OwnerRunning(const CControl* control)
{
    const CWindowBase* w = control->owner;
    // A window without a running phase never counts as running, even when its current phase is
    // also null.
    return w != nullptr && w->runningPhase != nullptr && w->currentPhase == w->runningPhase;
}

uint32_t OwnerAlpha(const CControl* control)
{
    return control->owner != nullptr ? control->owner->alphaByte : 255u;
}

float ControlLeft(const CControl* control)
{
    return (control->owner != nullptr ? control->owner->clientX : 0.0f) + control->x;
}

float ControlTop(const CControl* control)
{
    return (control->owner != nullptr ? control->owner->clientY : 0.0f) + control->y;
}

uint32_t NowMs()
{
    return plat::timeGetTime();
}

} // namespace ui
