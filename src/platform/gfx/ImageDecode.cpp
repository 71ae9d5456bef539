#include "platform/gfx/ImageDecode.h"

#include "platform/ByteOrder.h"
#include "platform/gfx/PixelFormat.h"

#include <stb/stb_image.h>

#include <cstring>

namespace plat::gfx {

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Has(size_t n) const { return n <= m_size - m_pos; }
    const uint8_t* Take(size_t n)
    {
        if (!Has(n))
            return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    bool Skip(size_t n) { return Take(n) != nullptr || n == 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// One stored TGA colour (little-endian B, G, R[, A] or 5-5-5) to 0xAARRGGBB.
uint32_t TgaColor(const uint8_t* p, uint32_t bytes, bool alpha)
{
    switch (bytes) {
    case 1:
        return 0xFF000000u | p[0] * 0x010101u;
    case 2: {
        uint32_t v = plat::LoadLe16(p);
        uint32_t a = (!alpha || (v & 0x8000)) ? 0xFF000000u : 0;
        return a | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
    }
    case 3:
        return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | plat::LoadLe16(p);
    default:
        return alpha ? plat::LoadLe32(p) : plat::LoadLe32(p) | 0xFF000000u;
    }
}

bool FromStb(stbi_uc* pixels, int w, int h, int comp, DecodedImage& out)
{
    if (!pixels)
        return false;
    out.width = static_cast<uint32_t>(w);
    out.height = static_cast<uint32_t>(h);
    out.argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const stbi_uc* p = pixels + i * 4;
        out.argb[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                      (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    out.natural = (comp == 4 || comp == 2) ? Format::A8R8G8B8 : Format::X8R8G8B8;
    stbi_image_free(pixels);
    return true;
}

// `minBitsPerPixel`: the fewest bits a pixel of the format takes in the file (0: no such bound).
bool StbDecode(const uint8_t* data, size_t size, uint32_t minBitsPerPixel, DecodedImage& out)
{
    if (size > static_cast<size_t>(INT32_MAX))
        return false;
    int w, h, comp;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp) || w <= 0 || h <= 0 ||
        static_cast<uint32_t>(w) > kMaxImageSide || static_cast<uint32_t>(h) > kMaxImageSide)
        return false;
    // stb_image reads zeros past the end of a short file, so the header of a large picture on a few
    // bytes would decode to a whole picture of black (a file of some hundred bytes to 64 million
    // pixels). A file too short for its pixels is refused, as a short TGA is.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * minBitsPerPixel / 8 > size)
        return false;
    return FromStb(stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4), w, h, comp, out);
}

} // namespace

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out)
{
    Reader r(data, size);
    const uint8_t* h = r.Take(18);
    if (!h)
        return false;
    const uint32_t idLength = h[0], mapType = h[1], type = h[2];
    const uint32_t mapFirst = plat::LoadLe16(h + 3), mapLength = plat::LoadLe16(h + 5), mapBits = h[7];
    const uint32_t width = plat::LoadLe16(h + 12), height = plat::LoadLe16(h + 14), bits = h[16], descriptor = h[17];
    const bool rle = type >= 9;
    const uint32_t base = rle ? type - 8 : type;
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide || (base < 1 || base > 3))
        return false;
    const bool alpha = (descriptor & 0x0F) != 0;
    if (!r.Skip(idLength))
        return false;

    // The colour map, when there is one, is read whole even when the picture does not use it.
    std::vector<uint32_t> map;
    if (mapType == 1) {
        uint32_t entryBytes = (mapBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4)
            return false;
        for (uint32_t i = 0; i < mapLength; ++i) {
            const uint8_t* p = r.Take(entryBytes);
            if (!p)
                return false;
            map.push_back(TgaColor(p, entryBytes, alpha));
        }
    } else if (mapType != 0) {
        return false;
    }

    uint32_t pixelBytes;
    if (base == 1) {
        if (mapType != 1 || bits != 8)
            return false;
        pixelBytes = 1;
    } else if (base == 2) {
        if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
            return false;
        pixelBytes = (bits + 7) / 8;
    } else {
        if (bits != 8)
            return false;
        pixelBytes = 1;
    }

    const size_t count = static_cast<size_t>(width) * height;
    // A picture cannot hold more pixels than its bytes allow (a run-length packet covers at most 128).
    if (!rle && count * pixelBytes > size)
        return false;
    if (rle && count > size * 128)
        return false;
    std::vector<uint32_t> pixels(count);
    auto convert = [&](const uint8_t* p, uint32_t& outPixel) {
        if (base == 1) {
            uint32_t index = p[0];
            if (index < mapFirst || index - mapFirst >= map.size())
                return false;
            outPixel = map[index - mapFirst];
        } else {
            outPixel = TgaColor(p, pixelBytes, alpha && base == 2 && bits != 15);
        }
        return true;
    };
    size_t i = 0;
    while (i < count) {
        if (!rle) {
            const uint8_t* p = r.Take(pixelBytes);
            if (!p || !convert(p, pixels[i]))
                return false;
            ++i;
            continue;
        }
        const uint8_t* head = r.Take(1);
        if (!head)
            return false;
        size_t run = (head[0] & 0x7F) + 1u;
        if (run > count - i)
            run = count - i; // a packet running past the picture ends it
        if (head[0] & 0x80) {
            const uint8_t* p = r.Take(pixelBytes);
            uint32_t v;
            if (!p || !convert(p, v))
                return false;
            for (size_t k = 0; k < run; ++k)
                pixels[i++] = v;
        } else {
            for (size_t k = 0; k < run; ++k) {
                const uint8_t* p = r.Take(pixelBytes);
                if (!p || !convert(p, pixels[i]))
                    return false;
                ++i;
            }
        }
    }

    // Rows are stored from the bottom unless bit 5 says top; bit 4 says right to left.
    const bool fromTop = (descriptor & 0x20) != 0, fromRight = (descriptor & 0x10) != 0;
    out.width = width;
    out.height = height;
    out.argb.resize(count);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t sy = fromTop ? y : height - 1 - y;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t sx = fromRight ? width - 1 - x : x;
            out.argb[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(sy) * width + sx];
        }
    }
    if (base == 2 && bits >= 24)
        out.natural = alpha && bits == 32 ? Format::A8R8G8B8 : Format::X8R8G8B8;
    else if (base == 2)
        out.natural = alpha && bits == 16 ? Format::A1R5G5B5 : Format::X1R5G5B5;
    else if (base == 1 && alpha && (mapBits == 32 || mapBits == 16))
        out.natural = Format::A8R8G8B8;
    else
        out.natural = Format::X8R8G8B8;
    return true;
}

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out)
{
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return false;
    // A BMP's rows take at least one bit a pixel; a PNG's are deflated, so their size bounds nothing.
    return StbDecode(data, size, 1, out);
}

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size < 8 || std::memcmp(data, signature, 8) != 0)
        return false;
    return StbDecode(data, size, 0, out);
}

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out)
{
    if (!data)
        return false;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return DecodeBmp(data, size, out);
    if (size >= 8 && data[0] == 0x89 && data[1] == 'P')
        return DecodePng(data, size, out);
    return DecodeTga(data, size, out);
}

} // namespace plat::gfx
