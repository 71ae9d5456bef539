#pragma once
// What the console's field and dungeon maps share: their vertex layouts, the moving noise, the
// off-screen target's 320 x 320 corner laid over a rectangle, and the smear of the event world,
// which copies the target before sampling it (a draw must not read the surface it writes).
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace plat::gfx {
class Texture;
}

namespace mapview {

using plat::gfx::ScreenVertex;
using plat::gfx::WorldVertex;

struct ScreenRect {
    float x0, y0, x1, y1;
};

// The R5G6B5 value of an X8R8G8B8 pixel.
inline uint16_t ToR5G6B5(uint32_t p)
{
    return static_cast<uint16_t>(((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu));
}

// Copies the back buffer's top-left size x size pixels into the texture's corner as R5G6B5
// (X8R8G8B8 converted, R5G6B5 as it is); a failed lock leaves the texture as it was.
void CopyBackBufferCorner(plat::gfx::Texture* texture, int32_t size);

// Clamp or wrap addressing on sampler 0.
void SetClamp(bool clamp);
// The noise texture over the rectangle at a random offset, white with the alpha byte.
void DrawNoise(const ScreenRect& rect, uint32_t alphaByte);
// The off-screen target's 320 x 320 corner over the rectangle, white with the alpha byte.
void DrawTargetCorner(const ScreenRect& rect, uint32_t alphaByte);
// One band of the picture drawn again into the off-screen target from a copy of it: 21 vertex
// pairs at x = 16 k with the given top and bottom rows, sampled 0.02 lower. `scratch` holds the
// copy (made or remade as needed; the caller releases it). The back buffer is selected after.
void DrawTargetBand(plat::gfx::Texture*& scratch, const float top[21], const float bottom[21]);

} // namespace mapview
