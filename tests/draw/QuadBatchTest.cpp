// The shared quad index buffer, the world-space quad batch and the screen-space batcher on the null
// device: buffer contents, the ring's wrap, the automatic split and what reaches the draw calls.
#include "FontTestDevice.h"

#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/gfx/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace plat::gfx;

namespace {

uint16_t IndexAt(const IndexBuffer* b, uint32_t i)
{
    // Index data is 16-bit little-endian, read here as two bytes.
    return static_cast<uint16_t>(b->Data()[i * 2] | b->Data()[i * 2 + 1] << 8);
}

class QuadBatchTest : public ::testing::Test {
protected:
    // Each test starts with both buffers created, the world-vertex format set, and an empty
    // recording.
    void SetUp() override
    {
        ASSERT_EQ(indices.CreateBuffer(), 1);
        ASSERT_EQ(batch.CreateBuffer(), 1);
        dev.device->SetFVF(kFvfWorldVertex);
        dev.recorder.Clear();
    }
    void AddQuads(uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            batch.AddQuadXYZ(0, 0, 1, 1, 0, 0xFFFFFFFF, 0, 0, 1, 1);
    }

    FontTestDevice dev;
    CQuadIndexBuffer indices;
    CQuadBatch batch;
};

TEST_F(QuadBatchTest, IndexBufferHoldsTwoTrianglesPerQuad)
{
    const IndexBuffer* b = indices.GetBuffer();
    ASSERT_NE(b, nullptr);
    // 60000 bytes of 16-bit indices are 30000 indices, six per quad, so 5000 quads. Quad q uses
    // 4q, 4q+1, 4q+2, 4q+2, 4q+1, 4q+3, and the last quad, 4999, starts at index 29994 with vertex
    // 19996.
    EXPECT_EQ(b->Length(), 60000u);
    EXPECT_EQ(b->GetFormat(), Format::Index16);
    EXPECT_EQ(b->GetPool(), Pool::Default);
    const uint16_t first[12] = { 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7 };
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(IndexAt(b, i), first[i]) << i;
    const uint16_t last[6] = { 19996, 19997, 19998, 19998, 19997, 19999 };
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(IndexAt(b, 29994 + i), last[i]) << i;
    EXPECT_EQ(g_pQuadIndexBuffer, &indices);
}

TEST_F(QuadBatchTest, RingBufferIsFilledWithWhiteVertices)
{
    const VertexBuffer* vb = batch.Ring().GetBuffer();
    ASSERT_NE(vb, nullptr);
    // 1834896 bytes of 28-byte vertices are 65532 vertices, so the ring holds 16383 quads.
    EXPECT_EQ(vb->Length(), 1834896u);
    EXPECT_EQ(vb->Fvf(), 0x1C2u);
    EXPECT_EQ(vb->GetPool(), Pool::Default);
    for (uint32_t v : { 0u, 65531u }) {
        // Each vertex has its position at offset 0, diffuse at 12, specular at 16 and texture
        // coordinates at 20. The first and the last vertex are checked.
        const uint8_t* p = vb->Data() + v * 28;
        uint32_t diffuse, specular;
        float xyzuv[5];
        std::memcpy(&diffuse, p + 12, 4);
        std::memcpy(&specular, p + 16, 4);
        std::memcpy(xyzuv, p, 12);
        std::memcpy(xyzuv + 3, p + 20, 8);
        EXPECT_EQ(diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(specular, 0u);
        for (float f : xyzuv)
            EXPECT_EQ(f, 0.0f);
    }
}

// Moves the ring to `position` with batches that draw nothing.
void AdvanceRing(CQuadBatch& batch, uint32_t position)
{
    // Positions count quads. Each Begin followed by an immediate Flush moves the ring by what was
    // reserved, in steps of at most 5000.
    while (batch.Ring().GetRingPosition() < position) {
        uint32_t step = position - batch.Ring().GetRingPosition();
        batch.Begin(step > 5000 ? 5000 : step);
        batch.Flush();
    }
}

TEST_F(QuadBatchTest, RingWrapsWithDiscardExactlyWhenTheBatchReachesItsEnd)
{
    struct Case {
        uint32_t position, n;
        bool wraps;
    };
    // The ring holds 16383 quads. From 15000, 1382 quads end at 16382 and fit, while 1383 quads
    // reach 16383 and wrap to vertex 0 with a discard lock. 16300 + 130 also wraps, and 16382
    // quads from 0 still fit.
    for (Case c : { Case { 15000, 1382, false }, Case { 15000, 1383, true }, Case { 16300, 130, true },
             Case { 0, 16382, false } }) {
        CQuadBatch fresh;
        ASSERT_EQ(fresh.CreateBuffer(), 1);
        AdvanceRing(fresh, c.position);
        ASSERT_EQ(fresh.Ring().GetRingPosition(), c.position);
        fresh.Begin(c.n);
        const uint32_t reserved = fresh.Ring().GetReserved();
        EXPECT_EQ(fresh.Ring().GetLastLockFlags(), c.wraps ? kLockDiscard : kLockNoOverwrite)
            << c.position << " + " << c.n;
        // Without a wrap, the first vertex is four times the quad position, for example 15000 × 4
        // = 60000; the position then moves on by the reservation.
        EXPECT_EQ(fresh.Ring().GetFirstVertex(), c.wraps ? 0u : c.position * 4);
        EXPECT_EQ(fresh.Ring().GetRingPosition(), (c.wraps ? 0 : c.position) + reserved);
        fresh.Flush();
    }
}

TEST_F(QuadBatchTest, FillingTheReservationDrawsAndContinuesWithAHundred)
{
    // The tenth add fills the reservation of 10 and draws those quads at once: 20 triangles over
    // 40 vertices. A new reservation of 100 follows, ending at position 10 + 100 = 110, with its
    // first vertex at 40.
    batch.Begin(10);
    AddQuads(9);
    EXPECT_TRUE(dev.recorder.Draws().empty());
    AddQuads(1);
    auto draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitiveCount, 20u);
    EXPECT_EQ(draws[0]->numVertices, 40u);
    EXPECT_EQ(draws[0]->baseVertex, 0);
    EXPECT_TRUE(draws[0]->indexed);
    EXPECT_EQ(batch.Ring().GetReserved(), 100u);
    EXPECT_EQ(batch.Ring().GetRingPosition(), 110u);
    EXPECT_EQ(batch.Ring().GetFirstVertex(), 40u);

    AddQuads(3);
    // Flush draws the three quads added since then, from base vertex 40. Each draw sets the index
    // buffer and the stream source again.
    batch.Flush();
    draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1]->primitiveCount, 6u);
    EXPECT_EQ(draws[1]->numVertices, 12u);
    EXPECT_EQ(draws[1]->baseVertex, 40);
    EXPECT_EQ(dev.recorder.Count(CallKind::SetIndices), 2u);
    EXPECT_EQ(dev.recorder.Count(CallKind::SetStreamSource), 2u);
}

TEST_F(QuadBatchTest, FlushWithNothingAddedDrawsNothing)
{
    batch.Begin(5);
    batch.Flush();
    EXPECT_TRUE(dev.recorder.Draws().empty());
    // The buffer was unlocked: a device reset after releasing everything is accepted.
    batch.ReleaseBuffer();
    indices.ReleaseBuffer();
    EXPECT_EQ(dev.device->HeldDefaultPoolResources(), 0u);
}

TEST_F(QuadBatchTest, QuadCornersFollowTheCornerOrder)
{
    batch.Begin(4);
    // Corner 0 is (x0, z0), 1 is (x0, z1), 2 is (x1, z0) and 3 is (x1, z1), with texture
    // coordinates paired the same way. The recording lists each quad's six indexed vertices.
    batch.AddQuadXZ({ 0, 0 }, { 10, 20 }, 0x80112233, { 0.25f, 0.5f }, { 0.75f, 1.0f });
    batch.AddQuadXY({ 1, 2 }, { 3, 4 }, 0xFF000000, { 0, 0 }, { 1, 1 });
    batch.AddQuadXYZ(5, 6, 7, 8, 9, 0xFF00FF00, 0, 0, 1, 1);
    batch.Flush();
    auto draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 1u);
    const auto& v = draws[0]->vertices;
    ASSERT_EQ(v.size(), 18u);
    // Triangles (0, 1, 2) and (2, 1, 3) of each quad.
    const float xz[4][3] = { { 0, 0, 0 }, { 0, 0, 20 }, { 10, 0, 0 }, { 10, 0, 20 } };
    const float uv[4][2] = { { 0.25f, 0.5f }, { 0.25f, 1.0f }, { 0.75f, 0.5f }, { 0.75f, 1.0f } };
    const int order[6] = { 0, 1, 2, 2, 1, 3 };
    for (int i = 0; i < 6; ++i) {
        const int c = order[i];
        EXPECT_EQ(v[i].x, xz[c][0]);
        EXPECT_EQ(v[i].y, xz[c][1]);
        EXPECT_EQ(v[i].z, xz[c][2]);
        EXPECT_EQ(v[i].u, uv[c][0]);
        EXPECT_EQ(v[i].v, uv[c][1]);
        EXPECT_EQ(v[i].diffuse, 0x80112233u);
        EXPECT_EQ(v[i].specular, 0u);
    }
    // The XY quad keeps z at 0, and the last vertex of the XYZ quad is built from the arguments 7,
    // 8 and 9.
    EXPECT_EQ(v[6].x, 1);
    EXPECT_EQ(v[6].y, 2);
    EXPECT_EQ(v[6].z, 0);
    EXPECT_EQ(v[11].x, 3);
    EXPECT_EQ(v[11].y, 4);
    EXPECT_EQ(v[17].x, 7);
    EXPECT_EQ(v[17].y, 8);
    EXPECT_EQ(v[17].z, 9);
}

TEST_F(QuadBatchTest, OversizedBeginDrawsEverythingInPiecesTheIndexBufferReaches)
{
    // Each size needs splitting. The reservation never exceeds what the index buffer reaches,
    // every draw stays within 2 × kQuadIndexQuads triangles and inside the ring's 0x3FFF quads,
    // and the drawn quads add up to n.
    for (uint32_t n : { 5001u, 12000u, 20000u }) {
        dev.recorder.Clear();
        batch.Begin(n);
        EXPECT_LE(batch.Ring().GetReserved(), kQuadIndexQuads);
        AddQuads(n);
        batch.Flush();
        uint32_t total = 0;
        for (const RecordedCall* d : dev.recorder.Draws()) {
            EXPECT_LE(d->primitiveCount, 2 * kQuadIndexQuads);
            EXPECT_LE(static_cast<uint32_t>(d->baseVertex) + d->numVertices, 0x3FFFu * 4);
            total += d->primitiveCount / 2;
        }
        EXPECT_EQ(total, n);
    }
}

TEST_F(QuadBatchTest, WithoutABufferAddsAreDropped)
{
    batch.Begin(0); // reserves one quad, so the first add has a place; the second goes on after it
    AddQuads(2);
    batch.Flush();
    ASSERT_EQ(dev.recorder.Draws().size(), 2u);
    EXPECT_EQ(dev.recorder.Draws()[0]->primitiveCount, 2u);
    EXPECT_EQ(dev.recorder.Draws()[1]->primitiveCount, 2u);

    // After ReleaseBuffer every add is dropped and nothing is drawn; Restore makes the buffer
    // again and starts the ring at 0.
    batch.ReleaseBuffer();
    dev.recorder.Clear();
    batch.Begin(10);
    AddQuads(20);
    batch.Flush();
    EXPECT_TRUE(dev.recorder.Draws().empty());
    EXPECT_EQ(batch.Restore(), 1);
    EXPECT_EQ(batch.Ring().GetRingPosition(), 0u);
}

TEST_F(QuadBatchTest, ScreenBatcherDrawsItsShapes)
{
    CPrimitiveBatcher prims;
    ASSERT_EQ(prims.CreateBuffer(), 1);
    EXPECT_EQ(g_pPrimitiveBatcher, &prims);
    // 0x1FFF80 bytes of 32-byte screen vertices are again 65532 vertices, or 16383 quads.
    EXPECT_EQ(prims.Ring().GetBuffer()->Length(), 0x1FFF80u);
    EXPECT_EQ(prims.Ring().GetBuffer()->Fvf(), 0x1C4u);

    // Begin (130) at 16300 wraps; the 130th add draws all 130; End draws only what followed.
    while (prims.Ring().GetRingPosition() < 16300) {
        prims.Begin(
            prims.Ring().GetRingPosition() + 5000 <= 16300 ? 5000 : 16300 - prims.Ring().GetRingPosition());
        prims.End();
    }
    dev.device->SetFVF(kFvfScreenVertex);
    dev.recorder.Clear();
    prims.Begin(130);
    EXPECT_EQ(prims.Ring().GetLastLockFlags(), kLockDiscard);
    EXPECT_EQ(prims.Ring().GetFirstVertex(), 0u);
    for (int i = 0; i < 130; ++i)
        prims.AddHLine(10, 20, -5, 0xFFFFFFFF);
    prims.AddTriangle(0, 0, 0, 10, 10, 0, 1, 2, 3);
    prims.AddGradientQuad(0, 0, 4, 4, 10, 11, 12, 13);
    prims.End();
    auto draws = dev.recorder.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // The 130th add fills the reservation and draws 130 quads, 260 triangles. The triangle and the
    // gradient quad follow at base vertex 130 × 4 = 520.
    EXPECT_EQ(draws[0]->primitiveCount, 260u);
    EXPECT_EQ(draws[1]->primitiveCount, 4u);
    EXPECT_EQ(draws[1]->baseVertex, 520);
    const auto& line = draws[0]->vertices;
    EXPECT_EQ(line[0].x, 5);
    EXPECT_EQ(line[2].x, 10);
    EXPECT_EQ(line[1].y, 21);
    // Lines carry the coordinates of the solid texel and rhw 1.
    EXPECT_EQ(line[0].u, kSolidU);
    EXPECT_EQ(line[0].v, kSolidV);
    EXPECT_EQ(line[0].rhw, 1.0f);
    const auto& tri = draws[1]->vertices;
    // The triangle's quad repeats point c: its second triangle (c, b, c) is empty.
    EXPECT_EQ(tri[2].x, 10);
    EXPECT_EQ(tri[2].diffuse, 3u);
    EXPECT_EQ(tri[5].x, 10);
    EXPECT_EQ(tri[5].diffuse, 3u);
    // The gradient colours go to corners 0 to 3 and appear in index order 0, 1, 2, 2, 1, 3.
    const uint32_t gradient[6] = { 10, 11, 12, 12, 11, 13 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tri[6 + i].diffuse, gradient[i]);
}

TEST_F(QuadBatchTest, ScreenBatcherLinesAndOutlineCoverTheirPixels)
{
    CPrimitiveBatcher prims;
    ASSERT_EQ(prims.CreateBuffer(), 1);
    dev.device->SetFVF(kFvfScreenVertex);
    dev.device->SetRenderState(RenderState::CullMode, kCullNone);
    dev.device->SetRenderState(RenderState::Lighting, 0);
    dev.device->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    prims.Begin(10);
    prims.AddHLine(10, 20, -5, 0xFFFFFFFF);
    prims.AddRectOutline(30, 30, 40, 40, 0xFFFF0000);
    prims.End();
    Surface* back = nullptr;
    dev.device->GetBackBuffer(&back);
    // Only x 5 to 9 of row 20 may be lit, which matches the line's extent.
    for (uint32_t x = 0; x < 64; ++x)
        EXPECT_EQ(back->ReadArgb(x, 20) & 0xFFFFFF, (x >= 5 && x < 10) ? 0xFFFFFFu : 0u) << x;
    // The bottom edge is one pixel longer than the top one.
    int top = 0, bottom = 0;
    for (uint32_t x = 0; x < 64; ++x) {
        top += (back->ReadArgb(x, 30) & 0xFFFFFF) == 0xFF0000;
        bottom += (back->ReadArgb(x, 40) & 0xFFFFFF) == 0xFF0000;
    }
    // The outline from 30 to 40 covers both ends, so each row has 11 pixels.
    EXPECT_EQ(bottom, 11);
    EXPECT_EQ(top, 11); // the right edge's line starts on the top row
    back->Release();
}

} // namespace

TEST(ScreenVertexTest, FillsEveryFieldOfThePreTransformedLayout)
{
    uint8_t vertex[kScreenVertexBytes];
    std::memset(vertex, 0xCD, sizeof vertex);
    // SetScreenVertex returns the pointer it wrote to, and the 0xCD fill shows that every one of
    // the 32 bytes gets written.
    EXPECT_EQ(SetScreenVertex(vertex, 12.5f, -3.0f, 0x80FF2010u, 0.25f, 0.75f), vertex);
    float f[8];
    uint32_t u[8];
    std::memcpy(f, vertex, sizeof f);
    std::memcpy(u, vertex, sizeof u);
    // The layout is x, y, z = 0, rhw = 1, diffuse, specular = 0, u, v.
    EXPECT_EQ(f[0], 12.5f);
    EXPECT_EQ(f[1], -3.0f);
    EXPECT_EQ(f[2], 0.0f);
    EXPECT_EQ(f[3], 1.0f);
    EXPECT_EQ(u[4], 0x80FF2010u);
    EXPECT_EQ(u[5], 0u);
    EXPECT_EQ(f[6], 0.25f);
    EXPECT_EQ(f[7], 0.75f);
}
