/*
 * Converts pixels between the surface formats and 0xAARRGGBB words, and answers which formats
 * serve as textures, render targets and displays. PixelToArgb and ArgbToPixel handle one pixel
 * each. RowToArgb converts whole rows: it uses SSE2 loops for X8R8G8B8 and R5G6B5 on little-endian
 * builds, lookup tables built from PixelToArgb for the other 16-bit formats, and PixelToArgb
 * itself for everything else. A format without a case gives 0 bytes per pixel, a zero pixel, or no
 * write.
 */
#include "platform/gfx/PixelFormat.h"

#include "platform/ByteOrder.h"

#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::gfx {

uint32_t BytesPerPixel(Format format)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        return 4;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::D16:
        return 2;
    default:
        // The result is 0 for Unknown and the index formats, so a size computed from it comes out
        // as zero.
        return 0;
    }
}

bool IsTextureFormat(Format format)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
        return true;
    default:
        return false;
    }
}

bool IsRenderTargetFormat(Format format)
{
    return format == Format::A8R8G8B8 || format == Format::X8R8G8B8 || format == Format::R5G6B5;
}

bool IsDisplayFormat(Format format) { return format == Format::X8R8G8B8 || format == Format::R5G6B5; }

static uint16_t Load16(const uint8_t* p) { return plat::LoadLe16(p); }
static void Store16(uint8_t* p, uint32_t v) { plat::StoreLe16(p, static_cast<uint16_t>(v)); }

uint32_t PixelToArgb(Format format, const uint8_t* p)
{
    switch (format) {
    case Format::A8R8G8B8:
        return plat::LoadLe32(p);
    case Format::X8R8G8B8:
        return plat::LoadLe32(p) | 0xFF000000u;
    case Format::R5G6B5: {
        uint32_t v = Load16(p);
        return 0xFF000000u | (Expand5(v >> 11) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
    }
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: {
        uint32_t v = Load16(p);
        uint32_t a = (format == Format::X1R5G5B5 || (v & 0x8000)) ? 0xFF000000u : 0;
        return a | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
    }
    case Format::A4R4G4B4: {
        uint32_t v = Load16(p);
        return (Expand4(v >> 12) << 24) | (Expand4((v >> 8) & 15) << 16) | (Expand4((v >> 4) & 15) << 8) |
               Expand4(v & 15);
    }
    default:
        return 0;
    }
}

// Narrows an 8-bit channel to `bits` bits.
static uint32_t Narrow(uint32_t v8, uint32_t bits, bool rounded)
{
    // Truncation keeps the top bits, while rounding scales to the nearest step. For 200 narrowed
    // to 5 bits, truncation gives 200 >> 3 = 25, but rounding gives (200 * 31 + 127) / 255 = 24.
    // Callers pass 4, 5 or 6 bits.
    if (!rounded)
        return v8 >> (8 - bits);
    uint32_t max = (1u << bits) - 1;
    return (v8 * max + 127) / 255;
}

void ArgbToPixel(Format format, uint32_t argb, uint8_t* p, bool rounded)
{
    uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    switch (format) {
    case Format::A8R8G8B8:
        plat::StoreLe32(p, argb);
        break;
    case Format::X8R8G8B8:
        plat::StoreLe32(p, argb | 0xFF000000u);
        break;
    case Format::R5G6B5:
        Store16(p, (Narrow(r, 5, rounded) << 11) | (Narrow(g, 6, rounded) << 5) | Narrow(b, 5, rounded));
        break;
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: {
        // Alpha in 1-5-5-5 is a single bit, set when alpha is 128 or more; X1R5G5B5 always sets
        // it.
        uint32_t top = (format == Format::X1R5G5B5 || a >= 128) ? 0x8000u : 0;
        Store16(p, top | (Narrow(r, 5, rounded) << 10) | (Narrow(g, 5, rounded) << 5) | Narrow(b, 5, rounded));
        break;
    }
    case Format::A4R4G4B4:
        Store16(p, (Narrow(a, 4, rounded) << 12) | (Narrow(r, 4, rounded) << 8) | (Narrow(g, 4, rounded) << 4) |
                       Narrow(b, 4, rounded));
        break;
    default:
        break;
    }
}

namespace {

// Every value of a 16-bit format as PixelToArgb reads it: a row is then one look-up a pixel.
using Table16 = std::array<uint32_t, 65536>;

Table16 MakeTable16(Format format)
{
    // Each table holds 65536 entries of 4 bytes, which is 256 KiB.
    Table16 table {};
    for (uint32_t v = 0; v < 65536; ++v) {
        uint8_t pixel[2];
        plat::StoreLe16(pixel, static_cast<uint16_t>(v));
        table[v] = PixelToArgb(format, pixel);
    }
    return table;
}

const uint32_t* Table16For(Format format)
{
    switch (format) {
    case Format::R5G6B5: {
        // Each table is a function-local static, built on the first row of its format and shared
        // after that. The language guarantees that this first build happens once, even across
        // threads.
        static const Table16 table = MakeTable16(Format::R5G6B5);
        return table.data();
    }
    case Format::X1R5G5B5: {
        static const Table16 table = MakeTable16(Format::X1R5G5B5);
        return table.data();
    }
    case Format::A1R5G5B5: {
        static const Table16 table = MakeTable16(Format::A1R5G5B5);
        return table.data();
    }
    case Format::A4R4G4B4: {
        static const Table16 table = MakeTable16(Format::A4R4G4B4);
        return table.data();
    }
    default:
        return nullptr;
    }
}

} // namespace

void RowToArgb(Format format, const uint8_t* src, uint32_t* dst, uint32_t count)
{
    uint32_t bpp = BytesPerPixel(format);
    if (format == Format::A8R8G8B8) {
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = plat::LoadLe32(src + static_cast<size_t>(i) * 4);
        return;
    }
    // The back buffer's usual format: worth a loop of its own, since every presented frame of the
    // null backend goes through here.
    if (format == Format::X8R8G8B8) {
        uint32_t i = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Four pixels a step: the pixel bytes are already the ARGB words in memory order.
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= count; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(i) * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(v, opaque));
        }
#endif
        // This loop converts the pixels left over after the groups of four, or every pixel when
        // SSE2 is not used.
        for (; i < count; ++i)
            dst[i] = plat::LoadLe32(src + static_cast<size_t>(i) * 4) | 0xFF000000u;
        return;
    }
    // Off-screen targets and most textures are 16-bit; the sampler converts them after every write.
    if (format == Format::R5G6B5) {
        uint32_t i = 0;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Eight pixels a step, each channel widened as Expand5 and Expand6 do.
        const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
        // ORing red into 0xFF00 puts an opaque alpha byte above red in each 16-bit lane.
        const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(i) * 2));
            const __m128i r5 = _mm_srli_epi16(v, 11), g6 = _mm_and_si128(_mm_srli_epi16(v, 5), m6);
            const __m128i b5 = _mm_and_si128(v, m5);
            // Copying the top bits into the low ones fills the range: r5 = 31 gives 248 | 7 = 255,
            // and r5 = 16 gives 128 | 4 = 132.
            const __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
            const __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
            const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
            const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b), ar = _mm_or_si128(alpha, r);
            // Interleaving the 16-bit lanes puts each GB word next to its AR word. Stored
            // little-endian, each pair forms one 0xAARRGGBB pixel.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(gb, ar));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(gb, ar));
        }
#endif
        for (; i < count; ++i)
            dst[i] = PixelToArgb(format, src + static_cast<size_t>(i) * 2);
        return;
    }
    if (const uint32_t* table = Table16For(format)) {
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = table[plat::LoadLe16(src + static_cast<size_t>(i) * 2)];
        return;
    }
    // This loop is reached for D16 and for formats with no case, and PixelToArgb turns each of
    // their pixels into 0.
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = PixelToArgb(format, src + i * bpp);
}

} // namespace plat::gfx
