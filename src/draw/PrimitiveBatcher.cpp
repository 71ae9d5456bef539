/*
 * Fills the screen-space batcher's quads. Each shape becomes four 32-byte vertices written into
 * the ring's next quad slot, and the ring counts and draws them. Lines, outlines, gradients,
 * triangles and free quadrilaterals all go through AddCorners. Its corner order (top-left,
 * bottom-left, top-right, bottom-right) matches the shared index buffer's triangles (0, 1, 2) and
 * (2, 1, 3). CreateBuffer must run before Begin; SetScreenVertex serves 2D code that writes its
 * own vertices.
 */
#include "draw/PrimitiveBatcher.h"

#include "draw/VertexFields.h"
#include "platform/gfx/GfxTypes.h"

#include <cstring>

CPrimitiveBatcher* g_pPrimitiveBatcher = nullptr;

namespace {

using draw::PutVertexColour;
using draw::PutVertexFloat;

} // namespace

// Offsets: position 0-15, diffuse 16, specular 20, texture coordinate 24, filling the 32 bytes of
// kScreenVertexBytes.
uint8_t* SetScreenVertex(uint8_t* vertex, float x, float y, uint32_t colour, float u, float v)
{
    PutVertexFloat(vertex, x);
    PutVertexFloat(vertex + 4, y);
    PutVertexFloat(vertex + 8, 0.0f);
    PutVertexFloat(vertex + 12, 1.0f);
    PutVertexColour(vertex + 16, colour);
    PutVertexColour(vertex + 20, 0);
    PutVertexFloat(vertex + 24, u);
    PutVertexFloat(vertex + 28, v);
    return vertex;
}

CPrimitiveBatcher::CPrimitiveBatcher()
    : m_ring(kScreenVertexBytes, plat::gfx::kFvfScreenVertex)
{
    // The latest batcher made becomes the global one; the destructor clears it only while it still
    // points here, so destroying an older batcher leaves a newer one in place.
    g_pPrimitiveBatcher = this;
}

CPrimitiveBatcher::~CPrimitiveBatcher()
{
    if (g_pPrimitiveBatcher == this)
        g_pPrimitiveBatcher = nullptr;
}

int32_t CPrimitiveBatcher::CreateBuffer()
{
    // z and rhw never change and the specular colour is never written, so they are set once here.
    uint8_t fill[kScreenVertexBytes] {};
    PutVertexFloat(fill + 12, 1.0f);
    PutVertexColour(fill + 16, 0xFFFFFFFFu);
    PutVertexFloat(fill + 24, kSolidU);
    PutVertexFloat(fill + 28, kSolidV);
    return m_ring.CreateBuffer(fill);
}

void CPrimitiveBatcher::AddCorners(const Corner (&c)[4])
{
    // With no slot (no buffer, or a failed lock) the shape is dropped without a Done, so nothing
    // is counted or drawn.
    uint8_t* out = m_ring.NextQuad();
    if (out == nullptr)
        return;
    for (int i = 0; i < 4; ++i) {
        uint8_t* v = out + i * kScreenVertexBytes;
        PutVertexFloat(v, c[i].x);
        PutVertexFloat(v + 4, c[i].y);
        PutVertexFloat(v + 8, 0.0f);
        PutVertexFloat(v + 12, 1.0f);
        PutVertexColour(v + 16, c[i].colour);
        PutVertexFloat(v + 24, c[i].u);
        PutVertexFloat(v + 28, c[i].v);
    }
    m_ring.Done();
}

void CPrimitiveBatcher::AddQuad(
    float x0, float y0, float x1, float y1, uint32_t colour, float tu0, float tv0, float tu1, float tv1)
{
    AddCorners({ { x0, y0, colour, tu0, tv0 }, { x0, y1, colour, tu0, tv1 }, { x1, y0, colour, tu1, tv0 },
        { x1, y1, colour, tu1, tv1 } });
}

void CPrimitiveBatcher::AddGradientQuad(
    float x0, float y0, float x1, float y1, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3)
{
    AddCorners({ { x0, y0, c0, kSolidU, kSolidV }, { x0, y1, c1, kSolidU, kSolidV },
        { x1, y0, c2, kSolidU, kSolidV }, { x1, y1, c3, kSolidU, kSolidV } });
}

void CPrimitiveBatcher::AddTriangle(
    float xa, float ya, float xb, float yb, float xc, float yc, uint32_t ca, uint32_t cb, uint32_t cc)
{
    // With the shared indices the second triangle is (c, b, c), which has no area, so only a, b, c
    // show.
    AddCorners({ { xa, ya, ca, kSolidU, kSolidV }, { xb, yb, cb, kSolidU, kSolidV },
        { xc, yc, cc, kSolidU, kSolidV }, { xc, yc, cc, kSolidU, kSolidV } });
}

void CPrimitiveBatcher::AddQuadrilateral(
    float xa, float ya, float xb, float yb, float xc, float yc, float xd, float yd, uint32_t colour)
{
    AddCorners({ { xa, ya, colour, kSolidU, kSolidV }, { xb, yb, colour, kSolidU, kSolidV },
        { xc, yc, colour, kSolidU, kSolidV }, { xd, yd, colour, kSolidU, kSolidV } });
}

void CPrimitiveBatcher::AddHLine(float x, float y, float length, uint32_t colour)
{
    // A negative length runs leftwards: the quad still goes from the smaller x to the larger.
    const float a = length < 0 ? x + length : x;
    const float b = length < 0 ? x : x + length;
    AddQuad(a, y, b, y + 1, colour, kSolidU, kSolidV, kSolidU, kSolidV);
}

void CPrimitiveBatcher::AddVLine(float x, float y, float length, uint32_t colour)
{
    const float a = length < 0 ? y + length : y;
    const float b = length < 0 ? y : y + length;
    AddQuad(x, a, x + 1, b, colour, kSolidU, kSolidV, kSolidU, kSolidV);
}

void CPrimitiveBatcher::AddRectOutline(float x0, float y0, float x1, float y1, uint32_t colour)
{
    // Example (10, 10)-(20, 20): the top spans x 10-20 and the right line covers column 20 from y
    // 10 to 20. The bottom spans x 10-21 at y 20, and its extra pixel closes the corner (20, 20)
    // that no other line covers.
    AddHLine(x0, y0, x1 - x0, colour);
    AddHLine(x0, y1, x1 - x0 + 1, colour);
    AddVLine(x0, y0, y1 - y0, colour);
    AddVLine(x1, y0, y1 - y0, colour);
}
