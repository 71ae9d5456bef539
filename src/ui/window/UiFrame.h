#pragma once
// What the windows read of the frame: the step of the frame clock, the input state of this frame,
// whether the program is the active application, and the shared interface texture.
#include <cstdint>

namespace ui {

// 1/60-second ticks since the previous frame (0 without a frame clock).
int32_t FrameStep();

int32_t MouseX();
int32_t MouseY();
bool LeftHeld();
bool LeftHeldBefore();
bool LeftPressed();
bool RightHeld();
bool RightHeldBefore();
bool RightPressed();
bool TabPressed();
bool IsAppActive();

// Binds the shared interface atlas ("sfmap.tga") on stage 0; without it, nothing (untextured).
void BindAtlas();
// The display mode's size, (800, 600) without a display device.
int32_t DisplayWidth();
int32_t DisplayHeight();

// Truncation toward zero through a 32-bit integer.
inline int32_t Trunc(float v)
{
    return static_cast<int32_t>(v);
}

// The colour with its alpha byte replaced.
inline uint32_t WithAlpha(uint32_t colour, uint32_t alpha)
{
    return (alpha & 0xFFu) << 24 | (colour & 0xFFFFFFu);
}

} // namespace ui
