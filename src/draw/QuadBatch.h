#pragma once
// Textured quads in world coordinates (drawn through the current transforms), streamed through one
// ring of 28-byte vertices: Begin, any number of adds, Flush. Each quad's corners go in the order
// (x0, y0), (x0, y1), (x1, y0), (x1, y1), one colour on all four. Before Flush the caller sets the
// vertex format 0x1C2, the transforms, the texture and the render states.
#include "draw/QuadRing.h"

#include <cstdint>

struct QuadPoint {
    float x, y;
};

class CQuadBatch {
public:
    CQuadBatch();
    virtual ~CQuadBatch();
    CQuadBatch(const CQuadBatch&) = delete;
    CQuadBatch& operator=(const CQuadBatch&) = delete;

    // Makes the ring (default pool) on the drawing device; 0 when it cannot be made.
    int32_t CreateBuffer();
    int32_t Restore() { return CreateBuffer(); }
    void ReleaseBuffer() { m_ring.ReleaseBuffer(); }

    void Begin(uint32_t n) { m_ring.Begin(n); }
    // A quad in the plane y = 0: p0 = (x0, z0), p1 = (x1, z1).
    void AddQuadXZ(QuadPoint p0, QuadPoint p1, uint32_t colour, QuadPoint uv0, QuadPoint uv1);
    // A quad in the plane z = 0.
    void AddQuadXY(QuadPoint p0, QuadPoint p1, uint32_t colour, QuadPoint uv0, QuadPoint uv1);
    // A quad in the plane of the given z.
    void AddQuadXYZ(float x0, float y0, float x1, float y1, float z, uint32_t colour, float u0, float v0,
        float u1, float v1);
    // A quad of any shape (a turned marker): its four corners' positions in the order above.
    void AddQuadCorners(const float pos[4][3], uint32_t colour, float u0, float v0, float u1, float v1)
    {
        AddCorners(pos, colour, u0, v0, u1, v1);
    }
    void Flush() { m_ring.Flush(); }

    const CQuadRing& Ring() const { return m_ring; }

private:
    void AddCorners(const float pos[4][3], uint32_t colour, float u0, float v0, float u1, float v1);
    CQuadRing m_ring;
};

extern CQuadBatch* g_pQuadBatch;
