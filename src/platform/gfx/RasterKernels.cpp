// The rasteriser's pixel kernels: the general per-pixel pipeline and the specialised span kernels
// (scalar, and SSE2 lanes for the 32-bit targets), picked per span by PickKernel.
#include "platform/gfx/RasterKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::gfx::raster {

namespace {

// The blend factor of one channel (at bit `shift`); the alpha channel's colour factors are alphas.
uint32_t BlendFactor(uint32_t factor, uint32_t s, uint32_t d, int shift)
{
    // Each factor is read for the channel at `shift`, so at shift 24 the colour factors give
    // alphas: kBlendSrcColor there returns sc, which is then the source alpha. Unknown factors act
    // as one (255).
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
    // This pair is exactly what BlendOver computes, two channels per multiply, so the common case
    // skips the per-channel loop below.
    if (st.srcBlend == kBlendSrcAlpha && st.destBlend == kBlendInvSrcAlpha)
        return BlendOver(s, d);
    // Each channel is s*fs + d*fd divided by 255 with rounding, then clamped: ONE/ONE with 200 and
    // 200 gives Div255(200*255 + 200*255) = 400, written as 255.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t fs = BlendFactor(st.srcBlend, s, d, shift);
        uint32_t fd = BlendFactor(st.destBlend, s, d, shift);
        uint32_t v = Div255(((s >> shift) & 255) * fs + ((d >> shift) & 255) * fd);
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

// u and v are 16.16 texel coordinates. The linear path subtracts half a texel so that texel
// centres sit at .5: u = 3.75 (245760) becomes 3.25, so i0 = 3 and fx = 64, a quarter of the way
// toward texel 4.
uint32_t Sample(const RasterState& st, uint32_t filter, int64_t u, int64_t v)
{
    const uint32_t w = st.texWidth, h = st.texHeight;
    if (filter == kFilterLinear) {
        int64_t uu = u - 32768, vv = v - 32768;
        int64_t i0 = uu >> 16, j0 = vv >> 16;
        uint32_t fx = static_cast<uint32_t>((uu >> 8) & 255), fy = static_cast<uint32_t>((vv >> 8) & 255);
        // Both neighbours go through Address, so at an edge the second texel wraps, mirrors or
        // clamps like the first; Bilinear then blends the two rows of each column before blending
        // the columns.
        uint32_t x0 = Address(i0, w, st.addressU), x1 = Address(i0 + 1, w, st.addressU);
        uint32_t y0 = Address(j0, h, st.addressV), y1 = Address(j0 + 1, h, st.addressV);
        const uint32_t* r0 = st.texels + static_cast<size_t>(y0) * w;
        const uint32_t* r1 = st.texels + static_cast<size_t>(y1) * w;
        return Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
    }
    // The arithmetic shift floors negative coordinates (-0.25 becomes -1), and Address then maps
    // that index by the address mode.
    uint32_t x = Address(u >> 16, w, st.addressU), y = Address(v >> 16, h, st.addressV);
    return st.texels[static_cast<size_t>(y) * w + x];
}

// Every argument other than texture, factor and specular, including the current colour, reads as
// diffuse.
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

// Unknown ops ignore both arguments and pass diffuse on.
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

} // namespace

// The whole per-pixel pipeline of the general path.
void ShadePixel(const RasterState& st, int kind, uint32_t filter, const PixelValues& p, uint8_t* dst, uint16_t* z)
{
    // Diffuse and specular come from the interpolated 16.16 attributes, rounded and clamped to
    // 0..255; specular has no alpha, so adding it cannot change the alpha.
    uint32_t diffuse = PackColor(ClampChannel(p.v[kR]), ClampChannel(p.v[kG]), ClampChannel(p.v[kB]), ClampChannel(p.v[kA]));
    uint32_t specular = PackColor(ClampChannel(p.v[kSr]), ClampChannel(p.v[kSg]), ClampChannel(p.v[kSb]), 0);
    // Without a texture the texel is opaque white, so modulating with it leaves the other argument
    // unchanged.
    uint32_t texel = st.texels ? Sample(st, filter, p.v[kU], p.v[kV]) : 0xFFFFFFFFu;
    uint32_t color = StageOp(st.colorOp, StageArg(st.colorArg1, diffuse, texel, specular, st.textureFactor),
                             StageArg(st.colorArg2, diffuse, texel, specular, st.textureFactor), diffuse);
    uint32_t alpha = StageOp(st.alphaOp, StageArg(st.alphaArg1, diffuse, texel, specular, st.textureFactor),
                             StageArg(st.alphaArg2, diffuse, texel, specular, st.textureFactor), diffuse);
    // The colour stage supplies red, green and blue, and the alpha stage supplies alpha.
    uint32_t out = (color & 0x00FFFFFFu) | (alpha & 0xFF000000u);
    if (st.specular)
        out = (AddSat(out, specular) & 0x00FFFFFFu) | (out & 0xFF000000u);
    // The alpha test runs before the depth test, so a rejected pixel leaves both the colour and
    // the depth buffer untouched.
    if (st.alphaTest && !Compare(st.alphaFunc, out >> 24, st.alphaRef & 255))
        return;
    uint16_t depth = 0;
    if (z) {
        // Z is rounded from 16.16 to the nearest depth unit: 100.5 * 65536 becomes 101. It is
        // clamped into the 16-bit buffer range.
        depth = static_cast<uint16_t>(std::clamp<int64_t>((p.v[kZ] + 32768) >> 16, 0, 65535));
        // A failed depth test returns before blending, so a hidden pixel never reads or changes
        // the target.
        if (!Compare(st.zFunc, depth, *z))
            return;
    }
    if (st.blend)
        out = BlendGeneric(st, out, ReadTarget(kind, dst));
    WriteTarget(kind, dst, out);
    // Depth is stored only after the colour has been written and only when depth writes are on;
    // with no depth buffer (z null), every test is skipped.
    if (z && st.zWrite)
        *z = depth;
}

namespace {

// The modes are template arguments, so each instantiation folds its branches away. c holds the
// starting r, g, b, a in 16.16, and dc holds their per-pixel steps; only Gouraud uses dc.
template <int Kind, bool Blend, int Tex, int Col>
void Kernel(uint8_t* dst, int32_t n, const uint32_t* row0, int64_t u, int64_t du, const int64_t* c, const int64_t* dc)
{
    constexpr int bpp = Kind == kTarget565 ? 2 : 4;
    uint32_t constant = 0;
    int64_t r = c[0], g = c[1], b = c[2], a = c[3];
    // A constant colour is packed once per span rather than once per pixel.
    if (Col == kColConst)
        constant = PackColor(ClampChannel(r), ClampChannel(g), ClampChannel(b), ClampChannel(a));
    // kColWhite reads as opaque white here, so for it every pixel takes the unblended write in the
    // loop below.
    if (Kind == kTarget565 && Blend && Tex == kTexNone && Col != kColGouraud) {
        // One colour over 16-bit pixels (translucent cell quads): neighbours often hold the same
        // value, so the last pixel's blend is reused.
        const uint32_t source = Col == kColConst ? constant : 0xFFFFFFFFu;
#if defined(__SSE2__)
        // The eight-pixel routine reports how many pixels it finished, a multiple of eight; the
        // cached loop finishes the tail.
        const int32_t done = Blend565Const(dst, n, source);
        dst += static_cast<size_t>(done) * bpp;
        n -= done;
#endif
        // 0x10000 cannot equal any 16-bit load, so the first pixel always computes a blend. The
        // cache is exact because the output depends only on the stored pixel value and the fixed
        // source.
        uint32_t lastIn = 0x10000u, lastOut = 0;
        for (int32_t k = 0; k < n; ++k, dst += bpp) {
            const uint32_t v = plat::LoadLe16(dst);
            if (v != lastIn) {
                lastIn = v;
                uint8_t out[2];
                WriteTarget(Kind, out, (source >> 24) == 255 ? source : BlendOver(source, ReadTarget(Kind, dst)));
                lastOut = plat::LoadLe16(out);
            }
            plat::StoreLe16(dst, static_cast<uint16_t>(lastOut));
        }
        return;
    }
#if defined(__SSE2__)
    // Only when the routine is compiled in, u is advanced by done steps so that the scalar loop
    // resumes at the right texel.
    if (Kind == kTarget565 && !Blend && Tex == kTexPoint && Col == kColWhite) {
        // A 16-bit image drawn on a 16-bit target (the field view's terrain picture).
        const int32_t done = Copy565Point(dst, n, row0, u, du);
        dst += static_cast<size_t>(done) * bpp;
        u += du * done;
        n -= done;
    }
#endif
    // row0 is indexed directly by u >> 16 with no address mode, so the caller's row must cover
    // every texel the span reaches, plus i0 + 1 when filtering.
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
        // u advances only when a texture is read; the white and colour-only modes ignore it.
        if (Tex != kTexNone)
            u += du;
        if (Col == kColConst) {
            s = Tex == kTexNone ? constant : Modulate(s, constant);
        } else if (Col == kColGouraud) {
            // The colour is packed from the current values and then stepped, so pixel k uses c +
            // k*dc.
            uint32_t col = PackColor(ClampChannel(r), ClampChannel(g), ClampChannel(b), ClampChannel(a));
            s = Tex == kTexNone ? col : Modulate(s, col);
            r += dc[0];
            g += dc[1];
            b += dc[2];
            a += dc[3];
        }
        // An opaque source blends to itself exactly, so the target need not be read.
        if (Blend && (s >> 24) != 255)
            s = BlendOver(s, ReadTarget(Kind, dst));
        // WriteTarget truncates to 5-6-5 on 16-bit targets and forces the alpha to 255 on X8
        // targets.
        WriteTarget(Kind, dst, s);
    }
}

#if defined(__SSE2__)
// The same kernels on 16-bit lanes, two or four pixels at a time, for the 32-bit targets. Every step is the
// lane-wise twin of the scalar arithmetic above (products of 8-bit values fit 16 bits, and so do
// the rounded divisions by 255), so the pixels are identical.

// Colour lanes b, g, r, a of 16.16 fixed values, rounded and clamped to 0..255 in 16-bit lanes.
inline __m128i ColorLanes(__m128i c0, __m128i c1)
{
    // Adding half and shifting right by 16 rounds like ClampChannel. The signed pack saturates to
    // 16 bits, and min/max then clamp to 0..255, giving pixel 0's lanes from c0 and pixel 1's from
    // c1.
    const __m128i half = _mm_set1_epi32(32768);
    __m128i a = _mm_srai_epi32(_mm_add_epi32(c0, half), 16);
    __m128i b = _mm_srai_epi32(_mm_add_epi32(c1, half), 16);
    __m128i v = _mm_packs_epi32(a, b);
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// Alpha keeps the target's alpha (A8); without it the destination and the result are forced opaque
// (X8). Lanes run b, g, r, a, as the bytes of a little-endian 0xAARRGGBB pixel, so the alpha of a
// pixel is lane 3 or 7.
template <bool Alpha, bool Blend, int Tex, int Col>
void KernelSse(uint8_t* dst, int32_t n, const uint32_t* row0, int64_t u, int64_t du, const int64_t* c, const int64_t* dc)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i col16 = zero, cur = zero, step = zero, step2 = zero;
    if (Col == kColConst) {
        // The constant colour is widened to four 16-bit lanes and copied into both halves, one per
        // pixel of a pair.
        uint32_t k = PackColor(ClampChannel(c[0]), ClampChannel(c[1]), ClampChannel(c[2]), ClampChannel(c[3]));
        __m128i one = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(k)), zero);
        col16 = _mm_unpacklo_epi64(one, one);
    } else if (Col == kColGouraud) {
        // _mm_set_epi32 takes the highest lane first, so this yields b, g, r, a. The 16.16 values
        // are narrowed to 32 bits, which FitsLanes bounds to within 2^30 over the span.
        cur = _mm_set_epi32(static_cast<int>(c[3]), static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
        step = _mm_set_epi32(static_cast<int>(dc[3]), static_cast<int>(dc[0]), static_cast<int>(dc[1]), static_cast<int>(dc[2]));
        step2 = _mm_add_epi32(step, step);
    }
    const __m128i round = _mm_set1_epi16(128);
    // One filtered texel in the low four lanes from the two blended columns at i0 and i0 + 1.
    auto bilinear = [&](int64_t uu) -> __m128i {
        // The eight bytes at i0 are texels i0 and i0 + 1; low lanes weigh 256 - fx and high lanes
        // fx. At most 255*256 + 128 = 65408, so the logical shift is exact and matches Lerp8.
        int64_t t = uu - 32768;
        int64_t i0 = t >> 16;
        short fx = static_cast<short>((t >> 8) & 255);
        __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fx)), _mm_set1_epi16(fx));
        __m128i v = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + i0)), zero), wx);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), round), 8);
    };
    // Two filtered texels: the left and right texels of both in one pair of registers, one
    // weight vector for both.
    auto bilinear2 = [&](int64_t ua, int64_t ub) -> __m128i {
        const int64_t ta = ua - 32768, tb = ub - 32768;
        const __m128i x = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + (ta >> 16))), zero);
        const __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + (tb >> 16))), zero);
        // fx of pixel a sits in the low 16 bits and pixel b's in the high 16. After broadcasting,
        // shufflelo 0x00 fills lanes 0..3 with a's weight and shufflehi 0x55 fills lanes 4..7 with
        // b's.
        const int f = static_cast<int>((ta >> 8) & 255) | static_cast<int>((tb >> 8) & 255) << 16;
        __m128i fx = _mm_shuffle_epi32(_mm_cvtsi32_si128(f), 0);
        fx = _mm_shufflehi_epi16(_mm_shufflelo_epi16(fx, 0x00), 0x55);
        // The low halves of x and y are the left texels of a and b, and the high halves their
        // right texels, so pixel a ends up in lanes 0..3 and pixel b in lanes 4..7.
        const __m128i left = _mm_mullo_epi16(_mm_unpacklo_epi64(x, y), _mm_sub_epi16(_mm_set1_epi16(256), fx));
        const __m128i right = _mm_mullo_epi16(_mm_unpackhi_epi64(x, y), fx);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(left, right), round), 8);
    };
    int32_t k = 0;
    if (Tex == kTexNone && Col != kColGouraud) {
        // One colour (panel backgrounds, frames, fills): the source's lanes and its share of the
        // blend are the same for every pixel, four pixels a step.
        const __m128i s16 = Col == kColConst ? col16 : _mm_set1_epi16(255);
        // Lane 3 is the source alpha; an opaque or unblended colour is one stored value repeated,
        // so the span is a fill.
        if (!Blend || _mm_extract_epi16(s16, 3) == 255) {
            __m128i out8 = _mm_packus_epi16(s16, s16);
            if (!Alpha)
                out8 = _mm_or_si128(out8, opaque);
            for (; k + 4 <= n; k += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 4), out8);
            for (; k < n; ++k)
                plat::StoreLe32(dst + static_cast<size_t>(k) * 4, static_cast<uint32_t>(_mm_cvtsi128_si32(out8)));
            return;
        }
        // Alpha is broadcast to all four lanes of each pixel; s*a and 255 - a are fixed for the
        // span and computed once. s*a + d*(255 - a) is at most 65025, inside the unsigned 16-bit
        // range Div255x8 needs.
        const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        const __m128i sa = _mm_mullo_epi16(s16, a16), ia16 = _mm_sub_epi16(_mm_set1_epi16(255), a16);
        auto blend4 = [&](__m128i d8) {
            // X8 destinations read as opaque before blending, as ReadTarget does, so the blended
            // alpha matches the scalar kernel.
            if (!Alpha)
                d8 = _mm_or_si128(d8, opaque);
            __m128i lo = Div255x8(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpacklo_epi8(d8, zero), ia16)));
            __m128i hi = Div255x8(_mm_add_epi16(sa, _mm_mullo_epi16(_mm_unpackhi_epi8(d8, zero), ia16)));
            __m128i out8 = _mm_packus_epi16(lo, hi);
            return Alpha ? out8 : _mm_or_si128(out8, opaque);
        };
        for (; k + 4 <= n; k += 4) {
            auto* p = reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 4);
            _mm_storeu_si128(p, blend4(_mm_loadu_si128(p)));
        }
        // The tail pushes one pixel through the same lambda in the low lane, keeping the results
        // identical to the four-pixel steps.
        for (; k < n; ++k) {
            uint8_t* p = dst + static_cast<size_t>(k) * 4;
            plat::StoreLe32(p, static_cast<uint32_t>(
                                   _mm_cvtsi128_si32(blend4(_mm_cvtsi32_si128(static_cast<int>(plat::LoadLe32(p)))))));
        }
        return;
    }
    // Four colour registers each step by four pixels; when the loop ends, cur holds pixel k's
    // colour, so the pair loop below continues without a gap.
    if (Tex == kTexNone && !Blend && Col == kColGouraud) {
        // Plain gradients (window backgrounds) go four pixels a step: the same lanes, packed once.
        __m128i c1 = _mm_add_epi32(cur, step), c2 = _mm_add_epi32(c1, step), c3 = _mm_add_epi32(c2, step);
        const __m128i step4 = _mm_add_epi32(step2, step2);
        for (; k + 4 <= n; k += 4) {
            __m128i out8 = _mm_packus_epi16(ColorLanes(cur, c1), ColorLanes(c2, c3));
            if (!Alpha)
                out8 = _mm_or_si128(out8, opaque);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 4), out8);
            cur = _mm_add_epi32(cur, step4);
            c1 = _mm_add_epi32(c1, step4);
            c2 = _mm_add_epi32(c2, step4);
            c3 = _mm_add_epi32(c3, step4);
        }
    }
    for (; k < n; k += 2) {
        // An odd last pixel runs alone: its texel t1 is never read and only four bytes are loaded
        // or stored, so nothing past the span is touched.
        const bool pair = k + 1 < n;
        __m128i s16;
        if (Tex == kTexLinear) {
            s16 = pair ? bilinear2(u, u + du) : _mm_unpacklo_epi64(bilinear(u), zero);
        } else {
            uint32_t t0 = Tex == kTexNone ? 0xFFFFFFFFu : row0[u >> 16];
            uint32_t t1 = Tex == kTexNone ? 0xFFFFFFFFu : (pair ? row0[(u + du) >> 16] : 0);
            s16 = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t1), static_cast<int>(t0)), zero);
        }
        u += 2 * du;
        if (Col == kColConst) {
            // Modulation is the lane-wise form of Modulate: the 8-bit products are divided by 255
            // with rounding.
            s16 = Tex == kTexNone ? col16 : Div255x8(_mm_mullo_epi16(s16, col16));
        } else if (Col == kColGouraud) {
            __m128i next = _mm_add_epi32(cur, step);
            __m128i lanes = ColorLanes(cur, next);
            cur = _mm_add_epi32(cur, step2);
            s16 = Tex == kTexNone ? lanes : Div255x8(_mm_mullo_epi16(s16, lanes));
        }
        uint8_t* p = dst + static_cast<size_t>(k) * 4;
        __m128i out16 = s16;
        // Opaque sources blend to themselves exactly (Div255x8 of c x 255 is c).
        const bool opaqueSource = _mm_extract_epi16(s16, 3) == 255 && (!pair || _mm_extract_epi16(s16, 7) == 255);
        if (Blend && !opaqueSource) {
            __m128i d8;
            if (pair) {
                d8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            } else {
                d8 = _mm_cvtsi32_si128(static_cast<int>(plat::LoadLe32(p)));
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
        else
            plat::StoreLe32(p, static_cast<uint32_t>(_mm_cvtsi128_si32(out8)));
    }
}
// 16-bit targets: a piece of the span at a time, the lane kernel above writes the sources
// unblended into a buffer with alpha (which then holds exactly the sources), and they go to the
// pixels eight at a time. One colour blended, and point-sampled images written, keep the kernels
// made for them.
template <bool Blend, int Tex, int Col>
void Kernel565Sse(uint8_t* dst, int32_t n, const uint32_t* row0, int64_t u, int64_t du, const int64_t* c, const int64_t* dc)
{
    // These two cases have eight-pixel routines of their own inside the scalar kernel, so that
    // kernel is used as it stands.
    if constexpr ((Blend && Tex == kTexNone && Col != kColGouraud) || (!Blend && Tex == kTexPoint && Col == kColWhite)) {
        Kernel<kTarget565, Blend, Tex, Col>(dst, n, row0, u, du, c, dc);
    } else {
        // The span goes in pieces of 256 so that the source buffer is a fixed 1 KiB on the stack.
        constexpr int32_t kPiece = 256;
        alignas(16) uint32_t buffer[kPiece];
        // Each call to KernelSse starts at its c and u, so a copy of the colours and u are
        // advanced by the piece length after every piece.
        int64_t cc[4] = { c[0], c[1], c[2], c[3] };
        while (n > 0) {
            const int32_t m = std::min(n, kPiece);
            const uint32_t* source = buffer;
            // With exactly one texel per pixel and white colour, the texels are the finished
            // sources, so the buffer is skipped.
            if (Tex == kTexPoint && Col == kColWhite && du == 65536)
                source = row0 + (u >> 16); // one texel a pixel: the texels are the sources (kept spans)
            else
                KernelSse<true, false, Tex, Col>(reinterpret_cast<uint8_t*>(buffer), m, row0, u, du, cc, dc);
            // The eight-pixel writers stop at a multiple of eight; the remaining pixels are
            // blended and written one at a time as in Kernel.
            const int32_t done = Blend ? Blend565(dst, m, source) : Write565(dst, m, source);
            for (int32_t k = done; k < m; ++k) {
                uint32_t v = source[k];
                if (Blend && (v >> 24) != 255)
                    v = BlendOver(v, ReadTarget(kTarget565, dst + static_cast<size_t>(k) * 2));
                WriteTarget(kTarget565, dst + static_cast<size_t>(k) * 2, v);
            }
            dst += static_cast<size_t>(m) * 2;
            n -= m;
            u += du * m;
            if (Col == kColGouraud)
                for (int i = 0; i < 4; ++i)
                    cc[i] += dc[i] * m;
        }
    }
}
#endif

} // namespace

namespace {

// Each runtime mode maps to its instantiation; out-of-range values fall to the last case (Gouraud,
// or linear in PickTex).
template <int Kind, bool Blend, int Tex>
constexpr KernelFn PickCol(int col)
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
constexpr KernelFn PickTex(int tex, int col)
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
constexpr KernelFn PickColSse(int col)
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
template <bool Blend, int Tex>
constexpr KernelFn PickCol565(int col)
{
    switch (col) {
    case kColWhite:
        return &Kernel565Sse<Blend, Tex, kColWhite>;
    case kColConst:
        return &Kernel565Sse<Blend, Tex, kColConst>;
    default:
        return &Kernel565Sse<Blend, Tex, kColGouraud>;
    }
}
template <bool Blend>
constexpr KernelFn PickTex565(int tex, int col)
{
    switch (tex) {
    case kTexNone:
        return PickCol565<Blend, kTexNone>(col);
    case kTexPoint:
        return PickCol565<Blend, kTexPoint>(col);
    default:
        return PickCol565<Blend, kTexLinear>(col);
    }
}
template <bool Alpha, bool Blend>
constexpr KernelFn PickTexSse(int tex, int col)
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

// With SSE2, lanesOk picks the lane kernels: X8 uses Alpha false, A8 uses Alpha true, and 565 uses
// the buffered kernels. Without SSE2, both halves of the table get the scalar kernels.
constexpr KernelFn ChooseKernel(int kind, bool blend, int tex, int col, bool lanesOk)
{
#if defined(__SSE2__)
    if (lanesOk && kind == kTargetX8)
        return blend ? PickTexSse<false, true>(tex, col) : PickTexSse<false, false>(tex, col);
    if (lanesOk && kind == kTargetA8)
        return blend ? PickTexSse<true, true>(tex, col) : PickTexSse<true, false>(tex, col);
    if (lanesOk && kind == kTarget565)
        return blend ? PickTex565<true>(tex, col) : PickTex565<false>(tex, col);
#else
    (void)lanesOk;
#endif
    // Any kind other than X8 or A8 is treated as 565.
    switch (kind) {
    case kTargetX8:
        return blend ? PickTex<kTargetX8, true>(tex, col) : PickTex<kTargetX8, false>(tex, col);
    case kTargetA8:
        return blend ? PickTex<kTargetA8, true>(tex, col) : PickTex<kTargetA8, false>(tex, col);
    default:
        return blend ? PickTex<kTarget565, true>(tex, col) : PickTex<kTarget565, false>(tex, col);
    }
}

// The loops cover 2*3*2*3*3 = 108 combinations, equal to kKernelCount, and KernelIndex gives each
// a distinct slot: a 565 blended point-sampled Gouraud span with lanes lands at
// ((((1*3+2)*2+1)*3+1)*3+2) = 104.
constexpr std::array<KernelFn, kKernelCount> MakeKernelTable()
{
    std::array<KernelFn, kKernelCount> table{};
    for (int lanes = 0; lanes < 2; ++lanes)
        for (int kind = 0; kind < 3; ++kind)
            for (int blend = 0; blend < 2; ++blend)
                for (int tex = 0; tex < 3; ++tex)
                    for (int col = 0; col < 3; ++col)
                        table[KernelIndex(kind, blend != 0, tex, col, lanes != 0)] =
                            ChooseKernel(kind, blend != 0, tex, col, lanes != 0);
    return table;
}

} // namespace

// The table is built at compile time, so PickKernel is one array read with no start-up step.
constexpr std::array<KernelFn, kKernelCount> kKernels = MakeKernelTable();

} // namespace plat::gfx::raster
