#pragma once
// The rasteriser behind the device: triangles, axis-aligned quads and lines in screen space with the
// usual rules of the interface's graphics library: pixel centres on integer coordinates, the
// top-left fill rule, texel centres at (i + 0.5) / size, bilinear filtering around u * W - 0.5,
// Gouraud colour (perspective-correct when w varies), modulate, alpha test, blending, a 16-bit
// depth test. Vertex positions snap to 1/16 pixel and attributes are interpolated in fixed point,
// so the quad path and the triangle path give the very same pixels.
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/SpanCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::gfx {

class Surface;
class QuadSetupMemo;

// A vertex in screen space: x, y in pixels, z in 0..1, rhw = 1 / w; colours 0..255 (r, g, b, a);
// u, v the first texture coordinate.
struct RasterVertex {
    float x, y, z, rhw;
    float color[4];
    float specular[3];
    float u, v;
};

// What one draw needs from the device's states.
struct RasterState {
    Surface* target = nullptr;
    Surface* depth = nullptr; // null: no depth test or write
    int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    const uint32_t* texels = nullptr; // null: the texture reads as opaque white
    // Which texels these are (0: unknown, nothing is kept of them): the texture's id and the
    // version of its first level.
    uint32_t textureId = 0;
    uint64_t textureVersion = 0;
    // A render target's texels change from frame to frame: their filtered spans are not kept.
    bool textureRewritten = false;
    // The texture's format has no alpha, so every texel reads opaque.
    bool textureOpaque = false;
    uint32_t texWidth = 0, texHeight = 0;
    uint32_t magFilter = kFilterPoint, minFilter = kFilterPoint;
    uint32_t addressU = kAddressWrap, addressV = kAddressWrap;
    uint32_t colorOp = kOpModulate, colorArg1 = kArgTexture, colorArg2 = kArgCurrent;
    uint32_t alphaOp = kOpSelectArg1, alphaArg1 = kArgTexture, alphaArg2 = kArgCurrent;
    uint32_t textureFactor = 0xFFFFFFFFu;
    bool alphaTest = false;
    uint32_t alphaRef = 0, alphaFunc = kCmpAlways;
    bool blend = false;
    uint32_t srcBlend = kBlendOne, destBlend = kBlendZero;
    uint32_t zFunc = kCmpLessEqual;
    bool zWrite = true;
    bool specular = false;
    bool flat = false;
    uint32_t cull = kCullNone;
};

class Rasterizer {
public:
    Rasterizer();
    ~Rasterizer();
    void SetState(const RasterState& state);
    void SetFastPaths(bool enabled) { m_fastPaths = enabled; }

    void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    // The quad (0, 1, 2), (2, 1, 3). Draws it and returns true when it is an axis-aligned
    // rectangle whose two halves interpolate alike; otherwise draws nothing and returns false.
    bool DrawQuad(const RasterVertex* v);
    void DrawLine(const RasterVertex& a, const RasterVertex& b);

    // Pixels drawn by the quad path so far (for tests of the path choice).
    uint64_t QuadPixels() const { return m_quadPixels; }

    struct Setup;

private:
    bool SnapPositions(const RasterVertex* const* v, Setup& s, int64_t& area) const;
    bool PrepareQuad(const RasterVertex* v, const int64_t* x, const int64_t* y, Setup& a);
    bool PrepareTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, Setup& s, int64_t& area);
    void FillSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1);
    bool FastSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1);
    struct SpanCoords {
        int64_t u, du, v, first, last;
        bool linear;
    };
    bool TexCoords(const Setup& s, int64_t dx, int64_t dy, int32_t n, SpanCoords& t) const;
    void Gather(const SpanCoords& t, int& tex, const uint32_t*& row0, int64_t& u);
    template <typename Fn>
    void ForEachRun(int64_t first, int64_t last, Fn fn) const;
    static void ClearEnds(int tex, const uint32_t* row0, int64_t u, int64_t du, int32_t n, int32_t& first, int32_t& last);
    void MarkOpaque(uint8_t* dst, int32_t n) const;
    static void FillSpanTexels(uint32_t* texels, int32_t& first, int32_t& count, int tex, const uint32_t* row0,
                               int64_t u, int64_t du, int32_t n);
    void DrawSpanTexels(const uint32_t* texels, int32_t first, int32_t count, uint8_t* dst, int32_t n, int col,
                        const int64_t* c, const int64_t* dc) const;
    uint32_t UniformTexel(const SpanCoords& t);
    static void FoldTexel(uint32_t texel, int& col, int64_t* c, bool& blend);
    void TextSpan(const SpanCoords& t, uint8_t* dst, int32_t n, int col, const int64_t* c);
    bool TextQuad(const Setup& s, int32_t left, int32_t right, int32_t top, int32_t bottom);
    bool SolidQuad(const Setup& s, int32_t left, int32_t right, int32_t top, int32_t bottom);
    bool DrawSpan(uint8_t* dst, int32_t n, int tex, const uint32_t* row0, int64_t u, int64_t du, int col, const int64_t* c,
                  const int64_t* dc, bool blend);
    void GenericSpan(const Setup& s, int32_t y, int32_t x0, int32_t x1);
    void DepthSpans(const Setup& s, int32_t y, int32_t x0, int32_t x1);

    RasterState m_state;
    bool m_fastPaths = true;
    bool m_fastState = false; // the states allow the specialised span kernels
    bool m_fastShading = false; // they would but for the depth test
    int m_fastFormat = 0;
    bool m_attrUsed[10] = {}; // by attribute slot (RasterKernels.h)
    uint64_t m_quadPixels = 0;
    std::vector<uint32_t> m_columns; // a span's texel columns blended between two rows
    raster::SpanCache m_spanCache;
    raster::LongSpanCache m_longSpans;
    raster::QuadTexelCache m_quadTexels;
    std::unique_ptr<QuadSetupMemo> m_quadSetups;
    static constexpr int32_t kMaxQuadRows = 64;     // taller glyph quads go row by row
    static constexpr size_t kMaxQuadTexels = 4096; // and so do larger ones
    static constexpr int32_t kLongSpanWidth = 4096; // wider blended spans are filtered every time
    struct UniformMemo {
        bool valid;
        uint32_t textureId;
        uint64_t textureVersion;
        int64_t u, v;
        uint32_t mode;
        uint32_t texel;
    } m_uniform{};
};

} // namespace plat::gfx
