#pragma once
// What the start-up screens share when they draw: the display's size, screen-space quads of
// pre-transformed vertices, and alpha blending that gives back the states it found.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace plat::gfx {
class Device;
class Texture;
}
class CTexture;

namespace startup {

// The size of the display's mode; 800 x 600 before a display device exists.
void GetDisplaySize(int32_t* width, int32_t* height);

// The graphics texture of a cached texture; null (untextured) without a cache.
plat::gfx::Texture* CachedTexture(CTexture* texture);

// One quad of four pre-transformed vertices (diffuse, specular 0, one texture coordinate) drawn as
// a two-triangle strip with `texture` (null: untextured).
void DrawScreenQuad(plat::gfx::Device* device, float x, float y, float width, float height, uint32_t colour,
                    plat::gfx::Texture* texture);

// Source alpha over inverse source alpha while it lives; the states it found come back after.
class ScopedAlphaBlend {
public:
    explicit ScopedAlphaBlend(plat::gfx::Device* device);
    ~ScopedAlphaBlend();
    ScopedAlphaBlend(const ScopedAlphaBlend&) = delete;
    ScopedAlphaBlend& operator=(const ScopedAlphaBlend&) = delete;

private:
    plat::gfx::Device* m_device;
    uint32_t m_enable, m_source, m_destination;
};

// A colour of that alpha (0-255, clamped) over the 24 colour bits.
uint32_t WithAlpha(uint32_t rgb, int32_t alpha);

} // namespace startup
