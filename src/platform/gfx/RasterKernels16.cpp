// The 16-bit target kernels' SSE2 part, eight pixels a step. The lanes do what ReadTarget,
// BlendOver and WriteTarget do to one pixel: widen each channel by replicating its high bits, blend
// with rounding, keep the top bits.
#include "platform/gfx/RasterKernels.h"

#if defined(__SSE2__)

namespace plat::gfx::raster {

namespace {

// Packs eight 0..255 channel triples into 5-6-5 pixels: r's top five bits go to bits 11-15 by
// shifting left eight and masking, g's top six bits go to bits 5-10, and b's top five bits go to
// bits 0-4.
inline __m128i Pack565(__m128i r, __m128i g, __m128i b)
{
    const __m128i r5 = _mm_and_si128(_mm_slli_epi16(r, 8), _mm_set1_epi16(static_cast<short>(0xF800)));
    const __m128i g6 = _mm_slli_epi16(_mm_srli_epi16(g, 2), 5);
    return _mm_or_si128(_mm_or_si128(r5, g6), _mm_srli_epi16(b, 3));
}

// Four 0xAARRGGBB texels to 16-bit pixels in 32-bit lanes, ready for a pack that keeps every bit.
inline __m128i ArgbTo565x4(__m128i x)
{
    // Each field is cut straight from its source byte: red bits 19-23 move to 11-15, green bits
    // 10-15 move to 5-10, and blue bits 3-7 move to 0-4.
    const __m128i r = _mm_and_si128(_mm_srli_epi32(x, 8), _mm_set1_epi32(0xF800));
    const __m128i g = _mm_and_si128(_mm_srli_epi32(x, 5), _mm_set1_epi32(0x07E0));
    const __m128i b = _mm_and_si128(_mm_srli_epi32(x, 3), _mm_set1_epi32(0x001F));
    const __m128i v = _mm_or_si128(_mm_or_si128(r, g), b);
    // Sign-extend the low halves so that the saturating pack keeps every bit.
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

} // namespace

int32_t Blend565Const(uint8_t* dst, int32_t n, uint32_t source)
{
    const uint32_t a = source >> 24;
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
    // The source is multiplied by its alpha once for all pixels. Red 200 at alpha 128 gives 25600,
    // and adding d*127 for a destination channel d stays at most 255*255 = 65025, so the sum fits
    // an unsigned 16-bit lane.
    const __m128i sr = _mm_set1_epi16(static_cast<short>(((source >> 16) & 255) * a));
    const __m128i sg = _mm_set1_epi16(static_cast<short>(((source >> 8) & 255) * a));
    const __m128i sb = _mm_set1_epi16(static_cast<short>((source & 255) * a));
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    // k counts finished pixels. Only whole groups of eight are processed and that count is
    // returned, so n = 13 returns 8 and leaves pixels 8..12 untouched here.
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        // Pixels are two bytes each, so eight of them fill one unaligned 16-byte load and store.
        auto* p = reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 2);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i r5 = _mm_srli_epi16(v, 11), g6 = _mm_and_si128(_mm_srli_epi16(v, 5), m6), b5 = _mm_and_si128(v, m5);
        // Widens 5 and 6 bits to 8 by repeating the high bits below them: r5 = 31 gives 248 | 7 =
        // 255, r5 = 16 gives 128 | 4 = 132, and g6 = 63 gives 252 | 3 = 255.
        const __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
        const __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        _mm_storeu_si128(p, Pack565(Div255x8(_mm_add_epi16(sr, _mm_mullo_epi16(r, ia))),
                                    Div255x8(_mm_add_epi16(sg, _mm_mullo_epi16(g, ia))),
                                    Div255x8(_mm_add_epi16(sb, _mm_mullo_epi16(b, ia)))));
    }
    return k;
}

// u is 16.16 fixed point: each pixel reads row0[u >> 16] and then steps by du, so u = 0x18000 with
// du = 0x8000 reads texels 1, 2, 2, 3. u is a copy, so the caller's position does not move.
int32_t Copy565Point(uint8_t* dst, int32_t n, const uint32_t* row0, int64_t u, int64_t du)
{
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint32_t t[8];
        for (int i = 0; i < 8; ++i, u += du)
            t[i] = row0[u >> 16];
        // The eight gathered texels take the same 5-6-5 conversion and exact pack as Write565's
        // direct loads.
        const __m128i lo = ArgbTo565x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
        const __m128i hi = ArgbTo565x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 2), _mm_packs_epi32(lo, hi));
    }
    return k;
}

int32_t Write565(uint8_t* dst, int32_t n, const uint32_t* source)
{
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i lo = ArgbTo565x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k)));
        const __m128i hi = ArgbTo565x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 2), _mm_packs_epi32(lo, hi));
    }
    return k;
}

int32_t Blend565(uint8_t* dst, int32_t n, const uint32_t* source)
{
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63), byte = _mm_set1_epi32(255);
    const __m128i full = _mm_set1_epi16(255);
    // One channel of eight sources (at bit `shift`) in 16-bit lanes.
    auto channel = [&](__m128i lo, __m128i hi, int shift) {
        // Masking each channel to 0..255 before the signed saturating pack keeps every value
        // exact.
        return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), byte), _mm_and_si128(_mm_srli_epi32(hi, shift), byte));
    };
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k + 4));
        auto* p = reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 2);
        const __m128i a = channel(lo, hi, 24);
        // Each 16-bit lane equal to 255 sets two mask bits, so 0xFFFF means all eight sources are
        // opaque. A group with mixed alphas goes on to the full blend.
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi16(a, full));
        if (opaque == 0xFFFF) {
            // Opaque sources blend to themselves.
            _mm_storeu_si128(p, _mm_packs_epi32(ArgbTo565x4(lo), ArgbTo565x4(hi)));
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, _mm_setzero_si128())) == 0xFFFF)
            continue; // clear sources leave the pixels as they were
        // This is the same blend as Blend565Const, done per lane: each source channel times its
        // own alpha, plus the destination times 255 minus that alpha, which is at most 65025.
        const __m128i ia = _mm_sub_epi16(full, a);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i r5 = _mm_srli_epi16(v, 11), g6 = _mm_and_si128(_mm_srli_epi16(v, 5), m6), b5 = _mm_and_si128(v, m5);
        const __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
        const __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        const __m128i sr = _mm_mullo_epi16(channel(lo, hi, 16), a);
        const __m128i sg = _mm_mullo_epi16(channel(lo, hi, 8), a);
        const __m128i sb = _mm_mullo_epi16(channel(lo, hi, 0), a);
        _mm_storeu_si128(p, Pack565(Div255x8(_mm_add_epi16(sr, _mm_mullo_epi16(r, ia))),
                                    Div255x8(_mm_add_epi16(sg, _mm_mullo_epi16(g, ia))),
                                    Div255x8(_mm_add_epi16(sb, _mm_mullo_epi16(b, ia)))));
    }
    return k;
}

} // namespace plat::gfx::raster

#endif
