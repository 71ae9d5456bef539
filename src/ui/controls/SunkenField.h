#pragma once
// Drawing shared by the list and entry controls: the sunken field frame they all sit in, filled
// rectangles, and the few facts about the owner window their input handling asks for.
#include "ui/window/Control.h"

#include <cstdint>

namespace ui {

// The control's left and top on screen (the owner's client origin plus the control's place).
float ControlLeft(const CControl& control);
float ControlTop(const CControl& control);
// The owner window's alpha byte (255 without an owner).
uint32_t OwnerAlpha(const CControl& control);
// The owner window has the focus and is in its running phase.
bool OwnerFocusedAndRunning(const CControl& control);

// A solid rectangle from (x0, y0) to (x1, y1) in the current batch.
void FillRect(float x0, float y0, float x1, float y1, uint32_t colour);
// The control's rectangle with a one-pixel dark and light bevel that makes it look pressed into
// the window: the background's RGB at the window alpha, or grey while the control is disabled.
void DrawSunkenField(const CControl& control, uint32_t background);

} // namespace ui
