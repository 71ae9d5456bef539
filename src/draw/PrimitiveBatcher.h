#pragma once
// The screen-space batcher of the interface: quads, gradients, lines, outlines and triangles as
// pre-transformed 32-byte vertices in one ring, each batch drawn with one indexed draw over the
// shared quad index buffer. The caller sets the vertex format 0x1C4, the texture of stage 0 and the
// render states; untextured shapes use a texture coordinate that falls on an opaque white texel of
// the interface atlas.
#include "draw/QuadRing.h"

#include <cstdint>

// The opaque white texel of the interface atlas.
constexpr float kSolidU = 0.48046875f;
constexpr float kSolidV = 0.443359375f;

inline constexpr uint32_t kScreenVertexBytes = 32;

// Fills one pre-transformed, lit screen vertex (x, y, z 0, rhw 1, diffuse, specular 0, u, v) for
// the 2D drawing that writes its own vertices; answers the vertex.
uint8_t* SetScreenVertex(uint8_t* vertex, float x, float y, uint32_t colour, float u, float v);

class CPrimitiveBatcher {
public:
    CPrimitiveBatcher();
    virtual ~CPrimitiveBatcher();
    CPrimitiveBatcher(const CPrimitiveBatcher&) = delete;
    CPrimitiveBatcher& operator=(const CPrimitiveBatcher&) = delete;

    // Makes the ring (default pool) on the drawing device; 0 when it cannot be made.
    int32_t CreateBuffer();
    int32_t Restore() { return CreateBuffer(); }
    void ReleaseBuffer() { m_ring.ReleaseBuffer(); }

    void Begin(uint32_t n) { m_ring.Begin(n); }
    void AddQuad(
        float x0, float y0, float x1, float y1, uint32_t colour, float tu0, float tv0, float tu1, float tv1);
    // Colours of the corners top-left, bottom-left, top-right, bottom-right; untextured.
    void AddGradientQuad(
        float x0, float y0, float x1, float y1, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
    // A triangle as a quad whose last two vertices are both point c.
    void AddTriangle(
        float xa, float ya, float xb, float yb, float xc, float yc, uint32_t ca, uint32_t cb, uint32_t cc);
    // Four points in the order top-left, bottom-left, top-right, bottom-right of the shape.
    void AddQuadrilateral(
        float xa, float ya, float xb, float yb, float xc, float yc, float xd, float yd, uint32_t colour);
    // One-pixel lines; a negative length draws leftwards (upwards) from x (y).
    void AddHLine(float x, float y, float length, uint32_t colour);
    void AddVLine(float x, float y, float length, uint32_t colour);
    void AddRectOutline(float x0, float y0, float x1, float y1, uint32_t colour);
    void End() { m_ring.Flush(); }

    const CQuadRing& Ring() const { return m_ring; }

private:
    struct Corner {
        float x, y;
        uint32_t colour;
        float u, v;
    };
    void AddCorners(const Corner (&c)[4]);
    CQuadRing m_ring;
};

extern CPrimitiveBatcher* g_pPrimitiveBatcher;
