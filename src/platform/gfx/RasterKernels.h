#pragma once
// The rasteriser's pixel kernels and the pixel arithmetic they share with the triangle set-up and
// traversal in Rasterizer.cpp. Internal to the rasteriser: the small helpers stay inline here so
// that the span loops on both sides of the split compile as before.
#include "platform/ByteOrder.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::gfx::raster {

// Attribute slots of a triangle setup.
enum : int { kR, kG, kB, kA, kSr, kSg, kSb, kU, kV, kZ, kAttrCount };
constexpr int kPerspAttrs = 9; // colour, specular, u, v: the attributes divided by w

constexpr double kFixed = 65536.0;
// Screen positions beyond this many pixels are dropped (keeps the fixed-point arithmetic in range).
constexpr double kMaxCoord = 1048576.0;
constexpr double kMaxSlope = 16777216.0;
constexpr double kMaxValue = 1099511627776.0;

// The render target layouts the kernels write.
enum : int { kTargetX8 = 0, kTargetA8 = 1, kTarget565 = 2 };

inline uint32_t Div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t ClampChannel(int64_t fixed)
{
    int64_t v = (fixed + 32768) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}

inline uint32_t PackColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return (a << 24) | (r << 16) | (g << 8) | b; }

inline uint32_t Modulate(uint32_t x, uint32_t y)
{
    uint32_t a = Div255((x >> 24) * (y >> 24));
    uint32_t r = Div255(((x >> 16) & 255) * ((y >> 16) & 255));
    uint32_t g = Div255(((x >> 8) & 255) * ((y >> 8) & 255));
    uint32_t b = Div255((x & 255) * (y & 255));
    return PackColor(r, g, b, a);
}

inline uint32_t AddSat(uint32_t x, uint32_t y)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min(((x >> shift) & 255) + ((y >> shift) & 255), 255u) << shift;
    return out;
}

// Two 8-bit lanes at bits 0 and 16 divided by 255 with rounding, as Div255 does for one.
inline uint32_t Div255Lanes(uint32_t x)
{
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Source over destination with the source's alpha; the alpha channel blends the same way.
inline uint32_t BlendOver(uint32_t s, uint32_t d)
{
    uint32_t a = s >> 24, ia = 255 - a;
    uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia;
    uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia;
    return Div255Lanes(rb) | (Div255Lanes(ag) << 8);
}

// Bilinear weights are 8-bit; each column of two texels blends first, then the two columns (so a
// row of spans can blend its columns once).
inline uint32_t Lerp8(uint32_t x, uint32_t y, uint32_t f)
{
    uint32_t rb = ((x & 0x00FF00FFu) * (256 - f) + (y & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    uint32_t ag = (((x >> 8) & 0x00FF00FFu) * (256 - f) + ((y >> 8) & 0x00FF00FFu) * f + 0x00800080u) >> 8;
    return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}
inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy)
{
    return Lerp8(Lerp8(t00, t01, fy), Lerp8(t10, t11, fy), fx);
}

inline uint32_t Address(int64_t i, uint32_t size, uint32_t mode)
{
    int64_t n = size;
    switch (mode) {
    case kAddressClamp:
        return static_cast<uint32_t>(std::clamp<int64_t>(i, 0, n - 1));
    case kAddressMirror: {
        int64_t m = ((i % (2 * n)) + 2 * n) % (2 * n);
        return static_cast<uint32_t>(m < n ? m : 2 * n - 1 - m);
    }
    default:
        if ((size & (size - 1)) == 0)
            return static_cast<uint32_t>(i & (n - 1)); // the same as the modulo for powers of two
        return static_cast<uint32_t>(((i % n) + n) % n);
    }
}

inline bool Compare(uint32_t func, uint32_t value, uint32_t ref)
{
    switch (func) {
    case kCmpNever:
        return false;
    case kCmpLess:
        return value < ref;
    case kCmpEqual:
        return value == ref;
    case kCmpLessEqual:
        return value <= ref;
    case kCmpGreater:
        return value > ref;
    case kCmpNotEqual:
        return value != ref;
    case kCmpGreaterEqual:
        return value >= ref;
    default:
        return true;
    }
}

inline uint32_t ReadTarget(int kind, const uint8_t* p)
{
    if (kind == kTarget565) {
        uint32_t v = plat::LoadLe16(p);
        return 0xFF000000u | (Expand5(v >> 11) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
    }
    uint32_t v = plat::LoadLe32(p);
    return kind == kTargetX8 ? (v | 0xFF000000u) : v;
}

inline void WriteTarget(int kind, uint8_t* p, uint32_t argb)
{
    if (kind == kTarget565) {
        uint32_t v = ((argb >> 8) & 0xF800u) | ((argb >> 5) & 0x07E0u) | ((argb >> 3) & 0x001Fu);
        plat::StoreLe16(p, static_cast<uint16_t>(v));
        return;
    }
    if (kind == kTargetX8)
        argb |= 0xFF000000u;
    plat::StoreLe32(p, argb);
}

// Columns of two texel rows blended with weight fy: Lerp8 of each pair, two at a time with SSE2.
// Inline: the span set-up calls it for every filtered span.
inline void BlendColumns(const uint32_t* r0, const uint32_t* r1, uint32_t fy, uint32_t* out, int64_t count)
{
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - fy)), w1 = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i round = _mm_set1_epi16(128);
    for (; i + 4 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w0), _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w1));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w0), _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w1));
        lo = _mm_srli_epi16(_mm_add_epi16(lo, round), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, round), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i + 2 <= count; i += 2) {
        __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + i)), zero);
        __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + i)), zero);
        __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, w0), _mm_mullo_epi16(b, w1)), round);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(_mm_srli_epi16(v, 8), zero));
    }
#endif
    for (; i < count; ++i)
        out[i] = Lerp8(r0[i], r1[i], fy);
}

#if defined(__SSE2__)
// x / 255 with rounding in each 16-bit lane, as Div255 does for one value.
inline __m128i Div255x8(__m128i x)
{
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// 16-bit targets, eight pixels a step (RasterKernels16.cpp); each returns how many pixels it did,
// a multiple of eight, and leaves the rest to the scalar kernel.
// One source colour blended over the pixels.
int32_t Blend565Const(uint8_t* dst, int32_t n, uint32_t source);
// Point-sampled texels written as they are.
int32_t Copy565Point(uint8_t* dst, int32_t n, const uint32_t* row0, int64_t u, int64_t du);
// Finished 0xAARRGGBB sources written as they are, or blended over the pixels with their alpha.
int32_t Write565(uint8_t* dst, int32_t n, const uint32_t* source);
int32_t Blend565(uint8_t* dst, int32_t n, const uint32_t* source);

// Gouraud colours in 32-bit lanes must not overflow over the span.
inline bool FitsLanes(const int64_t* c, const int64_t* dc, int32_t n)
{
    for (int k = 0; k < 4; ++k) {
        int64_t last = c[k] + dc[k] * n;
        if (c[k] < -(1LL << 30) || c[k] > (1LL << 30) || last < -(1LL << 30) || last > (1LL << 30))
            return false;
    }
    return true;
}
#endif

// std::llround for the finite values below 2^63 the set-up produces, without the library call that
// every triangle made thirty-odd times. From 2^52 on every double is whole already.
inline int64_t RoundHalfAway(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0))
        return static_cast<int64_t>(v);
    int64_t i = static_cast<int64_t>(v); // towards zero; v - i is exact
    const double rest = v - static_cast<double>(i);
    if (rest >= 0.5)
        ++i;
    else if (rest <= -0.5)
        --i;
    return i;
}

inline double Sanitize(double v, double limit)
{
    if (!std::isfinite(v))
        return 0.0;
    return std::clamp(v, -limit, limit);
}

// The attributes of one pixel in 16.16 fixed point.
struct PixelValues {
    int64_t v[kAttrCount];
};

// The specialised span kernels: no depth, no alpha test, no specular; modulate of texture and
// diffuse; opaque or source-alpha blending. They compute exactly what ShadePixel computes.
enum TexMode : int { kTexNone, kTexPoint, kTexLinear };
enum ColMode : int { kColWhite, kColConst, kColGouraud };

// A span kernel: n pixels from dst on, texels from row0 at u (16.16) stepping du, colours c stepping dc.
using KernelFn = void (*)(uint8_t*, int32_t, const uint32_t*, int64_t, int64_t, const int64_t*, const int64_t*);

// The whole per-pixel pipeline of the general path.
void ShadePixel(const RasterState& st, int kind, uint32_t filter, const PixelValues& p, uint8_t* dst, uint16_t* z);
// Every kernel by lane use, target kind, blending, texture mode and colour mode, so that a span
// picks its kernel with one look-up.
constexpr int kKernelCount = 2 * 3 * 2 * 3 * 3;
extern const std::array<KernelFn, kKernelCount> kKernels;

constexpr int KernelIndex(int kind, bool blend, int tex, int col, bool lanesOk)
{
    return (((int(lanesOk) * 3 + kind) * 2 + int(blend)) * 3 + tex) * 3 + col;
}

// The kernel for a target kind, blending, texture mode and colour mode; the lane kernels when the
// colours fit their lanes.
inline KernelFn PickKernel(int kind, bool blend, int tex, int col, bool lanesOk)
{
    return kKernels[KernelIndex(kind, blend, tex, col, lanesOk)];
}

} // namespace plat::gfx::raster
