#pragma once
// Decoding of the picture files textures are made from: TGA (true colour 15/16/24/32-bit, grey and
// colour-mapped, plain or run-length, either origin) by our own reader, BMP and PNG through
// stb_image. Pictures come out as 0xAARRGGBB rows from the top.
#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gfx {

struct DecodedImage {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    // The surface format that keeps the file's colours and alpha.
    Format natural = Format::X8R8G8B8;
};

// Pictures larger than this in either direction are refused.
constexpr uint32_t kMaxImageSide = 8192;

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out);
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out);
// Tells the kind by its signature ("BM", the PNG signature); anything else is read as TGA.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out);

} // namespace plat::gfx
