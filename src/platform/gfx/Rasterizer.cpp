// Triangle, quad and line set-up and traversal; the pixels themselves come from RasterKernels.
#include "platform/gfx/Rasterizer.h"

#include "platform/gfx/RasterKernels.h"
#include "platform/gfx/RasterSetup.h"
#include "platform/gfx/Resources.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {

using namespace raster;

namespace {


} // namespace


namespace {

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

} // namespace

Rasterizer::Rasterizer() = default;
Rasterizer::~Rasterizer() = default;

void Rasterizer::SetState(const RasterState& state)
{
    m_state = state;
    const RasterState& st = m_state;
    m_fastFormat = st.target ? TargetKind(st.target) : kTargetX8;
    bool blendOk = !st.blend || (st.srcBlend == kBlendSrcAlpha && st.destBlend == kBlendInvSrcAlpha);
    m_fastShading = st.target && !st.alphaTest && !st.specular && blendOk &&
                    IsModulateOfTextureAndDiffuse(st.colorOp, st.colorArg1, st.colorArg2) &&
                    IsModulateOfTextureAndDiffuse(st.alphaOp, st.alphaArg1, st.alphaArg2);
    m_fastState = m_fastShading && !st.depth;
    // The attributes some pixel reads: the specular colour when it is added or a stage takes it,
    // texture coordinates with a texture, depth with a depth buffer. The set-up leaves the others at 0.
    const bool specular = st.specular || st.colorArg1 == kArgSpecular || st.colorArg2 == kArgSpecular ||
                          st.alphaArg1 == kArgSpecular || st.alphaArg2 == kArgSpecular;
    static_assert(sizeof m_attrUsed == kAttrCount);
    for (int k = 0; k < kAttrCount; ++k)
        m_attrUsed[k] = k <= kA || (k <= kSb && specular) || ((k == kU || k == kV) && st.texels) || (k == kZ && st.depth);
}

// Positions snapped to 1/16 pixel, the signed doubled area, and the pixel bounds within the clip.
// False when the triangle draws nothing (off range, no area, culled).
bool Rasterizer::SnapPositions(const RasterVertex* const* v, Setup& s, int64_t& area) const
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(v[i]->x) || !std::isfinite(v[i]->y) || std::fabs(v[i]->x) > kMaxCoord ||
            std::fabs(v[i]->y) > kMaxCoord)
            return false;
        s.X[i] = RoundHalfAway(static_cast<double>(v[i]->x) * 16.0);
        s.Y[i] = RoundHalfAway(static_cast<double>(v[i]->y) * 16.0);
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
    return true;
}

bool Rasterizer::PrepareTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, Setup& s,
                                 int64_t& area)
{
    const RasterVertex* v[3] = {&a, &b, &c};
    if (!SnapPositions(v, s, area))
        return false;

    // Attribute values per vertex; flat shading takes the first vertex's colours. Without
    // perspective only the attributes some pixel reads are needed.
    s.perspective = !(a.rhw == b.rhw && b.rhw == c.rhw);
    const bool all = s.perspective;
    const bool specular = all || m_attrUsed[kSr], texture = all || m_attrUsed[kU], depth = all || m_attrUsed[kZ];
    double attr[3][kAttrCount] = {};
    const RasterVertex& first = *v[0];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex& src = m_state.flat ? first : *v[i];
        for (int k = 0; k < 4; ++k)
            attr[i][kR + k] = Sanitize(src.color[k], 255.0);
        if (specular)
            for (int k = 0; k < 3; ++k)
                attr[i][kSr + k] = Sanitize(src.specular[k], 255.0);
        if (texture) {
            attr[i][kU] = Sanitize(static_cast<double>(v[i]->u) * m_state.texWidth, kMaxSlope);
            attr[i][kV] = Sanitize(static_cast<double>(v[i]->v) * m_state.texHeight, kMaxSlope);
        }
        if (depth)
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
        if (!m_attrUsed[k]) {
            s.A[k] = s.B[k] = s.C[k] = 0;
            continue;
        }
        if (attr[0][k] == attr[1][k] && attr[1][k] == attr[2][k]) {
            // What the plane below gives for a flat attribute (no slope, the value itself), without
            // its divisions: the interface's quads are mostly of one colour.
            s.A[k] = RoundHalfAway(attr[0][k] * kFixed);
            s.B[k] = s.C[k] = 0;
            continue;
        }
        double ref, dx, dy;
        plane(attr[0][k], attr[1][k], attr[2][k], ref, dx, dy);
        s.A[k] = RoundHalfAway(ref * kFixed);
        s.B[k] = RoundHalfAway(dx * kFixed);
        s.C[k] = RoundHalfAway(dy * kFixed);
    }

    // Perspective: interpolate attribute / w and 1 / w when w differs between the vertices.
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
    s.flatColour = true;
    for (int k = kR; k <= kA; ++k)
        s.flatColour = s.flatColour && s.B[k] == 0 && s.C[k] == 0;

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

bool Rasterizer::FastSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1)
{
    const RasterState& st = m_state;
    const int64_t dx = x0 - s.ox, dy = y - s.oy;
    const int32_t n = x1 - x0;
    int64_t c[4], dc[4];
    bool constant = true, white = true;
    for (int k = 0; k < 4; ++k) {
        c[k] = s.flatColour ? s.A[kR + k] : s.A[kR + k] + s.B[kR + k] * dx + s.C[kR + k] * dy;
        dc[k] = s.B[kR + k];
        constant = constant && dc[k] == 0;
        white = white && ClampChannel(c[k]) == 255;
    }
    int col = constant ? (white ? kColWhite : kColConst) : kColGouraud;
    int tex = kTexNone;
    const uint32_t* row0 = nullptr;
    int64_t u = 0, du = 0;
    bool blend = st.blend;
    const size_t bpp = m_fastFormat == kTarget565 ? 2 : 4;
    uint8_t* dst = st.target->Bits() + static_cast<size_t>(y) * st.target->Pitch() + static_cast<size_t>(x0) * bpp;
    // Opaque texels times an opaque colour make an opaque source, which blends to itself: the span
    // goes straight to the kernel that writes (an off-screen image composited, a field image).
    if (blend && st.texels && st.textureOpaque && dc[3] == 0 && ClampChannel(c[3]) == 255)
        blend = false;
    if (st.texels) {
        SpanCoords t;
        if (!TexCoords(s, dx, dy, n, t))
            return false;
        du = t.du;
        if (du == 0) {
            // One texel for every pixel: folded into the colour unless a gradient needs it per pixel.
            const uint32_t texel = UniformTexel(t);
            if (col != kColGouraud || texel == 0xFFFFFFFFu)
                FoldTexel(texel, col, c, blend);
            else
                Gather(t, tex, row0, u);
            return DrawSpan(dst, n, tex, row0, u, du, col, c, dc, blend);
        }
        // Text: blended, one colour, the same rows of the same glyphs again and again; and so is
        // a picture stretched over a panel, frame after frame.
        if (blend && col != kColGouraud && du > 0 && n <= kLongSpanWidth && st.textureId != 0) {
            TextSpan(t, dst, n, col, c);
            return true;
        }
        Gather(t, tex, row0, u);
    }
    return DrawSpan(dst, n, tex, row0, u, du, col, c, dc, blend);
}

// The kernel part of a span once its texels and colours are known.
bool Rasterizer::DrawSpan(uint8_t* dst, int32_t n, int tex, const uint32_t* row0, int64_t u, int64_t du, int col,
                          const int64_t* c, const int64_t* dc, bool blend)
{
    const size_t bpp = m_fastFormat == kTarget565 ? 2 : 4;
    // An untextured source whose alpha is 255 all along the span blends to itself (window frames
    // and title gradients are opaque): write it without reading the target.
    if (blend && tex == kTexNone && dc[3] == 0 && ClampChannel(c[3]) == 255)
        blend = false;
    int32_t count = n;
    if (blend && tex != kTexNone && col != kColGouraud && du >= 0) {
        int32_t first = 0, last = n;
        ClearEnds(tex, row0, u, du, n, first, last);
        if (last - first < n)
            MarkOpaque(dst, n);
        dst += static_cast<size_t>(first) * bpp;
        u += du * first;
        count = last - first;
    }
    if (count == 0)
        return true;
    bool lanesOk = true;
#if defined(__SSE2__)
    lanesOk = col != kColGouraud || FitsLanes(c, dc, count);
#endif
    PickKernel(m_fastFormat, blend, tex, col, lanesOk)(dst, count, row0, u, du, c, dc);
    return true;
}

void Rasterizer::FillSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1)
{
    if (m_fastPaths && m_fastState && !s.perspective && FastSpan(s, y, x0, x1))
        return;
    if (m_fastPaths && m_fastShading && m_state.depth && !s.perspective && s.B[kZ] == 0) {
        DepthSpans(s, y, x0, x1);
        return;
    }
    GenericSpan(s, y, x0, x1);
}

// A span at one depth (a screen-space quad over a depth buffer, as the main menu draws): the runs
// of pixels that pass the depth test go to the specialised kernels, and their depth is written as
// the general path writes it for every pixel that passes.
void Rasterizer::DepthSpans(const Setup& s, int32_t y, int32_t x0, int32_t x1)
{
    const RasterState& st = m_state;
    const int64_t z = s.A[kZ] + s.B[kZ] * (x0 - s.ox) + s.C[kZ] * (y - s.oy);
    const auto depth = static_cast<uint16_t>(std::clamp<int64_t>((z + 32768) >> 16, 0, 65535));
    uint16_t* row = reinterpret_cast<uint16_t*>(st.depth->Bits() + static_cast<size_t>(y) * st.depth->Pitch());
    for (int32_t x = x0; x < x1;) {
        if (!Compare(st.zFunc, depth, row[x])) {
            ++x;
            continue;
        }
        int32_t end = x + 1;
        while (end < x1 && Compare(st.zFunc, depth, row[end]))
            ++end;
        if (!FastSpan(s, y, x, end)) {
            GenericSpan(s, y, x, end); // tests and writes the depth itself
        } else if (st.zWrite) {
            std::fill(row + x, row + end, depth);
        }
        x = end;
    }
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
