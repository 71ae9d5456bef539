#include "platform/gfx/Rasterizer.h"

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::gfx {

namespace {

// Attribute slots of a triangle setup.
enum : int { kR, kG, kB, kA, kSr, kSg, kSb, kU, kV, kZ, kAttrCount };
constexpr int kPerspAttrs = 9; // colour, specular, u, v: the attributes divided by w

constexpr double kFixed = 65536.0;
// Screen positions beyond this many pixels are dropped (keeps the fixed-point arithmetic in range).
constexpr double kMaxCoord = 1048576.0;
constexpr double kMaxSlope = 16777216.0;
constexpr double kMaxValue = 1099511627776.0;

enum TargetKind : int { kTargetX8 = 0, kTargetA8 = 1, kTarget565 = 2 };

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b, r = a % b;
    if (r != 0 && ((r < 0) != (b < 0)))
        --q;
    return q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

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
        uint32_t v = static_cast<uint32_t>(p[0] | (p[1] << 8));
        return 0xFF000000u | (Expand5(v >> 11) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return kind == kTargetX8 ? (v | 0xFF000000u) : v;
}

inline void WriteTarget(int kind, uint8_t* p, uint32_t argb)
{
    if (kind == kTarget565) {
        uint32_t v = ((argb >> 8) & 0xF800u) | ((argb >> 5) & 0x07E0u) | ((argb >> 3) & 0x001Fu);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        return;
    }
    if (kind == kTargetX8)
        argb |= 0xFF000000u;
    std::memcpy(p, &argb, 4);
}

// The blend factor of one channel (at bit `shift`); the alpha channel's colour factors are alphas.
uint32_t BlendFactor(uint32_t factor, uint32_t s, uint32_t d, int shift)
{
    uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255, sa = s >> 24, da = d >> 24;
    switch (factor) {
    case kBlendZero:
        return 0;
    case kBlendOne:
        return 255;
    case kBlendSrcColor:
        return sc;
    case kBlendInvSrcColor:
        return 255 - sc;
    case kBlendSrcAlpha:
        return sa;
    case kBlendInvSrcAlpha:
        return 255 - sa;
    case kBlendDestAlpha:
        return da;
    case kBlendInvDestAlpha:
        return 255 - da;
    case kBlendDestColor:
        return dc;
    case kBlendInvDestColor:
        return 255 - dc;
    default:
        return 255;
    }
}

uint32_t BlendGeneric(const RasterState& st, uint32_t s, uint32_t d)
{
    if (st.srcBlend == kBlendSrcAlpha && st.destBlend == kBlendInvSrcAlpha)
        return BlendOver(s, d);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t fs = BlendFactor(st.srcBlend, s, d, shift);
        uint32_t fd = BlendFactor(st.destBlend, s, d, shift);
        uint32_t v = Div255(((s >> shift) & 255) * fs + ((d >> shift) & 255) * fd);
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

// Columns of two texel rows blended with weight fy: Lerp8 of each pair, two at a time with SSE2.
void BlendColumns(const uint32_t* r0, const uint32_t* r1, uint32_t fy, uint32_t* out, int64_t count)
{
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - fy)), w1 = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i round = _mm_set1_epi16(128);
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

} // namespace

struct Rasterizer::Setup {
    int64_t X[3], Y[3];
    int32_t ox, oy;
    int32_t minX, maxX, minY, maxY;
    bool perspective;
    uint32_t filter;
    int64_t A[kAttrCount], B[kAttrCount], C[kAttrCount];
    double PA[kPerspAttrs], PB[kPerspAttrs], PC[kPerspAttrs];
    double QA, QB, QC;
};

namespace {

struct PixelValues {
    int64_t v[kAttrCount];
};

uint32_t Sample(const RasterState& st, uint32_t filter, int64_t u, int64_t v)
{
    const uint32_t w = st.texWidth, h = st.texHeight;
    if (filter == kFilterLinear) {
        int64_t uu = u - 32768, vv = v - 32768;
        int64_t i0 = uu >> 16, j0 = vv >> 16;
        uint32_t fx = static_cast<uint32_t>((uu >> 8) & 255), fy = static_cast<uint32_t>((vv >> 8) & 255);
        uint32_t x0 = Address(i0, w, st.addressU), x1 = Address(i0 + 1, w, st.addressU);
        uint32_t y0 = Address(j0, h, st.addressV), y1 = Address(j0 + 1, h, st.addressV);
        const uint32_t* r0 = st.texels + static_cast<size_t>(y0) * w;
        const uint32_t* r1 = st.texels + static_cast<size_t>(y1) * w;
        return Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
    }
    uint32_t x = Address(u >> 16, w, st.addressU), y = Address(v >> 16, h, st.addressV);
    return st.texels[static_cast<size_t>(y) * w + x];
}

uint32_t StageArg(uint32_t arg, uint32_t diffuse, uint32_t texel, uint32_t specular, uint32_t factor)
{
    switch (arg) {
    case kArgTexture:
        return texel;
    case kArgTFactor:
        return factor;
    case kArgSpecular:
        return specular;
    default:
        return diffuse; // diffuse, and the current colour of the first stage
    }
}

uint32_t StageOp(uint32_t op, uint32_t a1, uint32_t a2, uint32_t diffuse)
{
    switch (op) {
    case kOpSelectArg1:
        return a1;
    case kOpSelectArg2:
        return a2;
    case kOpModulate:
        return Modulate(a1, a2);
    case kOpAdd:
        return AddSat(a1, a2);
    default:
        return diffuse; // a disabled first stage passes the diffuse colour on
    }
}

// The whole per-pixel pipeline of the general path.
void ShadePixel(const RasterState& st, int kind, uint32_t filter, const PixelValues& p, uint8_t* dst, uint16_t* z)
{
    uint32_t diffuse = PackColor(ClampChannel(p.v[kR]), ClampChannel(p.v[kG]), ClampChannel(p.v[kB]), ClampChannel(p.v[kA]));
    uint32_t specular = PackColor(ClampChannel(p.v[kSr]), ClampChannel(p.v[kSg]), ClampChannel(p.v[kSb]), 0);
    uint32_t texel = st.texels ? Sample(st, filter, p.v[kU], p.v[kV]) : 0xFFFFFFFFu;
    uint32_t color = StageOp(st.colorOp, StageArg(st.colorArg1, diffuse, texel, specular, st.textureFactor),
                             StageArg(st.colorArg2, diffuse, texel, specular, st.textureFactor), diffuse);
    uint32_t alpha = StageOp(st.alphaOp, StageArg(st.alphaArg1, diffuse, texel, specular, st.textureFactor),
                             StageArg(st.alphaArg2, diffuse, texel, specular, st.textureFactor), diffuse);
    uint32_t out = (color & 0x00FFFFFFu) | (alpha & 0xFF000000u);
    if (st.specular)
        out = (AddSat(out, specular) & 0x00FFFFFFu) | (out & 0xFF000000u);
    if (st.alphaTest && !Compare(st.alphaFunc, out >> 24, st.alphaRef & 255))
        return;
    uint16_t depth = 0;
    if (z) {
        depth = static_cast<uint16_t>(std::clamp<int64_t>((p.v[kZ] + 32768) >> 16, 0, 65535));
        if (!Compare(st.zFunc, depth, *z))
            return;
    }
    if (st.blend)
        out = BlendGeneric(st, out, ReadTarget(kind, dst));
    WriteTarget(kind, dst, out);
    if (z && st.zWrite)
        *z = depth;
}

// The specialised span kernels: no depth, no alpha test, no specular; modulate of texture and
// diffuse; opaque or source-alpha blending. They compute exactly what ShadePixel computes.
enum TexMode : int { kTexNone, kTexPoint, kTexLinear };
enum ColMode : int { kColWhite, kColConst, kColGouraud };

template <int Kind, bool Blend, int Tex, int Col>
void Kernel(uint8_t* dst, int32_t n, const uint32_t* row0, int64_t u, int64_t du, const int64_t* c, const int64_t* dc)
{
    constexpr int bpp = Kind == kTarget565 ? 2 : 4;
    uint32_t constant = 0;
    int64_t r = c[0], g = c[1], b = c[2], a = c[3];
    if (Col == kColConst)
        constant = PackColor(ClampChannel(r), ClampChannel(g), ClampChannel(b), ClampChannel(a));
    for (int32_t k = 0; k < n; ++k, dst += bpp) {
        uint32_t s;
        if (Tex == kTexNone) {
            s = 0xFFFFFFFFu;
        } else if (Tex == kTexPoint) {
            s = row0[u >> 16];
        } else {
            // row0 holds the span's columns, already blended between the two texel rows.
            int64_t uu = u - 32768;
            int64_t i0 = uu >> 16;
            uint32_t fx = static_cast<uint32_t>((uu >> 8) & 255);
            s = Lerp8(row0[i0], row0[i0 + 1], fx);
        }
        if (Tex != kTexNone)
            u += du;
        if (Col == kColConst) {
            s = Tex == kTexNone ? constant : Modulate(s, constant);
        } else if (Col == kColGouraud) {
            uint32_t col = PackColor(ClampChannel(r), ClampChannel(g), ClampChannel(b), ClampChannel(a));
            s = Tex == kTexNone ? col : Modulate(s, col);
            r += dc[0];
            g += dc[1];
            b += dc[2];
            a += dc[3];
        }
        if (Blend)
            s = BlendOver(s, ReadTarget(Kind, dst));
        WriteTarget(Kind, dst, s);
    }
}

#if defined(__SSE2__)
// The same kernels on 16-bit lanes, two pixels at a time, for the 32-bit targets. Every step is the
// lane-wise twin of the scalar arithmetic above (products of 8-bit values fit 16 bits, and so do
// the rounded divisions by 255), so the pixels are identical.
inline __m128i Div255x8(__m128i x)
{
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Colour lanes b, g, r, a of 16.16 fixed values, rounded and clamped to 0..255 in 16-bit lanes.
inline __m128i ColorLanes(__m128i c0, __m128i c1)
{
    const __m128i half = _mm_set1_epi32(32768);
    __m128i a = _mm_srai_epi32(_mm_add_epi32(c0, half), 16);
    __m128i b = _mm_srai_epi32(_mm_add_epi32(c1, half), 16);
    __m128i v = _mm_packs_epi32(a, b);
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

template <bool Alpha, bool Blend, int Tex, int Col>
void KernelSse(uint8_t* dst, int32_t n, const uint32_t* row0, int64_t u, int64_t du, const int64_t* c, const int64_t* dc)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i col16 = zero, cur = zero, step = zero, step2 = zero;
    if (Col == kColConst) {
        uint32_t k = PackColor(ClampChannel(c[0]), ClampChannel(c[1]), ClampChannel(c[2]), ClampChannel(c[3]));
        __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(k)), zero);
        col16 = _mm_unpacklo_epi64(one, one);
    } else if (Col == kColGouraud) {
        cur = _mm_set_epi32(static_cast<int>(c[3]), static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
        step = _mm_set_epi32(static_cast<int>(dc[3]), static_cast<int>(dc[0]), static_cast<int>(dc[1]), static_cast<int>(dc[2]));
        step2 = _mm_add_epi32(step, step);
    }
    const __m128i round = _mm_set1_epi16(128);
    // One filtered texel in the low four lanes from the two blended columns at i0 and i0 + 1.
    auto bilinear = [&](int64_t uu) -> __m128i {
        int64_t t = uu - 32768;
        int64_t i0 = t >> 16;
        short fx = static_cast<short>((t >> 8) & 255);
        __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fx)), _mm_set1_epi16(fx));
        __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + i0)), zero), wx);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), round), 8);
    };
    int32_t k = 0;
    for (; k < n; k += 2) {
        const bool pair = k + 1 < n;
        __m128i s16;
        if (Tex == kTexLinear) {
            s16 = _mm_unpacklo_epi64(bilinear(u), pair ? bilinear(u + du) : zero);
        } else {
            uint32_t t0 = Tex == kTexNone ? 0xFFFFFFFFu : row0[u >> 16];
            uint32_t t1 = Tex == kTexNone ? 0xFFFFFFFFu : (pair ? row0[(u + du) >> 16] : 0);
            s16 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t1), static_cast<int>(t0)), zero);
        }
        u += 2 * du;
        if (Col == kColConst) {
            s16 = Tex == kTexNone ? col16 : Div255x8(_mm_mullo_epi16(s16, col16));
        } else if (Col == kColGouraud) {
            __m128i next = _mm_add_epi32(cur, step);
            __m128i lanes = ColorLanes(cur, next);
            cur = _mm_add_epi32(cur, step2);
            s16 = Tex == kTexNone ? lanes : Div255x8(_mm_mullo_epi16(s16, lanes));
        }
        uint8_t* p = dst + static_cast<size_t>(k) * 4;
        __m128i out16 = s16;
        if (Blend) {
            __m128i d8;
            if (pair) {
                d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            } else {
                int one;
                std::memcpy(&one, p, 4);
                d8 = _mm_cvtsi32_si128(one);
            }
            if (!Alpha)
                d8 = _mm_or_si128(d8, opaque);
            __m128i d16 = _mm_unpacklo_epi8(d8, zero);
            __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
            __m128i ia16 = _mm_sub_epi16(_mm_set1_epi16(255), a16);
            out16 = Div255x8(_mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, ia16)));
        }
        __m128i out8 = _mm_packus_epi16(out16, out16);
        if (!Alpha)
            out8 = _mm_or_si128(out8, opaque);
        if (pair)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), out8);
        else {
            int v = _mm_cvtsi128_si32(out8);
            std::memcpy(p, &v, 4);
        }
    }
}

// Gouraud colours in 32-bit lanes must not overflow over the span.
bool FitsLanes(const int64_t* c, const int64_t* dc, int32_t n)
{
    for (int k = 0; k < 4; ++k) {
        int64_t last = c[k] + dc[k] * n;
        if (c[k] < -(1LL << 30) || c[k] > (1LL << 30) || last < -(1LL << 30) || last > (1LL << 30))
            return false;
    }
    return true;
}
#endif

using KernelFn = void (*)(uint8_t*, int32_t, const uint32_t*, int64_t, int64_t, const int64_t*, const int64_t*);

template <int Kind, bool Blend, int Tex>
KernelFn PickCol(int col)
{
    switch (col) {
    case kColWhite:
        return &Kernel<Kind, Blend, Tex, kColWhite>;
    case kColConst:
        return &Kernel<Kind, Blend, Tex, kColConst>;
    default:
        return &Kernel<Kind, Blend, Tex, kColGouraud>;
    }
}
template <int Kind, bool Blend>
KernelFn PickTex(int tex, int col)
{
    switch (tex) {
    case kTexNone:
        return PickCol<Kind, Blend, kTexNone>(col);
    case kTexPoint:
        return PickCol<Kind, Blend, kTexPoint>(col);
    default:
        return PickCol<Kind, Blend, kTexLinear>(col);
    }
}
#if defined(__SSE2__)
template <bool Alpha, bool Blend, int Tex>
KernelFn PickColSse(int col)
{
    switch (col) {
    case kColWhite:
        return &KernelSse<Alpha, Blend, Tex, kColWhite>;
    case kColConst:
        return &KernelSse<Alpha, Blend, Tex, kColConst>;
    default:
        return &KernelSse<Alpha, Blend, Tex, kColGouraud>;
    }
}
template <bool Alpha, bool Blend>
KernelFn PickTexSse(int tex, int col)
{
    switch (tex) {
    case kTexNone:
        return PickColSse<Alpha, Blend, kTexNone>(col);
    case kTexPoint:
        return PickColSse<Alpha, Blend, kTexPoint>(col);
    default:
        return PickColSse<Alpha, Blend, kTexLinear>(col);
    }
}
#endif

KernelFn PickKernel(int kind, bool blend, int tex, int col, bool lanesOk)
{
#if defined(__SSE2__)
    if (lanesOk && kind == kTargetX8)
        return blend ? PickTexSse<false, true>(tex, col) : PickTexSse<false, false>(tex, col);
    if (lanesOk && kind == kTargetA8)
        return blend ? PickTexSse<true, true>(tex, col) : PickTexSse<true, false>(tex, col);
#else
    (void)lanesOk;
#endif
    switch (kind) {
    case kTargetX8:
        return blend ? PickTex<kTargetX8, true>(tex, col) : PickTex<kTargetX8, false>(tex, col);
    case kTargetA8:
        return blend ? PickTex<kTargetA8, true>(tex, col) : PickTex<kTargetA8, false>(tex, col);
    default:
        return blend ? PickTex<kTarget565, true>(tex, col) : PickTex<kTarget565, false>(tex, col);
    }
}

int TargetKind(const Surface* s)
{
    switch (s->GetFormat()) {
    case Format::A8R8G8B8:
        return kTargetA8;
    case Format::R5G6B5:
        return kTarget565;
    default:
        return kTargetX8;
    }
}

bool IsModulateOfTextureAndDiffuse(uint32_t op, uint32_t a1, uint32_t a2)
{
    auto isDiffuse = [](uint32_t a) { return a == kArgDiffuse || a == kArgCurrent; };
    return op == kOpModulate && ((a1 == kArgTexture && isDiffuse(a2)) || (a2 == kArgTexture && isDiffuse(a1)));
}

double Sanitize(double v, double limit)
{
    if (!std::isfinite(v))
        return 0.0;
    return std::clamp(v, -limit, limit);
}

} // namespace

void Rasterizer::SetState(const RasterState& state)
{
    m_state = state;
    const RasterState& st = m_state;
    m_fastFormat = st.target ? TargetKind(st.target) : kTargetX8;
    bool blendOk = !st.blend || (st.srcBlend == kBlendSrcAlpha && st.destBlend == kBlendInvSrcAlpha);
    m_fastState = st.target && !st.depth && !st.alphaTest && !st.specular && blendOk &&
                  IsModulateOfTextureAndDiffuse(st.colorOp, st.colorArg1, st.colorArg2) &&
                  IsModulateOfTextureAndDiffuse(st.alphaOp, st.alphaArg1, st.alphaArg2);
}

bool Rasterizer::PrepareTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, Setup& s,
                                 int64_t& area)
{
    const RasterVertex* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(v[i]->x) || !std::isfinite(v[i]->y) || std::fabs(v[i]->x) > kMaxCoord ||
            std::fabs(v[i]->y) > kMaxCoord)
            return false;
        s.X[i] = std::llround(static_cast<double>(v[i]->x) * 16.0);
        s.Y[i] = std::llround(static_cast<double>(v[i]->y) * 16.0);
    }
    area = (s.X[1] - s.X[0]) * (s.Y[2] - s.Y[0]) - (s.X[2] - s.X[0]) * (s.Y[1] - s.Y[0]);
    if (area == 0)
        return false;
    // Clockwise on screen (y down) is a positive area; the cull modes name what they remove.
    if ((m_state.cull == kCullCcw && area < 0) || (m_state.cull == kCullCw && area > 0))
        return false;

    int64_t minXf = std::min({s.X[0], s.X[1], s.X[2]}), maxXf = std::max({s.X[0], s.X[1], s.X[2]});
    int64_t minYf = std::min({s.Y[0], s.Y[1], s.Y[2]}), maxYf = std::max({s.Y[0], s.Y[1], s.Y[2]});
    s.ox = static_cast<int32_t>(FloorDiv(minXf, 16));
    s.oy = static_cast<int32_t>(FloorDiv(minYf, 16));
    s.minX = static_cast<int32_t>(std::max<int64_t>(CeilDiv(minXf, 16), m_state.clipLeft));
    s.maxX = static_cast<int32_t>(std::min<int64_t>(FloorDiv(maxXf, 16) + 1, m_state.clipRight));
    s.minY = static_cast<int32_t>(std::max<int64_t>(CeilDiv(minYf, 16), m_state.clipTop));
    s.maxY = static_cast<int32_t>(std::min<int64_t>(FloorDiv(maxYf, 16) + 1, m_state.clipBottom));

    // Attribute values per vertex; flat shading takes the first vertex's colours.
    double attr[3][kAttrCount];
    const RasterVertex& first = *v[0];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex& src = m_state.flat ? first : *v[i];
        for (int k = 0; k < 4; ++k)
            attr[i][kR + k] = Sanitize(src.color[k], 255.0);
        for (int k = 0; k < 3; ++k)
            attr[i][kSr + k] = Sanitize(src.specular[k], 255.0);
        attr[i][kU] = Sanitize(static_cast<double>(v[i]->u) * m_state.texWidth, kMaxSlope);
        attr[i][kV] = Sanitize(static_cast<double>(v[i]->v) * m_state.texHeight, kMaxSlope);
        attr[i][kZ] = Sanitize(v[i]->z, 1.0) * 65535.0;
    }
    double rx[3], ry[3];
    for (int i = 0; i < 3; ++i) {
        rx[i] = static_cast<double>(s.X[i]) / 16.0 - s.ox;
        ry[i] = static_cast<double>(s.Y[i]) / 16.0 - s.oy;
    }
    const double det = (rx[1] - rx[0]) * (ry[2] - ry[0]) - (rx[2] - rx[0]) * (ry[1] - ry[0]);
    auto plane = [&](double a0, double a1, double a2, double& ref, double& dx, double& dy) {
        double d1 = a1 - a0, d2 = a2 - a0;
        dx = Sanitize((d1 * (ry[2] - ry[0]) - d2 * (ry[1] - ry[0])) / det, kMaxSlope);
        dy = Sanitize((d2 * (rx[1] - rx[0]) - d1 * (rx[2] - rx[0])) / det, kMaxSlope);
        ref = Sanitize(a0 - dx * rx[0] - dy * ry[0], kMaxValue);
    };
    for (int k = 0; k < kAttrCount; ++k) {
        double ref, dx, dy;
        plane(attr[0][k], attr[1][k], attr[2][k], ref, dx, dy);
        s.A[k] = std::llround(ref * kFixed);
        s.B[k] = std::llround(dx * kFixed);
        s.C[k] = std::llround(dy * kFixed);
    }

    // Perspective: interpolate attribute / w and 1 / w when w differs between the vertices.
    s.perspective = !(a.rhw == b.rhw && b.rhw == c.rhw);
    if (s.perspective) {
        double q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = Sanitize(v[i]->rhw, kMaxSlope);
        plane(q[0], q[1], q[2], s.QA, s.QB, s.QC);
        for (int k = 0; k < kPerspAttrs; ++k)
            plane(attr[0][k] * q[0], attr[1][k] * q[1], attr[2][k] * q[2], s.PA[k], s.PB[k], s.PC[k]);
    }

    // Magnification or minification from the texel steps of one pixel.
    double dudx = s.B[kU] / kFixed, dvdx = s.B[kV] / kFixed, dudy = s.C[kU] / kFixed, dvdy = s.C[kV] / kFixed;
    double rho = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    s.filter = rho > 1.0 ? m_state.minFilter : m_state.magFilter;
    if (s.filter != kFilterLinear)
        s.filter = kFilterPoint;

    if (area < 0) { // edge walking wants one winding
        std::swap(s.X[1], s.X[2]);
        std::swap(s.Y[1], s.Y[2]);
        area = -area;
    }
    return true;
}

void Rasterizer::DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    if (!m_state.target)
        return;
    Setup s;
    int64_t area;
    if (!PrepareTriangle(a, b, c, s, area))
        return;
    struct Edge {
        int64_t dx, dy, ax, ay, bias;
    } e[3];
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        e[i].dx = s.X[j] - s.X[i];
        e[i].dy = s.Y[j] - s.Y[i];
        e[i].ax = s.X[i];
        e[i].ay = s.Y[i];
        bool topLeft = e[i].dy < 0 || (e[i].dy == 0 && e[i].dx > 0);
        e[i].bias = topLeft ? 0 : 1;
    }
    for (int32_t y = s.minY; y < s.maxY; ++y) {
        int64_t x0 = s.minX, x1 = s.maxX;
        for (int i = 0; i < 3 && x0 < x1; ++i) {
            // E(x) = K + step * x must reach the bias.
            int64_t k = e[i].dx * (static_cast<int64_t>(y) * 16 - e[i].ay) + e[i].dy * e[i].ax;
            int64_t step = -e[i].dy * 16;
            int64_t need = e[i].bias - k;
            if (step > 0)
                x0 = std::max(x0, CeilDiv(need, step));
            else if (step < 0)
                x1 = std::min(x1, FloorDiv(need, step) + 1);
            else if (k < e[i].bias)
                x1 = x0;
        }
        if (x0 < x1)
            FillSpan(s, y, static_cast<int32_t>(x0), static_cast<int32_t>(x1));
    }
}

bool Rasterizer::DrawQuad(const RasterVertex* v)
{
    if (!m_fastPaths || !m_state.target)
        return false;
    Setup a, b;
    int64_t areaA, areaB;
    if (!PrepareTriangle(v[0], v[1], v[2], a, areaA) || !PrepareTriangle(v[2], v[1], v[3], b, areaB))
        return false;
    if (a.perspective || b.perspective || a.ox != b.ox || a.oy != b.oy || a.filter != b.filter)
        return false;
    // Corner order: 0 and 1 share x, 2 and 3 share x, 0 and 2 share y, 1 and 3 share y. The swaps
    // made for the winding do not matter here: test the snapped positions of the vertices.
    auto snap = [](float f) { return std::llround(static_cast<double>(f) * 16.0); };
    int64_t x0 = snap(v[0].x), x1 = snap(v[1].x), x2 = snap(v[2].x), x3 = snap(v[3].x);
    int64_t y0 = snap(v[0].y), y1 = snap(v[1].y), y2 = snap(v[2].y), y3 = snap(v[3].y);
    if (x0 != x1 || x2 != x3 || y0 != y2 || y1 != y3)
        return false;
    for (int k = 0; k < kAttrCount; ++k) {
        bool used = k <= kA || (k <= kSb && m_state.specular) || ((k == kU || k == kV) && m_state.texels) ||
                    (k == kZ && m_state.depth);
        if (used && (a.A[k] != b.A[k] || a.B[k] != b.B[k] || a.C[k] != b.C[k]))
            return false;
    }
    int64_t left = std::max<int64_t>(CeilDiv(std::min(x0, x2), 16), m_state.clipLeft);
    int64_t right = std::min<int64_t>(CeilDiv(std::max(x0, x2), 16), m_state.clipRight);
    int64_t top = std::max<int64_t>(CeilDiv(std::min(y0, y1), 16), m_state.clipTop);
    int64_t bottom = std::min<int64_t>(CeilDiv(std::max(y0, y1), 16), m_state.clipBottom);
    for (int64_t y = top; y < bottom && left < right; ++y)
        FillSpan(a, static_cast<int32_t>(y), static_cast<int32_t>(left), static_cast<int32_t>(right));
    if (left < right && top < bottom)
        m_quadPixels += static_cast<uint64_t>((right - left) * (bottom - top));
    return true;
}

bool Rasterizer::FastSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1)
{
    const RasterState& st = m_state;
    const int64_t dx = x0 - s.ox, dy = y - s.oy;
    const int32_t n = x1 - x0;
    int64_t c[4], dc[4];
    bool constant = true, white = true;
    for (int k = 0; k < 4; ++k) {
        c[k] = s.A[kR + k] + s.B[kR + k] * dx + s.C[kR + k] * dy;
        dc[k] = s.B[kR + k];
        constant = constant && dc[k] == 0;
        white = white && ClampChannel(c[k]) == 255;
    }
    int col = constant ? (white ? kColWhite : kColConst) : kColGouraud;
    int tex = kTexNone;
    const uint32_t* row0 = nullptr;
    int64_t u = 0, du = 0;
    if (st.texels) {
        // Along a row v must not change; u may, and the texels of the span are gathered (with
        // the addressing mode applied) into one row the kernels read without further checks.
        if (s.B[kV] != 0)
            return false;
        const int64_t w = st.texWidth;
        u = s.A[kU] + s.B[kU] * dx + s.C[kU] * dy;
        du = s.B[kU];
        int64_t v = s.A[kV] + s.B[kV] * dx + s.C[kV] * dy;
        int64_t uLast = u + du * (n - 1);
        bool linear = s.filter == kFilterLinear;
        if (linear && (du & 0xFFFF) == 0 && ((u - 32768) & 0xFFFF) == 0 && ((v - 32768) & 0xFFFF) == 0)
            linear = false; // every weight is whole: the same texels as point sampling
        const int64_t shift = linear ? 32768 : 0;
        const int64_t first = (std::min(u, uLast) - shift) >> 16;
        const int64_t last = ((std::max(u, uLast) - shift) >> 16) + (linear ? 1 : 0);
        if (last - first > 2 * static_cast<int64_t>(n) + 64)
            return false; // strongly minified: not worth gathering
        if (!linear) {
            const uint32_t* row = st.texels + static_cast<size_t>(Address(v >> 16, st.texHeight, st.addressV)) * w;
            if (first >= 0 && last < w) {
                row0 = row;
            } else {
                m_columns.resize(static_cast<size_t>(last - first + 1));
                for (int64_t i = first; i <= last; ++i)
                    m_columns[static_cast<size_t>(i - first)] = row[Address(i, st.texWidth, st.addressU)];
                row0 = m_columns.data();
                u -= first << 16;
            }
            tex = kTexPoint;
        } else {
            const int64_t vv = v - 32768, j = vv >> 16;
            const uint32_t fy = static_cast<uint32_t>((vv >> 8) & 255);
            const uint32_t* r0 = st.texels + static_cast<size_t>(Address(j, st.texHeight, st.addressV)) * w;
            const uint32_t* r1 = st.texels + static_cast<size_t>(Address(j + 1, st.texHeight, st.addressV)) * w;
            m_columns.resize(static_cast<size_t>(last - first + 1));
            uint32_t* col = m_columns.data();
            if (first >= 0 && last < w)
                BlendColumns(r0 + first, r1 + first, fy, col, last - first + 1);
            else
                for (int64_t i = first; i <= last; ++i) {
                    uint32_t x = Address(i, st.texWidth, st.addressU);
                    col[i - first] = Lerp8(r0[x], r1[x], fy);
                }
            row0 = col;
            u -= first << 16; // texel column i is entry i - first
            tex = kTexLinear;
        }
    }
    uint8_t* dst = st.target->Bits() + static_cast<size_t>(y) * st.target->Pitch() +
                   static_cast<size_t>(x0) * (m_fastFormat == kTarget565 ? 2 : 4);
    bool lanesOk = true;
#if defined(__SSE2__)
    lanesOk = col != kColGouraud || FitsLanes(c, dc, n);
#endif
    PickKernel(m_fastFormat, st.blend, tex, col, lanesOk)(dst, n, row0, u, du, c, dc);
    return true;
}

void Rasterizer::FillSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1)
{
    if (m_fastPaths && m_fastState && !s.perspective && FastSpan(s, y, x0, x1))
        return;
    GenericSpan(s, y, x0, x1);
}

void Rasterizer::GenericSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1)
{
    const RasterState& st = m_state;
    const int kind = TargetKind(st.target);
    const uint32_t bpp = kind == kTarget565 ? 2 : 4;
    uint8_t* dst = st.target->Bits() + static_cast<size_t>(y) * st.target->Pitch() + static_cast<size_t>(x0) * bpp;
    uint16_t* z = nullptr;
    if (st.depth)
        z = reinterpret_cast<uint16_t*>(st.depth->Bits() + static_cast<size_t>(y) * st.depth->Pitch()) + x0;
    PixelValues p;
    const int64_t dx = x0 - s.ox, dy = y - s.oy;
    for (int k = 0; k < kAttrCount; ++k)
        p.v[k] = s.A[k] + s.B[k] * dx + s.C[k] * dy;
    for (int32_t x = x0; x < x1; ++x) {
        if (s.perspective) {
            double fx = x - s.ox, fyv = static_cast<double>(dy);
            double q = s.QA + s.QB * fx + s.QC * fyv;
            if (q <= 1e-12)
                q = 1e-12;
            for (int k = 0; k < kPerspAttrs; ++k) {
                double val = (s.PA[k] + s.PB[k] * fx + s.PC[k] * fyv) / q;
                p.v[k] = std::llround(Sanitize(val, kMaxValue) * kFixed);
            }
        }
        ShadePixel(st, kind, s.filter, p, dst, z);
        dst += bpp;
        if (z)
            ++z;
        for (int k = 0; k < kAttrCount; ++k)
            p.v[k] += s.B[k];
    }
}

void Rasterizer::DrawLine(const RasterVertex& a, const RasterVertex& b)
{
    const RasterState& st = m_state;
    if (!st.target)
        return;
    double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by) ||
        std::fabs(ax) > kMaxCoord || std::fabs(ay) > kMaxCoord || std::fabs(bx) > kMaxCoord || std::fabs(by) > kMaxCoord)
        return;
    double dx = bx - ax, dy = by - ay;
    if (dx == 0 && dy == 0)
        return;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    double start = xMajor ? ax : ay, end = xMajor ? bx : by;
    // The first pixel is drawn and the last is not: pixel centres in [start, end) along the major axis.
    int64_t from, to;
    if (end > start) {
        from = static_cast<int64_t>(std::ceil(start));
        to = static_cast<int64_t>(std::ceil(end));
    } else {
        from = static_cast<int64_t>(std::floor(end)) + 1;
        to = static_cast<int64_t>(std::floor(start)) + 1;
    }
    // Only the part of the major axis inside the clip rectangle can draw.
    from = std::max<int64_t>(from, xMajor ? st.clipLeft : st.clipTop);
    to = std::min<int64_t>(to, xMajor ? st.clipRight : st.clipBottom);
    const int kind = TargetKind(st.target);
    const uint32_t bpp = kind == kTarget565 ? 2 : 4;
    double va[kAttrCount], vb[kAttrCount];
    auto fill = [&](const RasterVertex& src, const RasterVertex& pos, double* out) {
        for (int k = 0; k < 4; ++k)
            out[kR + k] = Sanitize(src.color[k], 255.0);
        for (int k = 0; k < 3; ++k)
            out[kSr + k] = Sanitize(src.specular[k], 255.0);
        out[kU] = Sanitize(static_cast<double>(pos.u) * st.texWidth, kMaxSlope);
        out[kV] = Sanitize(static_cast<double>(pos.v) * st.texHeight, kMaxSlope);
        out[kZ] = Sanitize(pos.z, 1.0) * 65535.0;
    };
    fill(a, a, va);
    fill(st.flat ? a : b, b, vb); // flat shading keeps the first vertex's colours
    double texelStep = std::max(std::fabs(vb[kU] - va[kU]), std::fabs(vb[kV] - va[kV])) / std::fabs(end - start);
    uint32_t filter = texelStep > 1.0 ? st.minFilter : st.magFilter;
    if (filter != kFilterLinear)
        filter = kFilterPoint;
    for (int64_t m = from; m < to; ++m) {
        double t = (static_cast<double>(m) - start) / (end - start);
        double minor = xMajor ? ay + t * dy : ax + t * dx;
        int64_t mi = static_cast<int64_t>(std::floor(minor + 0.5));
        int64_t px = xMajor ? m : mi, py = xMajor ? mi : m;
        if (px < st.clipLeft || px >= st.clipRight || py < st.clipTop || py >= st.clipBottom)
            continue;
        PixelValues p;
        for (int k = 0; k < kAttrCount; ++k)
            p.v[k] = std::llround((va[k] + t * (vb[k] - va[k])) * kFixed);
        uint8_t* dst = st.target->Bits() + static_cast<size_t>(py) * st.target->Pitch() + static_cast<size_t>(px) * bpp;
        uint16_t* z = nullptr;
        if (st.depth)
            z = reinterpret_cast<uint16_t*>(st.depth->Bits() + static_cast<size_t>(py) * st.depth->Pitch()) + px;
        ShadePixel(st, kind, filter, p, dst, z);
    }
}

} // namespace plat::gfx
