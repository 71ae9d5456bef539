// Texels of a span: its texture coordinates, the texel columns gathered under the addressing
// modes, the clear ends of glyph rows, kept filtered texels and the one texel of fills.
#include "platform/gfx/RasterKernels.h"
#include "platform/gfx/RasterSetup.h"
#include "platform/gfx/Rasterizer.h"

#include <algorithm>

namespace plat::gfx {

using namespace raster;

// The texture coordinates of a span: u at its first pixel and its step, v, the filter, and the
// texel columns it reads. False when v changes along it or it is too strongly minified to gather.
bool Rasterizer::TexCoords(const Setup& s, int64_t dx, int64_t dy, int32_t n, SpanCoords& t) const
{
    if (s.B[kV] != 0)
        return false;
    t.u = s.A[kU] + s.B[kU] * dx + s.C[kU] * dy;
    t.du = s.B[kU];
    t.v = s.A[kV] + s.B[kV] * dx + s.C[kV] * dy;
    const int64_t uLast = t.u + t.du * (n - 1);
    t.linear = s.filter == kFilterLinear;
    if (t.linear && (t.du & 0xFFFF) == 0 && ((t.u - 32768) & 0xFFFF) == 0 && ((t.v - 32768) & 0xFFFF) == 0)
        t.linear = false; // every weight is whole: the same texels as point sampling
    const int64_t shift = t.linear ? 32768 : 0;
    t.first = (std::min(t.u, uLast) - shift) >> 16;
    t.last = ((std::max(t.u, uLast) - shift) >> 16) + (t.linear ? 1 : 0);
    return t.last - t.first <= 2 * static_cast<int64_t>(n) + 64; // beyond: not worth gathering
}

// Texel columns first..last under the addressing mode along u, as runs of neighbouring texels:
// fn(i, x, len) for columns i..i + len - 1, which are texels x..x + len - 1 (wrapped pictures
// repeat, clamped ones hold their edges).
template <typename Fn>
void Rasterizer::ForEachRun(int64_t first, int64_t last, Fn fn) const
{
    const RasterState& st = m_state;
    const int64_t w = st.texWidth;
    for (int64_t i = first; i <= last;) {
        const uint32_t x = Address(i, st.texWidth, st.addressU);
        int64_t len = 1;
        if (st.addressU == kAddressClamp ? (i >= 0 && i < w) : st.addressU != kAddressMirror)
            len = std::min(last - i + 1, w - x);
        fn(i, x, len);
        i += len;
    }
}

// Along a row v does not change; u may, and the texels of the span are gathered (with the
// addressing mode applied) into one row the kernels read without further checks.
void Rasterizer::Gather(const SpanCoords& t, int& tex, const uint32_t*& row0, int64_t& u)
{
    const RasterState& st = m_state;
    const int64_t w = st.texWidth, first = t.first, last = t.last;
    u = t.u;
    if (!t.linear) {
        const uint32_t* row = st.texels + static_cast<size_t>(Address(t.v >> 16, st.texHeight, st.addressV)) * w;
        if (first >= 0 && last < w) {
            row0 = row;
        } else {
            m_columns.resize(static_cast<size_t>(last - first + 1));
            uint32_t* col = m_columns.data();
            ForEachRun(first, last, [&](int64_t i, uint32_t x, int64_t len) {
                std::copy_n(row + x, len, col + (i - first));
            });
            row0 = col;
            u -= first << 16;
        }
        tex = kTexPoint;
        return;
    }
    const int64_t vv = t.v - 32768, j = vv >> 16;
    const uint32_t fy = static_cast<uint32_t>((vv >> 8) & 255);
    const uint32_t* r0 = st.texels + static_cast<size_t>(Address(j, st.texHeight, st.addressV)) * w;
    const uint32_t* r1 = st.texels + static_cast<size_t>(Address(j + 1, st.texHeight, st.addressV)) * w;
    if (fy == 0 && first >= 0 && last < w) {
        // The top row's weight is whole: the columns are its texels as they are.
        row0 = r0 + first;
        u -= first << 16;
        tex = kTexLinear;
        return;
    }
    m_columns.resize(static_cast<size_t>(last - first + 1));
    uint32_t* col = m_columns.data();
    if (first >= 0 && last < w)
        BlendColumns(r0 + first, r1 + first, fy, col, last - first + 1);
    else
        ForEachRun(first, last, [&](int64_t i, uint32_t x, int64_t len) {
            BlendColumns(r0 + x, r1 + x, fy, col + (i - first), len);
        });
    row0 = col;
    u -= first << 16; // texel column i is entry i - first
    tex = kTexLinear;
}

// Glyphs are mostly clear texels: a pixel whose texels all have alpha 0 blends to the target as it
// was (modulating keeps the alpha 0), so the clear pixels at both ends of a span are left out of
// the kernel. Narrows [first, last) to the pixels from the first to the last one that is not clear.
void Rasterizer::ClearEnds(int tex, const uint32_t* row0, int64_t u, int64_t du, int32_t n, int32_t& first,
                           int32_t& last)
{
    auto clear = [&](int32_t k) {
        const int64_t at = u + du * k;
        if (tex == kTexPoint)
            return (row0[at >> 16] >> 24) == 0;
        const int64_t i0 = (at - 32768) >> 16;
        return ((row0[i0] | row0[i0 + 1]) >> 24) == 0;
    };
    first = 0;
    last = n;
    while (first < n && clear(first))
        ++first;
    while (last > first && clear(last - 1))
        --last;
}

// The pixels a kernel leaves out still get the opaque byte it would write into an X8R8G8B8 target.
// The whole span gets it, four pixels a step: the kernel reads its target as opaque anyway.
void Rasterizer::MarkOpaque(uint8_t* dst, int32_t n) const
{
    if (m_fastFormat != kTargetX8)
        return;
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; k + 4 <= n; k += 4) {
        auto* p = reinterpret_cast<__m128i*>(dst + static_cast<size_t>(k) * 4);
        _mm_storeu_si128(p, _mm_or_si128(_mm_loadu_si128(p), opaque));
    }
#endif
    for (; k < n; ++k)
        dst[static_cast<size_t>(k) * 4 + 3] = 0xFF;
}

// What the kernels would read for each pixel left after trimming, filtered already: texels
// [0, count) are the pixels from `first` on.
void Rasterizer::FillSpanTexels(uint32_t* texels, int32_t& first, int32_t& count, int tex, const uint32_t* row0,
                                int64_t u, int64_t du, int32_t n)
{
    int32_t last = n;
    ClearEnds(tex, row0, u, du, n, first, last);
    count = last - first;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The kernel that writes white-modulated texels unblended into a target with alpha writes
    // exactly the filtered texels.
    const int64_t none[4] = {0, 0, 0, 0};
    if (count > 0)
        PickKernel(kTargetA8, false, tex, kColWhite, true)(reinterpret_cast<uint8_t*>(texels), count, row0,
                                                           u + du * first, du, none, none);
#else
    for (int32_t k = first; k < last; ++k) {
        const int64_t at = u + du * k;
        if (tex == kTexPoint) {
            texels[k - first] = row0[at >> 16];
        } else {
            const int64_t t = at - 32768;
            texels[k - first] = Lerp8(row0[t >> 16], row0[(t >> 16) + 1], static_cast<uint32_t>((t >> 8) & 255));
        }
    }
#endif
}

// A kept span: its filtered texels go through the point kernel, one texel a pixel.
void Rasterizer::DrawSpanTexels(const uint32_t* texels, int32_t first, int32_t count, uint8_t* dst, int32_t n, int col,
                                const int64_t* c, const int64_t* dc) const
{
    if (count < n)
        MarkOpaque(dst, n);
    if (count == 0)
        return;
    const size_t bpp = m_fastFormat == kTarget565 ? 2 : 4;
    PickKernel(m_fastFormat, true, kTexPoint, col, true)(dst + static_cast<size_t>(first) * bpp, count, texels, 0, 65536,
                                                         c, dc);
}

// Every pixel of a span along which u does not move samples the same texel (solid fills and
// gradients read the atlas's white block so, row after row): the last such texel is kept.
uint32_t Rasterizer::UniformTexel(const SpanCoords& t)
{
    const RasterState& st = m_state;
    const uint32_t mode = (t.linear ? 1u : 0u) | (st.addressU & 0xFFu) << 1 | (st.addressV & 0xFFu) << 9;
    UniformMemo& m = m_uniform;
    if (m.valid && st.textureId != 0 && m.textureId == st.textureId && m.textureVersion == st.textureVersion && m.u == t.u && m.v == t.v &&
        m.mode == mode)
        return m.texel;
    int tex = kTexNone;
    const uint32_t* row0 = nullptr;
    int64_t u = 0;
    Gather(t, tex, row0, u);
    uint32_t texel;
    if (tex == kTexPoint) {
        texel = row0[u >> 16];
    } else {
        const int64_t at = u - 32768;
        texel = Lerp8(row0[at >> 16], row0[(at >> 16) + 1], static_cast<uint32_t>((at >> 8) & 255));
    }
    m = {true, st.textureId, st.textureVersion, t.u, t.v, mode, texel};
    return texel;
}

// The texel folds into the colour, so the span needs no texture: a white texel leaves the colour as
// it is, and a constant colour takes the texel's product. An opaque constant source blends to
// itself and is written without blending.
void Rasterizer::FoldTexel(uint32_t texel, int& col, int64_t* c, bool& blend)
{
    if (col == kColGouraud)
        return; // only a white texel comes here
    uint32_t source = texel;
    if (col == kColConst)
        source = Modulate(texel, PackColor(ClampChannel(c[0]), ClampChannel(c[1]), ClampChannel(c[2]), ClampChannel(c[3])));
    const uint32_t channels[4] = {(source >> 16) & 255, (source >> 8) & 255, source & 255, source >> 24};
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<int64_t>(channels[k]) << 16;
    col = source == 0xFFFFFFFFu ? kColWhite : kColConst;
    if (source >> 24 == 255)
        blend = false;
}

} // namespace plat::gfx
