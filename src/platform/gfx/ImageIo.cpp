/*
 * Moves pixels between surfaces, 0xAARRGGBB arrays and PNG files. SurfaceToArgb turns each row of
 * a surface into ARGB words, and SaveSurfacePng hands those to WritePng, which reorders them into
 * the byte layout stb_image_write takes. ReadPng goes the other way, through the PNG decoder.
 */
#include "platform/gfx/ImageIo.h"

#include "platform/ByteOrder.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Resources.h"

#include <stb/stb_image_write.h>

#include <cstdio>

namespace plat::gfx {

bool WritePng(const std::string& path, const uint32_t* argb, uint32_t width, uint32_t height, bool keepAlpha)
{
    if (!argb || width == 0 || height == 0)
        return false;
    const int comp = keepAlpha ? 4 : 3;
    // Each pixel becomes R, G, B and, when alpha is kept, A bytes, in that order. Rows are packed
    // with no padding, so the stride passed below is width times the component count.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * comp);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint32_t p = argb[i];
        uint8_t* o = bytes.data() + i * comp;
        o[0] = static_cast<uint8_t>(p >> 16);
        o[1] = static_cast<uint8_t>(p >> 8);
        o[2] = static_cast<uint8_t>(p);
        if (keepAlpha)
            o[3] = static_cast<uint8_t>(p >> 24);
    }
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), comp, bytes.data(),
                          static_cast<int>(width) * comp) != 0;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    // The whole file is read in 64 KiB pieces before decoding. The output arguments are written
    // only when DecodePng accepts the bytes, and it accepts only data that starts with the PNG
    // signature.
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    DecodedImage image;
    if (!DecodePng(bytes.data(), bytes.size(), image))
        return false;
    argb = std::move(image.argb);
    width = image.width;
    height = image.height;
    return true;
}

std::vector<uint32_t> SurfaceToArgb(const Surface& surface)
{
    std::vector<uint32_t> out(static_cast<size_t>(surface.Width()) * surface.Height());
    for (uint32_t y = 0; y < surface.Height(); ++y) {
        const uint8_t* row = surface.Bits() + static_cast<size_t>(y) * surface.Pitch();
        uint32_t* dst = out.data() + static_cast<size_t>(y) * surface.Width();
        // Depth needs its own loop because RowToArgb has no case for D16 and would turn such a row
        // into zeros.
        if (surface.GetFormat() == Format::D16) {
            for (uint32_t x = 0; x < surface.Width(); ++x) {
                // Grey is the high byte of the 16-bit depth: 0xABCD gives 0xAB, which is written
                // as 0xFFABABAB.
                uint32_t g = plat::LoadLe16(row + static_cast<size_t>(x) * 2) >> 8u;
                dst[x] = 0xFF000000u | g * 0x010101u;
            }
        } else {
            RowToArgb(surface.GetFormat(), row, dst, surface.Width());
        }
    }
    return out;
}

bool SaveSurfacePng(const Surface& surface, const std::string& path)
{
    std::vector<uint32_t> pixels = SurfaceToArgb(surface);
    // Alpha is kept for the three formats that carry alpha bits, and every other surface is
    // written as opaque RGB.
    bool alpha = surface.GetFormat() == Format::A8R8G8B8 || surface.GetFormat() == Format::A4R4G4B4 ||
                 surface.GetFormat() == Format::A1R5G5B5;
    return WritePng(path, pixels.data(), surface.Width(), surface.Height(), alpha);
}

} // namespace plat::gfx
