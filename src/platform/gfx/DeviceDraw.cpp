// The draw calls of the device: vertex fetch, transformation, clipping and primitive assembly.
#include "platform/ByteOrder.h"
#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Rasterizer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace plat::gfx {

namespace {

struct FvfLayout {
    uint32_t stride = 0;
    bool screen = false;
    int32_t diffuse = -1, specular = -1, tex = -1;
};

// Offsets accumulate in the fixed order position, normal, point size, diffuse, specular, texture
// coordinates. Normal and point size only take room and are never read. For an XYZ vertex with
// diffuse and one texture set, diffuse sits at 12, the coordinates at 16, and the stride is 24.
FvfLayout Layout(uint32_t fvf)
{
    FvfLayout l;
    // Any position type other than XYZ and XYZRHW gives the empty layout, whose zero stride Draw
    // refuses; an attribute offset of -1 means the vertex lacks that attribute.
    uint32_t pos = fvf & kFvfPositionMask;
    if (pos == kFvfXyz)
        l.stride = 12;
    else if (pos == kFvfXyzRhw) {
        l.stride = 16;
        l.screen = true;
    } else
        return FvfLayout{};
    if (fvf & kFvfNormal)
        l.stride += 12;
    if (fvf & kFvfPSize)
        l.stride += 4;
    if (fvf & kFvfDiffuse) {
        l.diffuse = static_cast<int32_t>(l.stride);
        l.stride += 4;
    }
    if (fvf & kFvfSpecular) {
        l.specular = static_cast<int32_t>(l.stride);
        l.stride += 4;
    }
    uint32_t texCount = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    // More than eight coordinate sets is refused rather than clamped. Each set is two floats,
    // eight bytes.
    if (texCount > 8)
        return FvfLayout{};
    if (texCount > 0)
        l.tex = static_cast<int32_t>(l.stride);
    l.stride += texCount * 8;
    return l;
}

// Vertex words are read little-endian through LoadLe32, and floats are the same bits
// reinterpreted.
float LoadF(const uint8_t* p) { return std::bit_cast<float>(plat::LoadLe32(p)); }
uint32_t LoadU(const uint8_t* p) { return plat::LoadLe32(p); }

// Missing attributes take fixed values: diffuse is opaque white (all bits set), specular is zero,
// texture coordinates are zero and rhw is 1. Only the first coordinate set is read.
RecordedVertex Decode(const FvfLayout& l, const uint8_t* p)
{
    RecordedVertex v{};
    v.x = LoadF(p);
    v.y = LoadF(p + 4);
    v.z = LoadF(p + 8);
    v.rhw = l.screen ? LoadF(p + 12) : 1.0f;
    v.diffuse = l.diffuse >= 0 ? LoadU(p + l.diffuse) : 0xFFFFFFFFu;
    v.specular = l.specular >= 0 ? LoadU(p + l.specular) : 0;
    if (l.tex >= 0) {
        v.u = LoadF(p + l.tex);
        v.v = LoadF(p + l.tex + 4);
    }
    return v;
}

// Returns the vertices a draw of `count` primitives spans, or zero for an unknown type, which Draw
// rejects. Three strip triangles need 5 vertices; three list triangles need 9.
uint32_t VerticesFor(PrimitiveType type, uint32_t count)
{
    switch (type) {
    case PrimitiveType::PointList:
        return count;
    case PrimitiveType::LineList:
        return count * 2;
    case PrimitiveType::LineStrip:
        return count + 1;
    case PrimitiveType::TriangleList:
        return count * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return count + 2;
    default:
        return 0;
    }
}

// A vertex in clip space with its attributes, for clipping transformed geometry.
struct ClipVertex {
    double x, y, z, w;
    RasterVertex attr;
};

// Interpolates position, colour, specular and texture coordinates at t between a (t = 0) and b (t
// = 1). The attribute copy of x, y, z and rhw is left for ToScreen to overwrite.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t)
{
    ClipVertex o;
    o.x = a.x + (b.x - a.x) * t;
    o.y = a.y + (b.y - a.y) * t;
    o.z = a.z + (b.z - a.z) * t;
    o.w = a.w + (b.w - a.w) * t;
    auto f = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    for (int k = 0; k < 4; ++k)
        o.attr.color[k] = f(a.attr.color[k], b.attr.color[k]);
    for (int k = 0; k < 3; ++k)
        o.attr.specular[k] = f(a.attr.specular[k], b.attr.specular[k]);
    o.attr.u = f(a.attr.u, b.attr.u);
    o.attr.v = f(a.attr.v, b.attr.v);
    return o;
}

// Clip planes as distances: near (z >= 0), far (z <= w), a wide guard band in x and y, w > 0.
constexpr int kPlaneCount = 6;
// The guard band admits x/w and y/w up to 64 in magnitude, so geometry is only cut at the sides
// when it reaches far beyond the viewport. The rest is left to the clip rectangle the rasteriser
// receives.
constexpr double kGuard = 64.0;
// Returns the signed distance of v from plane 0 to 5; non-negative means inside. A vertex with z =
// 2 and w = 1 is 2 inside the near plane and -1 outside the far one.
double PlaneDistance(int plane, const ClipVertex& v)
{
    switch (plane) {
    case 0:
        return v.z;
    case 1:
        return v.w - v.z;
    case 2:
        return v.x + kGuard * v.w;
    case 3:
        return kGuard * v.w - v.x;
    case 4:
        return v.y + kGuard * v.w;
    default:
        return kGuard * v.w - v.y;
    }
}

// The w test keeps ToScreen from dividing by zero or a negative w. The negated comparisons also
// count any NaN coordinate as outside.
bool Inside(const ClipVertex& v)
{
    if (!(v.w > 1e-9))
        return false;
    for (int p = 0; p < kPlaneCount; ++p)
        if (!(PlaneDistance(p, v) >= 0))
            return false;
    return true;
}

} // namespace

uint32_t FvfStride(uint32_t fvf) { return Layout(fvf).stride; }

namespace {

// Draw-time helper that turns fetched vertices into rasteriser input.
struct Pipeline {
    FvfLayout layout;
    // Holds world times view times projection, which Draw sets only for untransformed vertices.
    Mat4 wvp;
    Viewport vp;
    Rasterizer* raster;

    // Unpacks the ARGB words into 0 to 255 floats per channel, with alpha in color[3]. For
    // example, 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128. Specular keeps only its
    // colour channels.
    RasterVertex Attributes(const RecordedVertex& v) const
    {
        RasterVertex r{};
        r.x = v.x;
        r.y = v.y;
        r.z = v.z;
        r.rhw = v.rhw;
        r.color[0] = static_cast<float>((v.diffuse >> 16) & 255);
        r.color[1] = static_cast<float>((v.diffuse >> 8) & 255);
        r.color[2] = static_cast<float>(v.diffuse & 255);
        r.color[3] = static_cast<float>(v.diffuse >> 24);
        r.specular[0] = static_cast<float>((v.specular >> 16) & 255);
        r.specular[1] = static_cast<float>((v.specular >> 8) & 255);
        r.specular[2] = static_cast<float>(v.specular & 255);
        r.u = v.u;
        r.v = v.v;
        return r;
    }

    // Multiplies a row vector by the matrix with an implied w of 1, so the translation comes from
    // row m[3].
    ClipVertex ToClip(const RecordedVertex& v) const
    {
        ClipVertex c;
        const auto& m = wvp.m;
        double x = v.x, y = v.y, z = v.z;
        c.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        c.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        c.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
        c.w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        c.attr = Attributes(v);
        return c;
    }

    // Does the perspective divide, then the viewport mapping. NDC x from -1 to 1 spans vp.x to
    // vp.x + width; y is flipped so +1 is the top; z/w from 0 to 1 maps to minZ through maxZ. With
    // a 640-wide viewport at 0, x/w = 0 lands at 320.
    RasterVertex ToScreen(const ClipVertex& c) const
    {
        RasterVertex r = c.attr;
        double iw = 1.0 / c.w;
        r.x = static_cast<float>(vp.x + (c.x * iw + 1.0) * vp.width * 0.5);
        r.y = static_cast<float>(vp.y + (1.0 - c.y * iw) * vp.height * 0.5);
        r.z = static_cast<float>(vp.minZ + c.z * iw * (vp.maxZ - vp.minZ));
        r.rhw = static_cast<float>(iw);
        return r;
    }

    // Triangles wholly inside skip clipping. Others are clipped plane by plane in the
    // Sutherland–Hodgman manner, alternating between the two buffers.
    void Triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) const
    {
        if (Inside(a) && Inside(b) && Inside(c)) {
            raster->DrawTriangle(ToScreen(a), ToScreen(b), ToScreen(c));
            return;
        }
        // Each plane can add at most one vertex to a convex polygon, so 3 + 6 is the most the
        // polygon can reach.
        ClipVertex buf[2][3 + kPlaneCount + 1];
        int n = 3;
        buf[0][0] = a;
        buf[0][1] = b;
        buf[0][2] = c;
        int cur = 0;
        for (int p = 0; p < kPlaneCount && n > 0; ++p) {
            int m = 0;
            const ClipVertex* in = buf[cur];
            ClipVertex* out = buf[cur ^ 1];
            for (int i = 0; i < n; ++i) {
                const ClipVertex& s = in[i];
                const ClipVertex& e = in[(i + 1) % n];
                double ds = PlaneDistance(p, s), de = PlaneDistance(p, e);
                bool sin = ds >= 0, ein = de >= 0;
                if (sin)
                    out[m++] = s;
                // The crossing lies at t = ds / (ds - de); with ds = 2 and de = -1 it is two
                // thirds of the way to e. Infinite or NaN distances would yield a NaN t, so such
                // crossings are not added.
                if (sin != ein && std::isfinite(ds) && std::isfinite(de))
                    out[m++] = Lerp(s, e, ds / (ds - de));
            }
            n = m;
            cur ^= 1;
        }
        // n is zero when the triangle lies wholly outside some plane, and then nothing is drawn.
        const ClipVertex* poly = buf[cur];
        // The six planes still allow w = 0 (z >= 0 and z <= w), so a polygon with any vertex at w
        // near zero is dropped whole rather than divided by it.
        for (int i = 0; i < n; ++i)
            if (!(poly[i].w > 1e-9))
                return;
        // The convex result is fanned from its first vertex, so n vertices give n - 2 triangles.
        for (int i = 1; i + 1 < n; ++i)
            raster->DrawTriangle(ToScreen(poly[0]), ToScreen(poly[i]), ToScreen(poly[i + 1]));
    }

    // Endpoints are moved onto each plane in turn, so later planes see the already shortened
    // segment. A segment with both ends outside any one plane is dropped.
    void Line(ClipVertex a, ClipVertex b) const
    {
        for (int p = 0; p < kPlaneCount; ++p) {
            double da = PlaneDistance(p, a), db = PlaneDistance(p, b);
            if (!(da >= 0) && !(db >= 0))
                return;
            // Both cuts use the same a-to-b parameter, the point where the distance crosses zero.
            if (da < 0)
                a = Lerp(a, b, da / (da - db));
            else if (db < 0)
                b = Lerp(a, b, da / (da - db));
        }
        if (!(a.w > 1e-9) || !(b.w > 1e-9))
            return;
        raster->DrawLine(ToScreen(a), ToScreen(b));
    }
};

} // namespace

// Vertex fetch: vertex k of a draw, through its indices when it has them.
class VertexFetch {
public:
    // Keeps only references, so it must not outlive the call and layout it was built from; Draw
    // builds it on its own stack.
    VertexFetch(const DrawCall& call, const FvfLayout& layout) : m_call(call), m_layout(layout) {}

    // The vertex that vertex k of the draw names.
    int64_t Index(uint32_t k) const
    {
        const DrawCall& c = m_call;
        // Without indices, vertex k is baseVertex + k, which for DrawPrimitive is startVertex + k.
        // Indexed draws read the k-th index from `indices`, already advanced to startIndex, and
        // add baseVertex. The 64-bit sum keeps a negative baseVertex from wrapping, and Draw's
        // size check keeps k inside indexBytes.
        if (!c.indexed)
            return static_cast<int64_t>(c.baseVertex) + k;
        uint32_t raw = c.index32 ? plat::LoadLe32(c.indices + static_cast<size_t>(k) * 4)
                                 : plat::LoadLe16(c.indices + static_cast<size_t>(k) * 2);
        return static_cast<int64_t>(c.baseVertex) + raw;
    }

    // False when the vertex's index or its bytes lie outside what the program gave.
    bool operator()(uint32_t k, RecordedVertex& out) const
    {
        const DrawCall& c = m_call;
        const int64_t index = Index(k);
        // The check uses the layout stride, the bytes Decode reads. With stride 24 and 240 bytes,
        // index 9 ends at 240 and passes, while index 10 fails.
        if (index < 0)
            return false;
        uint64_t at = static_cast<uint64_t>(index) * c.stream.stride;
        if (at + m_layout.stride > c.stream.size)
            return false;
        out = Decode(m_layout, c.stream.data + at);
        return true;
    }

private:
    const DrawCall& m_call;
    const FvfLayout& m_layout;
};

namespace {

// Primitive assembly: the vertex numbers of primitive p.
void Corners(PrimitiveType type, uint32_t p, uint32_t* v)
{
    // Writes two numbers for lines, three for triangles and one otherwise. For p below
    // primitiveCount, each number stays below VerticesFor, so fetches stay in the index range Draw
    // checked.
    switch (type) {
    case PrimitiveType::LineList:
        v[0] = 2 * p, v[1] = 2 * p + 1;
        break;
    case PrimitiveType::LineStrip:
        v[0] = p, v[1] = p + 1;
        break;
    case PrimitiveType::TriangleList:
        v[0] = 3 * p, v[1] = 3 * p + 1, v[2] = 3 * p + 2;
        break;
    case PrimitiveType::TriangleStrip:
        // Every second triangle is turned so that the strip keeps one winding.
        if (p & 1)
            v[0] = p + 1, v[1] = p, v[2] = p + 2;
        else
            v[0] = p, v[1] = p + 1, v[2] = p + 2;
        break;
    case PrimitiveType::TriangleFan:
        // Fan triangles put the shared centre vertex 0 last.
        v[0] = p + 1, v[1] = p + 2, v[2] = 0;
        break;
    default:
        v[0] = p;
        break;
    }
}

// Every type other than points and the two line types is assembled as triangles.
uint32_t CornersPerPrimitive(PrimitiveType type)
{
    if (type == PrimitiveType::PointList)
        return 1;
    return type == PrimitiveType::LineList || type == PrimitiveType::LineStrip ? 2 : 3;
}

// Primitives with an unreadable corner are skipped and the rest are still drawn. Pretransformed
// vertices go straight to the rasteriser unclipped; others pass through clip space.
void DrawLines(const DrawCall& call, const VertexFetch& fetch, const Pipeline& pipe)
{
    for (uint32_t p = 0; p < call.primitiveCount; ++p) {
        uint32_t v[3] = {0, 0, 0};
        Corners(call.type, p, v);
        RecordedVertex a, b;
        if (!fetch(v[0], a) || !fetch(v[1], b))
            continue;
        if (pipe.layout.screen)
            pipe.raster->DrawLine(pipe.Attributes(a), pipe.Attributes(b));
        else
            pipe.Line(pipe.ToClip(a), pipe.ToClip(b));
    }
}

// The quad (0, 1, 2), (2, 1, 3) that primitives p and p + 1 form, offered to the quad path; false
// when they form none or the quad path declines it.
bool TryQuad(const DrawCall& call, const VertexFetch& fetch, const Pipeline& pipe, uint32_t p, const uint32_t* v)
{
    // In a strip, every even p forms a quad: corners (p, p+1, p+2) and (p+2, p+1, p+3) share the
    // edge p+2, p+1 directly. A plain list only does so through its indices.
    uint32_t w[3] = {0, 0, 0};
    Corners(call.type, p + 1, w);
    // Two triangles share an edge when their corners name the same vertices: in an indexed list
    // (the quad index buffer's 0 1 2, 2 1 3) the corners lie at different places of the draw.
    auto same = [&](uint32_t a, uint32_t b) { return a == b || (call.indexed && fetch.Index(a) == fetch.Index(b)); };
    RecordedVertex q[4];
    if (!(same(w[0], v[2]) && same(w[1], v[1]) && fetch(v[0], q[0]) && fetch(v[1], q[1]) && fetch(v[2], q[2]) &&
          fetch(w[2], q[3])))
        return false;
    // Transformed quads must lie fully inside the clip volume; any clipping sends the pair back to
    // the triangle path.
    RasterVertex r[4];
    for (int i = 0; i < 4; ++i) {
        if (pipe.layout.screen) {
            r[i] = pipe.Attributes(q[i]);
        } else {
            ClipVertex c = pipe.ToClip(q[i]);
            if (!Inside(c))
                return false;
            r[i] = pipe.ToScreen(c);
        }
    }
    // DrawQuad's answer decides the result: false makes the caller draw triangle p alone.
    return pipe.raster->DrawQuad(r);
}

// Triangles; a pair that forms a quad is offered to the quad path first.
void DrawTriangles(const DrawCall& call, const VertexFetch& fetch, const Pipeline& pipe)
{
    // A successful quad consumes both primitives. Otherwise only p is drawn, and p + 1 may still
    // pair with p + 2.
    uint32_t p = 0;
    while (p < call.primitiveCount) {
        uint32_t v[3] = {0, 0, 0};
        Corners(call.type, p, v);
        if (p + 1 < call.primitiveCount && TryQuad(call, fetch, pipe, p, v)) {
            p += 2;
            continue;
        }
        RecordedVertex a, b, c;
        if (fetch(v[0], a) && fetch(v[1], b) && fetch(v[2], c)) {
            if (pipe.layout.screen)
                pipe.raster->DrawTriangle(pipe.Attributes(a), pipe.Attributes(b), pipe.Attributes(c));
            else
                pipe.Triangle(pipe.ToClip(a), pipe.ToClip(b), pipe.ToClip(c));
        }
        ++p;
    }
}

// An offset past the end is clamped to the length. This gives an empty stream on which every fetch
// fails, instead of a pointer past the buffer.
DrawCall::Stream BoundStream(const VertexBuffer& vb, uint32_t offset, uint32_t stride)
{
    size_t start = std::min<size_t>(offset, vb.Length());
    return DrawCall::Stream{vb.Data() + start, vb.Length() - start, stride};
}

} // namespace

Result Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    LockGuard guard(m_lock);
    // A draw needs a bound stream with a stride; the FVF and vertex count are checked later in
    // Draw.
    if (!m_stream || m_streamStride == 0)
        return Result::InvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.stream = BoundStream(*m_stream, m_streamOffset, m_streamStride);
    call.baseVertex = static_cast<int32_t>(startVertex);
    return Draw(call);
}

Result Device::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t startIndex, uint32_t primitiveCount)
{
    LockGuard guard(m_lock);
    if (!m_stream || m_streamStride == 0 || !m_indices)
        return Result::InvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.stream = BoundStream(*m_stream, m_streamOffset, m_streamStride);
    call.index32 = m_indices->GetFormat() == Format::Index32;
    size_t unit = call.index32 ? 4 : 2;
    // startIndex counts indices, so six 16-bit indices skip 12 bytes. An offset equal to the
    // length passes here but leaves no index bytes, which Draw then rejects.
    size_t offset = static_cast<size_t>(startIndex) * unit;
    if (offset > m_indices->Length())
        return Result::InvalidCall;
    call.indices = m_indices->Data() + offset;
    call.indexBytes = m_indices->Length() - offset;
    call.baseVertex = baseVertex;
    call.indexed = true;
    // minIndex and numVertices only go to the recorder; vertex reads are bounded by the stream's
    // size instead.
    call.minIndex = minIndex;
    call.numVertices = numVertices;
    call.startIndex = startIndex;
    return Draw(call);
}

Result Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    LockGuard guard(m_lock);
    if (!vertices || stride == 0)
        return Result::InvalidCall;
    // The caller's array is taken to span exactly the vertices the primitives need, so fetches
    // never read beyond n vertices.
    uint32_t n = VerticesFor(type, primitiveCount);
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.stream = {static_cast<const uint8_t*>(vertices), static_cast<size_t>(n) * stride, stride};
    call.userPointer = true;
    Result r = Draw(call);
    // A user-pointer draw leaves no stream or index buffer bound afterwards.
    Rebind<VertexBuffer>(m_stream, nullptr);
    // The stream is unbound even when Draw refused the call.
    m_streamOffset = m_streamStride = 0;
    return r;
}

Result Device::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const void* indices, Format indexFormat,
                                      const void* vertices, uint32_t stride)
{
    LockGuard guard(m_lock);
    if (!vertices || !indices || stride == 0 || (indexFormat != Format::Index16 && indexFormat != Format::Index32))
        return Result::InvalidCall;
    uint32_t n = VerticesFor(type, primitiveCount);
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    // Vertices are taken to run up to minIndex + numVertices. An index past that fails its fetch,
    // and its primitive is skipped.
    call.stream = {static_cast<const uint8_t*>(vertices), static_cast<size_t>(minIndex + numVertices) * stride, stride};
    call.index32 = indexFormat == Format::Index32;
    call.indices = static_cast<const uint8_t*>(indices);
    // Holds exactly the index bytes the primitives name, which is what Draw's index check asks
    // for.
    call.indexBytes = static_cast<size_t>(n) * (call.index32 ? 4 : 2);
    call.indexed = true;
    call.userPointer = true;
    call.minIndex = minIndex;
    call.numVertices = numVertices;
    Result r = Draw(call);
    Rebind<VertexBuffer>(m_stream, nullptr);
    // Both bindings are dropped whatever Draw returned.
    Rebind<IndexBuffer>(m_indices, nullptr);
    m_streamOffset = m_streamStride = 0;
    return r;
}

// The recorder sees every primitive's vertices as fetched; unreadable ones as zeros.
void Device::RecordDraw(const DrawCall& c, const VertexFetch& fetch)
{
    // Recording runs before any target or clip check, so draws that render nothing, including
    // point lists, are still reported.
    RecordedCall call{CallKind::Draw};
    call.primitive = c.type;
    call.primitiveCount = c.primitiveCount;
    call.indexed = c.indexed;
    call.userPointer = c.userPointer;
    call.baseVertex = c.baseVertex;
    call.minIndex = c.minIndex;
    call.numVertices = c.numVertices;
    call.startIndex = c.startIndex;
    call.fvf = m_states.fvf;
    call.textureId = m_textures[0] ? m_textures[0]->Id() : 0;
    // Vertices are listed per primitive, so shared vertices repeat: a two-triangle strip records
    // six.
    const uint32_t perPrim = CornersPerPrimitive(c.type);
    for (uint32_t p = 0; p < c.primitiveCount; ++p) {
        uint32_t v[3] = {0, 0, 0};
        Corners(c.type, p, v);
        for (uint32_t i = 0; i < perPrim; ++i) {
            RecordedVertex rv{};
            if (!fetch(v[i], rv))
                rv = RecordedVertex{};
            call.vertices.push_back(rv);
        }
    }
    Record(call);
}

// The states of a draw into `target`, as the rasteriser wants them.
RasterState Device::DrawRasterState(Surface* target) const
{
    RasterState rs;
    const DeviceStates& st = m_states;
    rs.target = target;
    // A depth surface smaller than the target on either side is ignored, as is any depth surface
    // when z is disabled.
    if (st.Get(RenderState::ZEnable) != kZFalse && m_depth && m_depth->Width() >= target->Width() &&
        m_depth->Height() >= target->Height())
        rs.depth = m_depth;
    const Viewport& vp = st.viewport;
    // The clip rectangle is the viewport cut to the target. Sums go through 64 bits so x + width
    // cannot wrap. A viewport at x 600, 100 wide, on a 640-wide target clips right at 640.
    rs.clipLeft = static_cast<int32_t>(std::min(vp.x, target->Width()));
    rs.clipTop = static_cast<int32_t>(std::min(vp.y, target->Height()));
    rs.clipRight = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(vp.x) + vp.width, target->Width()));
    rs.clipBottom = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(vp.y) + vp.height, target->Height()));
    // Only stage 0's texture, sampler and stage states reach the rasteriser.
    if (Texture* tex = m_textures[0]) {
        rs.texels = tex->Texels();
        rs.textureId = tex->Id();
        rs.textureVersion = tex->Level(0)->Version();
        rs.textureRewritten = (tex->GetUsage() & kUsageRenderTarget) != 0;
        const Format format = tex->GetFormat();
        // These three formats carry no alpha.
        rs.textureOpaque = format == Format::R5G6B5 || format == Format::X8R8G8B8 || format == Format::X1R5G5B5;
        rs.texWidth = tex->Width();
        rs.texHeight = tex->Height();
    }
    rs.magFilter = st.Get(0, SamplerState::MagFilter);
    rs.minFilter = st.Get(0, SamplerState::MinFilter);
    rs.addressU = st.Get(0, SamplerState::AddressU);
    rs.addressV = st.Get(0, SamplerState::AddressV);
    rs.colorOp = st.Get(0, TextureStageState::ColorOp);
    rs.colorArg1 = st.Get(0, TextureStageState::ColorArg1);
    rs.colorArg2 = st.Get(0, TextureStageState::ColorArg2);
    rs.alphaOp = st.Get(0, TextureStageState::AlphaOp);
    rs.alphaArg1 = st.Get(0, TextureStageState::AlphaArg1);
    rs.alphaArg2 = st.Get(0, TextureStageState::AlphaArg2);
    rs.textureFactor = st.Get(RenderState::TextureFactor);
    rs.alphaTest = st.Get(RenderState::AlphaTestEnable) != 0;
    rs.alphaRef = st.Get(RenderState::AlphaRef);
    rs.alphaFunc = st.Get(RenderState::AlphaFunc);
    rs.blend = st.Get(RenderState::AlphaBlendEnable) != 0;
    rs.srcBlend = st.Get(RenderState::SrcBlend);
    rs.destBlend = st.Get(RenderState::DestBlend);
    rs.zFunc = st.Get(RenderState::ZFunc);
    rs.zWrite = st.Get(RenderState::ZWriteEnable) != 0;
    rs.specular = st.Get(RenderState::SpecularEnable) != 0;
    rs.flat = st.Get(RenderState::ShadeMode) == kShadeFlat;
    rs.cull = st.Get(RenderState::CullMode);
    return rs;
}

Result Device::Draw(const DrawCall& call)
{
    const FvfLayout layout = Layout(m_states.fvf);
    const uint32_t count = VerticesFor(call.type, call.primitiveCount);
    // Refuses an FVF Layout cannot describe, draws of no vertices, a stream stride shorter than
    // one decoded vertex, and more than 2^24 primitives.
    if (layout.stride == 0 || count == 0 || call.stream.stride < layout.stride || call.primitiveCount > (1u << 24))
        return Result::InvalidCall;
    // Every index the primitives name must lie inside the given bytes, so VertexFetch::Index never
    // reads past them.
    if (call.indexed && call.indexBytes < static_cast<size_t>(count) * (call.index32 ? 4 : 2))
        return Result::InvalidCall;
    const VertexFetch fetch(call, layout);
    if (m_recorder)
        RecordDraw(call, fetch);

    Surface* target = m_renderTarget;
    // Without a render target, the draw succeeds with nothing drawn.
    if (!target)
        return Result::Ok;
    const RasterState rs = DrawRasterState(target);
    m_raster->SetState(rs);
    // An empty clip rectangle, such as a viewport wholly off the target, draws nothing; the state
    // has still been passed on first.
    if (rs.clipLeft >= rs.clipRight || rs.clipTop >= rs.clipBottom)
        return Result::Ok;

    const DeviceStates& st = m_states;
    Pipeline pipe;
    pipe.layout = layout;
    pipe.vp = st.viewport;
    pipe.raster = m_raster.get();
    if (!layout.screen) {
        Mat4 wv;
        // Multiplies world, then view, then projection, matching the row-vector order ToClip uses.
        MatrixMultiply(&wv, &st.transform[static_cast<size_t>(TransformType::World)],
                       &st.transform[static_cast<size_t>(TransformType::View)]);
        MatrixMultiply(&pipe.wvp, &wv, &st.transform[static_cast<size_t>(TransformType::Projection)]);
    }

    const uint32_t perPrim = CornersPerPrimitive(call.type);
    // Point lists pass validation and recording but draw nothing.
    if (perPrim == 1)
        return Result::Ok; // points are not drawn by this device
    if (perPrim == 2)
        DrawLines(call, fetch, pipe);
    else
        DrawTriangles(call, fetch, pipe);
    // Nothing is drawn outside the clip rectangle.
    target->Touch(Rect{rs.clipLeft, rs.clipTop, rs.clipRight, rs.clipBottom});
    return Result::Ok;
}

} // namespace plat::gfx
