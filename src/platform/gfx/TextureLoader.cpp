/*
 * Builds a texture from an encoded picture. The decoded 0xAARRGGBB pixels are copied to the
 * top-left of a zeroed buffer of the texture's size, colour-keyed and written into level 0, and
 * each further level is the 2x2 box average of the level before it. The file variant only reads
 * the whole file into memory and hands it on. A failure after the texture was made releases it, so
 * the caller gets either a filled texture or null.
 */
#include "platform/gfx/TextureLoader.h"

#include "platform/File.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/PixelFormat.h"

#include <cstdio>
#include <vector>

namespace plat::gfx {

// Stops at 2^31, so 0 gives 1, 300 gives 512, and anything above 2^31 gives 2^31, which is then
// smaller than the input.
uint32_t RoundUpToPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

namespace {

// Fills one level from 0xAARRGGBB texels of the level's size.
Result FillLevel(Texture* texture, uint32_t level, const std::vector<uint32_t>& texels, uint32_t w, uint32_t h,
                 Format format)
{
    LockedRect lr;
    Result r = texture->LockRect(level, &lr, nullptr, 0);
    if (Failed(r))
        return r;
    const uint32_t bpp = BytesPerPixel(format);
    for (uint32_t y = 0; y < h; ++y) {
        // lr.pitch steps between rows, and it may be wider than w pixels.
        uint8_t* row = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * static_cast<uint32_t>(lr.pitch);
        for (uint32_t x = 0; x < w; ++x)
            ArgbToPixel(format, texels[static_cast<size_t>(y) * w + x], row + static_cast<size_t>(x) * bpp, true);
    }
    return texture->UnlockRect(level);
}

std::vector<uint32_t> Halve(const std::vector<uint32_t>& src, uint32_t w, uint32_t h, uint32_t nw, uint32_t nh)
{
    std::vector<uint32_t> out(static_cast<size_t>(nw) * nh);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
            for (uint32_t dy = 0; dy < 2; ++dy)
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    // Coordinates are clamped to the source, so an odd or 1-wide side repeats its
                    // last texel; n is always 4.
                    uint32_t sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                    uint32_t p = src[static_cast<size_t>(sy) * w + sx];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (c * 8)) & 255;
                    ++n;
                }
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= ((sum[c] + n / 2) / n) << (c * 8);
            out[static_cast<size_t>(y) * nw + x] = v;
        }
    return out;
}

} // namespace

Result CreateTextureFromFileInMemoryEx(Device* device, const void* data, size_t size, uint32_t width, uint32_t height,
                                       uint32_t mipLevels, uint32_t usage, Format format, Pool pool, uint32_t /*filter*/,
                                       uint32_t /*mipFilter*/, uint32_t colorKey, ImageInfo* info, Texture** out)
{
    if (!out)
        return Result::InvalidCall;
    *out = nullptr;
    if (!device || !data || size == 0)
        return Result::InvalidCall;
    DecodedImage image;
    if (!DecodeImage(static_cast<const uint8_t*>(data), size, image))
        return Result::InvalidCall;
    // Filled before the format checks, so the caller learns the picture's size even when creation
    // then fails.
    if (info)
        *info = {image.width, image.height, image.natural};
    if (format == Format::Unknown)
        format = image.natural;
    if (!IsTextureFormat(format))
        return Result::InvalidCall;
    uint32_t tw = (width == kSizeFromFile || width == 0) ? RoundUpToPowerOfTwo(image.width) : width;
    uint32_t th = (height == kSizeFromFile || height == 0) ? RoundUpToPowerOfTwo(image.height) : height;
    // kSizeFromFile turns into 0 for CreateTexture, so both values ask it for the same chain.
    uint32_t levels = mipLevels == kSizeFromFile ? 0 : mipLevels;
    Texture* texture = nullptr;
    Result r = device->CreateTexture(tw, th, levels, usage, format, pool, &texture);
    if (Failed(r))
        return r;

    // Zeroed so that texels the picture does not cover stay transparent black; the copy below is
    // cropped on each side to whichever of the texture and the picture is smaller.
    std::vector<uint32_t> texels(static_cast<size_t>(tw) * th, 0u);
    for (uint32_t y = 0; y < std::min(th, image.height); ++y)
        for (uint32_t x = 0; x < std::min(tw, image.width); ++x) {
            uint32_t p = image.argb[static_cast<size_t>(y) * image.width + x];
            // A colorKey of 0 means no key; a match must equal all four bytes, alpha included.
            texels[static_cast<size_t>(y) * tw + x] = (colorKey != 0 && p == colorKey) ? 0u : p;
        }
    uint32_t w = tw, h = th;
    for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
        if (level > 0) {
            // Each level comes from the previous level's texels, never from the file, and no side
            // goes below 1: 256x64 steps to 128x32 and on down to 2x1 and 1x1.
            uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
            texels = Halve(texels, w, h, nw, nh);
            w = nw;
            h = nh;
        }
        r = FillLevel(texture, level, texels, w, h, format);
        if (Failed(r)) {
            // Drops the reference CreateTexture gave, which leaves *out null.
            texture->Release();
            return r;
        }
    }
    *out = texture;
    return Result::Ok;
}

Result CreateTextureFromFileEx(Device* device, const std::string& path, uint32_t width, uint32_t height,
                               uint32_t mipLevels, uint32_t usage, Format format, Pool pool, uint32_t filter,
                               uint32_t mipFilter, uint32_t colorKey, ImageInfo* info, Texture** out)
{
    if (!out)
        return Result::InvalidCall;
    *out = nullptr;
    FILE* f = OpenFile(path, "rb");
    if (!f)
        return Result::NotAvailable;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    // The whole file is read in 64 KiB chunks, because the decoder needs it in one buffer.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    if (bytes.empty())
        return Result::InvalidCall;
    return CreateTextureFromFileInMemoryEx(device, bytes.data(), bytes.size(), width, height, mipLevels, usage, format,
                                           pool, filter, mipFilter, colorKey, info, out);
}

} // namespace plat::gfx
