// The quad path: an axis-aligned rectangle drawn span by span from one set-up.
#include "platform/gfx/RasterKernels.h"
#include "platform/gfx/RasterSetup.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::gfx {

using namespace raster;

// The set-up of triangle (0, 1, 2) when the quad's two halves interpolate alike; false otherwise.
bool Rasterizer::PrepareQuad(const RasterVertex* v, const int64_t* x, const int64_t* y, Setup& a)
{
    Setup b;
    int64_t areaA, areaB;
    if (!PrepareTriangle(v[0], v[1], v[2], a, areaA) || !PrepareTriangle(v[2], v[1], v[3], b, areaB))
        return false;
    if (a.perspective || b.perspective || a.ox != b.ox || a.oy != b.oy || a.filter != b.filter)
        return false;
    // Corner order: 0 and 1 share x, 2 and 3 share x, 0 and 2 share y, 1 and 3 share y. The swaps
    // made for the winding do not matter here: test the snapped positions of the vertices.
    if (x[0] != x[1] || x[2] != x[3] || y[0] != y[2] || y[1] != y[3])
        return false;
    for (int k = 0; k < kAttrCount; ++k)
        if (m_attrUsed[k] && (a.A[k] != b.A[k] || a.B[k] != b.B[k] || a.C[k] != b.C[k]))
            return false;
    return true;
}

bool Rasterizer::DrawQuad(const RasterVertex* v)
{
    if (!m_fastPaths || !m_state.target)
        return false;
    const RasterState& st = m_state;
    int64_t x[4], y[4];
    bool inRange = true;
    for (int i = 0; i < 4; ++i) {
        inRange = inRange && std::isfinite(v[i].x) && std::isfinite(v[i].y) && std::fabs(v[i].x) <= kMaxCoord &&
                  std::fabs(v[i].y) <= kMaxCoord;
        x[i] = inRange ? RoundHalfAway(static_cast<double>(v[i].x) * 16.0) : 0;
        y[i] = inRange ? RoundHalfAway(static_cast<double>(v[i].y) * 16.0) : 0;
    }
    Setup fresh;
    const Setup* a = &fresh;
    if (!inRange) {
        if (!PrepareQuad(v, x, y, fresh))
            return false;
    } else {
        // Moving a quad by whole pixels moves its set-up's origin and nothing else.
        const int64_t qx = FloorDiv(*std::min_element(x, x + 4), 16), qy = FloorDiv(*std::min_element(y, y + 4), 16);
        QuadSetupKey key;
        uint32_t* w = key.w;
        for (int i = 0; i < 4; ++i) {
            *w++ = static_cast<uint32_t>(x[i] - qx * 16);
            *w++ = static_cast<uint32_t>(y[i] - qy * 16);
        }
        for (int i = 0; i < 4; ++i) {
            const float f[11] = {v[i].color[0], v[i].color[1], v[i].color[2], v[i].color[3], v[i].specular[0], v[i].specular[1],
                                 v[i].specular[2], v[i].u, v[i].v, v[i].z, v[i].rhw};
            std::memcpy(w, f, sizeof f);
            w += 11;
        }
        uint32_t used = 0;
        for (int k = 0; k < kAttrCount; ++k)
            used |= m_attrUsed[k] ? 1u << k : 0u;
        const uint32_t states[7] = {st.flat ? 1u : 0u, st.cull, st.texWidth, st.texHeight, st.minFilter, st.magFilter, used};
        std::memcpy(w, states, sizeof states);
        static_assert(8 + 4 * 11 + 7 == QuadSetupKey::kWords);
        if (!m_quadSetups)
            m_quadSetups = std::make_unique<QuadSetupMemo>();
        if (const QuadSetupMemo::Entry* kept = m_quadSetups->Find(key)) {
            kept->Restore(fresh, qx, qy);
        } else {
            if (!PrepareQuad(v, x, y, fresh))
                return false;
            QuadSetupMemo::Entry& entry = m_quadSetups->Add(key);
            entry.Keep(fresh, qx, qy);
        }
    }
    int64_t left = std::max<int64_t>(CeilDiv(std::min(x[0], x[2]), 16), st.clipLeft);
    int64_t right = std::min<int64_t>(CeilDiv(std::max(x[0], x[2]), 16), st.clipRight);
    int64_t top = std::max<int64_t>(CeilDiv(std::min(y[0], y[1]), 16), st.clipTop);
    int64_t bottom = std::min<int64_t>(CeilDiv(std::max(y[0], y[1]), 16), st.clipBottom);
    const auto l = static_cast<int32_t>(left), r = static_cast<int32_t>(right);
    const auto t = static_cast<int32_t>(top), b = static_cast<int32_t>(bottom);
    if (left < right && top < bottom && !SolidQuad(*a, l, r, t, b) && !TextQuad(*a, l, r, t, b))
        for (int64_t row = top; row < bottom; ++row)
            FillSpan(*a, static_cast<int32_t>(row), static_cast<int32_t>(left), static_cast<int32_t>(right));
    if (left < right && top < bottom)
        m_quadPixels += static_cast<uint64_t>((right - left) * (bottom - top));
    return true;
}

// A quad of one colour whose texture coordinates do not move (fills and panel backgrounds read the
// atlas's white block so): every row has the same source, worked out once for all of them.
bool Rasterizer::SolidQuad(const Setup& s, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    const RasterState& st = m_state;
    if (!m_fastPaths || !m_fastState || s.perspective || !s.flatColour)
        return false;
    if (st.texels && (s.B[kU] != 0 || s.C[kU] != 0 || s.B[kV] != 0 || s.C[kV] != 0))
        return false;
    const int32_t n = right - left;
    int64_t c[4];
    const int64_t dc[4] = {0, 0, 0, 0};
    bool white = true;
    for (int k = 0; k < 4; ++k) {
        c[k] = s.A[kR + k];
        white = white && ClampChannel(c[k]) == 255;
    }
    int col = white ? kColWhite : kColConst;
    bool blend = st.blend;
    if (st.texels) {
        SpanCoords t;
        if (!TexCoords(s, left - s.ox, top - s.oy, n, t))
            return false;
        if (st.textureOpaque && ClampChannel(c[3]) == 255)
            blend = false;
        FoldTexel(UniformTexel(t), col, c, blend);
    }
    // What DrawSpan decides for an untextured span of one colour, decided once: an opaque source
    // is written without blending, and one colour always fits the lanes.
    if (blend && ClampChannel(c[3]) == 255)
        blend = false;
    const KernelFn kernel = PickKernel(m_fastFormat, blend, kTexNone, col, true);
    const size_t bpp = m_fastFormat == kTarget565 ? 2 : 4;
    uint8_t* row = st.target->Bits() + static_cast<size_t>(top) * st.target->Pitch() + static_cast<size_t>(left) * bpp;
    for (int32_t y = top; y < bottom; ++y, row += st.target->Pitch())
        kernel(row, n, nullptr, 0, 0, c, dc);
    return true;
}

} // namespace plat::gfx
