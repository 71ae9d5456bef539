/*
 * Writes world-space quads into a ring of 28-byte vertices: position 0-11, diffuse 12, specular
 * 16, texture coordinate 20. Every add goes through AddCorners, which pairs the four positions
 * with the UV corners in the same order, so u0/v0 lands on the first corner and u1/v1 on the last.
 */
#include "draw/QuadBatch.h"

#include "draw/VertexFields.h"
#include "platform/gfx/GfxTypes.h"

#include <cstring>

CQuadBatch* g_pQuadBatch = nullptr;

namespace {

constexpr uint32_t kWorldVertexBytes = 28;

using draw::PutVertexColour;
using draw::PutVertexFloat;

} // namespace

CQuadBatch::CQuadBatch()
    : m_ring(kWorldVertexBytes, plat::gfx::kFvfWorldVertex)
{
    // The destructor clears this global only while it still points at this batch.
    g_pQuadBatch = this;
}

CQuadBatch::~CQuadBatch()
{
    if (g_pQuadBatch == this)
        g_pQuadBatch = nullptr;
}

int32_t CQuadBatch::CreateBuffer()
{
    // Position (0, 0, 0), white diffuse, no specular, UV (0, 0).
    uint8_t fill[kWorldVertexBytes] {};
    // Only the diffuse needs a non-zero value; the zeroed specular at offset 16 is never rewritten
    // by AddCorners.
    PutVertexColour(fill + 12, 0xFFFFFFFFu);
    return m_ring.CreateBuffer(fill);
}

void CQuadBatch::AddCorners(const float pos[4][3], uint32_t colour, float u0, float v0, float u1, float v1)
{
    uint8_t* out = m_ring.NextQuad();
    // Without a locked slot the quad is dropped and not counted.
    if (out == nullptr)
        return;
    const float uv[4][2] = { { u0, v0 }, { u0, v1 }, { u1, v0 }, { u1, v1 } };
    for (int i = 0; i < 4; ++i) {
        uint8_t* v = out + i * kWorldVertexBytes;
        PutVertexFloat(v, pos[i][0]);
        PutVertexFloat(v + 4, pos[i][1]);
        PutVertexFloat(v + 8, pos[i][2]);
        PutVertexColour(v + 12, colour);
        // The specular colour stays as the buffer was filled.
        PutVertexFloat(v + 20, uv[i][0]);
        PutVertexFloat(v + 24, uv[i][1]);
    }
    m_ring.Done();
}

void CQuadBatch::AddQuadXZ(QuadPoint p0, QuadPoint p1, uint32_t colour, QuadPoint uv0, QuadPoint uv1)
{
    // The second coordinate of each point becomes z, and y is fixed at 0.
    const float pos[4][3] = { { p0.x, 0, p0.y }, { p0.x, 0, p1.y }, { p1.x, 0, p0.y }, { p1.x, 0, p1.y } };
    AddCorners(pos, colour, uv0.x, uv0.y, uv1.x, uv1.y);
}

void CQuadBatch::AddQuadXY(QuadPoint p0, QuadPoint p1, uint32_t colour, QuadPoint uv0, QuadPoint uv1)
{
    AddQuadXYZ(p0.x, p0.y, p1.x, p1.y, 0.0f, colour, uv0.x, uv0.y, uv1.x, uv1.y);
}

void CQuadBatch::AddQuadXYZ(
    float x0, float y0, float x1, float y1, float z, uint32_t colour, float u0, float v0, float u1, float v1)
{
    const float pos[4][3] = { { x0, y0, z }, { x0, y1, z }, { x1, y0, z }, { x1, y1, z } };
    AddCorners(pos, colour, u0, v0, u1, v1);
}
