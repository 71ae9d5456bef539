#pragma once
// The tooltip's balloon from the interface atlas: a body stretched around the text and a tail below
// its left end that points at the control.
#include "platform/gfx/Device.h"

#include <cstdint>

// The balloon's width around a text of that width.
float TooltipBalloonWidth(float textWidth);

// Draws the balloon, 32 pixels tall, from (left, top) in the vertex colour, on the atlas and the
// screen vertex format the caller has set. The tail stands at tailAt, kept under the body; where
// that is not the body's left end the body is drawn without the tail there.
void DrawTooltipBalloon(
    plat::gfx::Device* device, float left, float top, float textWidth, float tailAt, uint32_t colour);
