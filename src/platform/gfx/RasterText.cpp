// Text and pictures: blended spans of one colour drawn from kept filtered texels.
#include "platform/gfx/RasterKernels.h"
#include "platform/gfx/RasterSetup.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/Resources.h"

namespace plat::gfx {

using namespace raster;

// A blended span of one colour, drawn from its kept filtered texels (kept first when new).
void Rasterizer::TextSpan(const SpanCoords& t, uint8_t* dst, int32_t n, int col, const int64_t* c)
{
    const RasterState& st = m_state;
    const int64_t dc[4] = {0, 0, 0, 0};
    if (st.textureRewritten) {
        // Nothing to look up or keep: the kernel filters the gathered texels as it draws.
        int tex = kTexNone;
        const uint32_t* row0 = nullptr;
        int64_t u = 0;
        Gather(t, tex, row0, u);
        DrawSpan(dst, n, tex, row0, u, t.du, col, c, dc, true);
        return;
    }
    const uint32_t mode = (t.linear ? 1u : 0u) | (st.addressU & 0xFFu) << 1 | (st.addressV & 0xFFu) << 9;
    const SpanKey key{st.textureId, static_cast<uint32_t>(n), st.textureVersion, t.u, t.du, t.v, mode};
    int tex = kTexNone;
    const uint32_t* row0 = nullptr;
    int64_t u = 0;
    if (n <= SpanTexels::kWidth) {
        if (const SpanTexels* hit = m_spanCache.Find(key)) {
            DrawSpanTexels(hit->texels, hit->first, hit->count, dst, n, col, c, dc);
            return;
        }
    } else if (const LongSpanCache::Span* hit = m_longSpans.Find(key)) {
        DrawSpanTexels(hit->texels.data(), hit->first, hit->count, dst, n, col, c, dc);
        return;
    } else if (!m_longSpans.SeenBefore(key)) {
        Gather(t, tex, row0, u);
        DrawSpan(dst, n, tex, row0, u, t.du, col, c, dc, true);
        return;
    }
    Gather(t, tex, row0, u);
    int32_t first = 0, count = 0;
    uint32_t* texels;
    if (n <= SpanTexels::kWidth) {
        SpanTexels& entry = m_spanCache.Add(key);
        texels = entry.texels;
        FillSpanTexels(texels, first, count, tex, row0, u, t.du, n);
        entry.first = first;
        entry.count = count;
    } else {
        LongSpanCache::Span& entry = m_longSpans.Add(key, n);
        texels = entry.texels.data();
        FillSpanTexels(texels, first, count, tex, row0, u, t.du, n);
        entry.first = first;
        entry.count = count;
    }
    DrawSpanTexels(texels, first, count, dst, n, col, c, dc);
}

// Glyph quads: every row is a text span of the same colour and the same u, so the colour and the
// span's place are worked out once; a row the fast path cannot take goes the usual way.
bool Rasterizer::TextQuad(const Setup& s, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    const RasterState& st = m_state;
    const int32_t n = right - left;
    if (!m_fastPaths || !m_fastState || s.perspective || !st.texels || !st.blend || !s.flatColour || s.B[kU] <= 0 ||
        s.C[kU] != 0 || n > SpanTexels::kWidth || st.textureId == 0)
        return false;
    int64_t c[4];
    bool white = true;
    for (int k = 0; k < 4; ++k) {
        c[k] = s.A[kR + k];
        white = white && ClampChannel(c[k]) == 255;
    }
    const int col = white ? kColWhite : kColConst;
    const size_t bpp = m_fastFormat == kTarget565 ? 2 : 4;
    const int64_t dx = left - s.ox;
    auto rowAt = [&](int32_t y) {
        return st.target->Bits() + static_cast<size_t>(y) * st.target->Pitch() + static_cast<size_t>(left) * bpp;
    };
    // u does not change down the quad and v moves by the same step every row, so these decide
    // the texels of every row.
    const int32_t rows = bottom - top;
    const uint32_t mode =
        (s.filter == kFilterLinear ? 1u : 0u) | (st.addressU & 0xFFu) << 1 | (st.addressV & 0xFFu) << 9;
    const QuadKey key{st.textureId,
                      static_cast<uint32_t>(n),
                      static_cast<uint32_t>(rows),
                      st.textureVersion,
                      s.A[kU] + s.B[kU] * dx,
                      s.B[kU],
                      s.A[kV] + s.C[kV] * (top - s.oy),
                      s.C[kV],
                      mode};
    const int64_t dc[4] = {0, 0, 0, 0};
    const QuadTexelCache::Quad* kept = m_quadTexels.Find(key);
    if (!kept && s.B[kV] == 0 && static_cast<size_t>(n) * rows <= kMaxQuadTexels) {
        SpanCoords t[kMaxQuadRows];
        bool all = rows <= kMaxQuadRows;
        for (int32_t i = 0; all && i < rows; ++i)
            all = TexCoords(s, dx, top + i - s.oy, n, t[i]);
        if (all) {
            QuadTexelCache::Quad& entry = m_quadTexels.Add(key);
            for (int32_t i = 0; i < rows; ++i) {
                int tex = kTexNone;
                const uint32_t* row0 = nullptr;
                int64_t u = 0;
                Gather(t[i], tex, row0, u);
                FillSpanTexels(entry.texels.data() + static_cast<size_t>(i) * n, entry.rows[i].first,
                               entry.rows[i].count, tex, row0, u, t[i].du, n);
            }
            kept = &entry;
        }
    }
    if (kept) {
        for (int32_t i = 0; i < rows; ++i)
            DrawSpanTexels(kept->texels.data() + static_cast<size_t>(i) * n, kept->rows[i].first, kept->rows[i].count,
                           rowAt(top + i), n, col, c, dc);
        return true;
    }
    for (int32_t y = top; y < bottom; ++y) {
        SpanCoords t;
        if (TexCoords(s, dx, y - s.oy, n, t))
            TextSpan(t, rowAt(y), n, col, c);
        else
            GenericSpan(s, y, left, right);
    }
    return true;
}

} // namespace plat::gfx
