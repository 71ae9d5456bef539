#pragma once
// Textures from picture files, as the program's graphics helper library made them: the picture is
// decoded (TGA, BMP, PNG), converted to the asked format and placed at the top-left of a texture
// whose sides are rounded up to powers of two, the rest transparent black. The picture is never
// scaled: a texture smaller than the picture keeps its top-left part.
#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::gfx {

class Device;
class Texture;

// "Take it from the file" for sizes and mip levels.
constexpr uint32_t kSizeFromFile = 0xFFFFFFFFu;

struct ImageInfo {
    uint32_t width = 0, height = 0;
    Format format = Format::Unknown; // the file's own format
};

uint32_t RoundUpToPowerOfTwo(uint32_t v);

// `format` Unknown takes the file's own format. `mipLevels` 0 or kSizeFromFile makes a full chain,
// each level the box average of the one above. `colorKey` non-zero turns texels of exactly that
// 0xAARRGGBB colour transparent black. `filter` and `mipFilter` are accepted for the callers'
// sake; the picture is not scaled.
Result CreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size, uint32_t width, uint32_t height,
                                       uint32_t mipLevels, uint32_t usage, Format format, Pool pool, uint32_t filter,
                                       uint32_t mipFilter, uint32_t colorKey, ImageInfo* info, Texture** out);

// The same from a file path (opened with the case-insensitive fallback).
Result CreateTextureFromFileEx(Device* device, const std::string& path, uint32_t width, uint32_t height,
                               uint32_t mipLevels, uint32_t usage, Format format, Pool pool, uint32_t filter,
                               uint32_t mipFilter, uint32_t colorKey, ImageInfo* info, Texture** out);

} // namespace plat::gfx
