#pragma once
// PNG files of pictures and surfaces, for the null backend's frame dumps and the golden-image tests.
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfx {

class Surface;

// Pixels are 0xAARRGGBB; `keepAlpha` false writes an opaque RGB picture.
bool WritePng(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height, bool keepAlpha);
bool ReadPng(const std::string& path, std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height);
// The surface's pixels (a depth surface as grey levels); alpha kept only for A8R8G8B8 and A4R4G4B4.
std::vector<uint32_t> SurfaceToArgb(const Surface& surface);
bool SaveSurfacePng(const Surface& surface, const std::string& path);

} // namespace plat::gfx
