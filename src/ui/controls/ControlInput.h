#pragma once
// What the buttons read of the frame beyond the window layer's helpers: the confirm key (Return or
// keypad Enter), the owner window's running phase and alpha, and the millisecond clock.
#include <cstdint>

class CControl;

namespace ui {

// The press edge of Return or keypad Enter in this frame.
bool ConfirmPressed();
// The release edge of either.
bool ConfirmReleased();
// Return, keypad Enter or the left button is held in this frame or was held in the previous one.
bool ConfirmOrLeftActive();
// The owner window is in its running phase (not opening, closing or waiting).
bool OwnerRunning(const CControl* control);
// The owner window's alpha byte (255 without an owner).
uint32_t OwnerAlpha(const CControl* control);
// The screen position of the control's top-left corner.
float ControlLeft(const CControl* control);
float ControlTop(const CControl* control);
// The wrapping millisecond clock.
uint32_t NowMs();

} // namespace ui
