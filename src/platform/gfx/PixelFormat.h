#pragma once
// Pixel formats: sizes and the conversions between a format and 32-bit 0xAARRGGBB colours.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace plat::gfx {

// Bytes per pixel of a surface format, 0 for formats that are not pixel formats.
uint32_t BytesPerPixel(Format format);
bool IsTextureFormat(Format format);
bool IsRenderTargetFormat(Format format);
bool IsDisplayFormat(Format format);

// Widening to 8 bits replicates the high bits so that full intensity stays full.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
inline uint32_t Expand4(uint32_t v) { return v * 17u; }

// One stored pixel to 0xAARRGGBB; formats without alpha read as opaque.
uint32_t PixelToArgb(Format format, const uint8_t* pixel);
// 0xAARRGGBB to one stored pixel. Rendering truncates to the narrower channels (as the program's
// own back-buffer copy does); `rounded` converts to the nearest value instead (texture loading).
void ArgbToPixel(Format format, uint32_t argb, uint8_t* pixel, bool rounded);

// A row of `count` pixels to 0xAARRGGBB.
void RowToArgb(Format format, const uint8_t* src, uint32_t* dst, uint32_t count);

} // namespace plat::gfx
