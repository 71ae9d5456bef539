#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>
#include <memory>

#include "area/FieldTerrain.h"
#include "area/HeightGen.h"
#include "area/WorldRandom.h"

namespace {

TEST(HeightGen, CurvePassesThroughTheControlPointsAtTheSegmentStarts)
{
    CHeightGen gen(20);
    const float p[5] = {10.0f, 300.0f, 50.0f, 700.0f, 90.0f};
    std::vector<float> row = gen.SampleCurve(p);
    ASSERT_EQ(row.size(), 20u);
    // Sample k is the curve at position k + 1; segments start at 0, 5, 10, 15, 20.
    EXPECT_FLOAT_EQ(row[4], p[1]);
    EXPECT_FLOAT_EQ(row[9], p[2]);
    EXPECT_FLOAT_EQ(row[14], p[3]);
    EXPECT_FLOAT_EQ(row[19], p[4]);
    // Position 1 of the first segment: t = 0.2 on the cubic from p0 with slope p1 - p0.
    const float m0 = p[1] - p[0];
    const float m1 = ((p[2] - p[1]) * 5.0f + (p[1] - p[0]) * 5.0f) / 10.0f;
    const float a = 2 * p[0] - 2 * p[1] + m0 + m1, b = 3 * p[1] - 3 * p[0] - 2 * m0 - m1;
    const float t = 0.2f;
    EXPECT_FLOAT_EQ(row[0], a * t * t * t + b * t * t + m0 * t + p[0]);
}

TEST(HeightGen, GenerateDrawsTwentyFiveControlValuesAndNeverGoesNegative)
{
    uint32_t state = 12345;
    int32_t draws = 0;
    int32_t border = 0;
    CHeightGen gen(23);
    gen.Generate([&](uint32_t n) {
        ++draws;
        if (n == 128)
            ++border;
        else {
            EXPECT_EQ(n, 768u);
        }
        return StepRandom109(state, n);
    });
    EXPECT_EQ(draws, 25);
    EXPECT_EQ(border, 16);
    float highest = 0.0f;
    for (int32_t u = 0; u < 23; ++u)
        for (int32_t v = 0; v < 23; ++v) {
            EXPECT_GE(gen.Get(u, v), 0.0f);
            highest = std::max(highest, gen.Get(u, v));
        }
    EXPECT_GT(highest, 0.0f);
}

TEST(HeightGen, ConstantControlsGiveAFlatHill)
{
    CHeightGen gen(12);
    gen.Generate([](uint32_t) { return 40u; });
    for (int32_t u = 0; u < 12; ++u)
        for (int32_t v = 0; v < 12; ++v)
            EXPECT_FLOAT_EQ(gen.Get(u, v), 40.0f);
}

TEST(FieldTerrain, HeightIndicesWrapAndNegativeHeightsBecomeZero)
{
    auto t = std::make_unique<CFieldTerrain>();
    for (int32_t i = 0; i < kHeightSamples; ++i)
        for (int32_t j = 0; j < kHeightSamples; ++j)
            t->SetHeight(i, j, static_cast<float>(i * 100 + j));
    EXPECT_EQ(t->GetHeight(80, 3), t->GetHeight(0, 3));
    EXPECT_EQ(t->GetHeight(-1, 3), t->GetHeight(78, 3));  // a negative index has 79 added
    EXPECT_EQ(t->GetHeight(3, 80), t->GetHeight(3, 0));
    t->SetHeight(81, 2, -5.0f);
    EXPECT_EQ(t->GetHeight(1, 2), 0.0f);
}

TEST(FieldTerrain, ResetFlattenMarkAndFind)
{
    auto t = std::make_unique<CFieldTerrain>();
    uint32_t state = 7;
    int32_t draws = 0;
    t->MarkCells(3, 4, 2, 2);
    EXPECT_EQ(t->FindOccupied(0, 0, 40, 40), 1);
    t->ResetHeights(0, [&](uint32_t n) {
        ++draws;
        return StepRandom109(state, n);
    });
    EXPECT_EQ(draws, 6400);
    EXPECT_EQ(t->FindOccupied(0, 0, 40, 40), 0);  // a reset clears the occupancy
    t->MarkCells(3, 4, 2, 2);
    EXPECT_EQ(t->FindOccupied(4, 5, 5, 6), 1);
    EXPECT_EQ(t->FindOccupied(5, 0, 40, 40), 0);
    EXPECT_EQ(t->FindHill(0, 0, 40, 40), 0);
    t->Hill(10, 10) = 1;
    EXPECT_EQ(t->FindHill(10, 10, 11, 11), 1);
    t->Flatten(1, 1, 3, 2);
    EXPECT_EQ(t->GetHeight(2, 2), 0.0f);
    EXPECT_EQ(t->GetHeight(4, 3), 0.0f);
    t->ResetHeights(1, nullptr);
    EXPECT_EQ(t->GetHeight(50, 50), 0.0f);
}

TEST(FieldTerrain, SteepnessAndCellGeometry)
{
    auto t = std::make_unique<CFieldTerrain>();
    t->SetHeight(10, 10, 64.0f);
    t->BuildCells();
    EXPECT_FALSE(t->IsSteep(4, 4, 2, 2));  // a difference of exactly 64 is not steep
    t->SetHeight(10, 10, 65.0f);
    t->BuildCells();
    EXPECT_TRUE(t->IsSteep(4, 4, 2, 2));
    EXPECT_TRUE(t->IsSteep(5, 5, 1, 1));  // cell (10, 10) has the sample as its first corner
    EXPECT_FALSE(t->IsSteep(6, 6, 2, 2));
    const TerrainCell& c = t->Cell(79, 79);
    EXPECT_EQ(c.corner[3][0], 48000.0f);  // the last cell's far corner wraps to sample (0, 0)
    EXPECT_EQ(c.corner[3][2], t->GetHeight(0, 0));
    EXPECT_GT(t->Cell(9, 9).normal[0][2], 0.0f);
    EXPECT_GT(t->Cell(9, 9).normal[1][2], 0.0f);
}

TEST(FieldTerrain, GroundHeightFollowsTheTriangles)
{
    TerrainCell cell;
    // A ramp rising along x: 0 at x = 0, 600 at x = 600.
    BuildTerrainCell(cell, 3, 4, 0.0f, 600.0f, 0.0f, 600.0f);
    EXPECT_NEAR(IntersectTerrainCell(cell, 150.0f, 450.0f), 150.0f, 0.05f);  // first triangle
    EXPECT_NEAR(IntersectTerrainCell(cell, 450.0f, 150.0f), 450.0f, 0.05f);  // second triangle
    BuildTerrainCell(cell, 0, 0, 100.0f, 100.0f, 100.0f, 100.0f);
    EXPECT_NEAR(IntersectTerrainCell(cell, 300.0f, 300.0f), 100.0f, 0.01f);
    EXPECT_EQ(IntersectTerrainCell(cell, 700.0f, 300.0f), -1.0f);  // outside the cell
    BuildTerrainCell(cell, 0, 0, 3000.0f, 3000.0f, 3000.0f, 3000.0f);
    EXPECT_EQ(IntersectTerrainCell(cell, 300.0f, 300.0f), -1.0f);  // above the segment's start
}

TEST(TerrainPatch, VerticesAndRange)
{
    auto t = std::make_unique<CFieldTerrain>();
    t->SetHeight(6, 8, 200.0f);
    t->SetHeight(8, 10, 20.0f);
    CTerrainPatch patch(t.get());
    patch.SetCell(3, 4);
    EXPECT_EQ(patch.CentreX(), 4200.0f);
    EXPECT_EQ(patch.CentreZ(), 5400.0f);
    EXPECT_EQ(patch.Lowest(), 0.0f);
    EXPECT_EQ(patch.Highest(), 200.0f);
    const CTerrainPatch::Vertex* v = patch.Vertices();
    // First triangle: (A0,B1) (A0,B0) (A1,B1); the second vertex is sample (6, 8).
    EXPECT_EQ(v[0].x, -30.0f);
    EXPECT_EQ(v[0].z, 0.0f);
    EXPECT_EQ(v[1].x, -30.0f);
    EXPECT_EQ(v[1].z, -30.0f);
    EXPECT_FLOAT_EQ(v[1].y, 10.0f);
    // The last vertex is (A1,B1); vertex 22 is (A2,B2), sample (8, 10).
    EXPECT_EQ(v[23].x, 0.0f);
    EXPECT_EQ(v[22].x, 30.0f);
    EXPECT_EQ(v[22].z, 30.0f);
    EXPECT_FLOAT_EQ(v[22].y, 1.0f);
}

} // namespace

// The kept normals of every cell, bit for bit those of its heights as they stand now.
void ExpectGroundNormalsCurrent(const CFieldTerrain& t, const char* after)
{
    int32_t stale = 0;
    for (int32_t i = 0; i < kHeightSamples; ++i)
        for (int32_t j = 0; j < kHeightSamples; ++j) {
            plat::Vec4 fresh[2];
            GroundTriangleNormals(t.GetHeight(i, j), t.GetHeight(i + 1, j), t.GetHeight(i, j + 1),
                                  t.GetHeight(i + 1, j + 1), fresh);
            stale += std::memcmp(fresh, t.GroundNormals(i, j), sizeof fresh) != 0 ? 1 : 0;
        }
    EXPECT_EQ(stale, 0) << "after " << after;
}

TEST(FieldTerrain, KeptGroundNormalsFollowEveryHeightChange)
{
    auto t = std::make_unique<CFieldTerrain>();
    uint32_t state = 11;
    t->ResetHeights(0, [&](uint32_t n) { return StepRandom109(state, n); });
    ExpectGroundNormalsCurrent(*t, "a reset");
    // Samples on the wrapping rows are read by the cells at the far edge too.
    for (const auto& [i, j] : {std::pair{0, 0}, {79, 79}, {0, 40}, {40, 79}, {80, 3}, {12, 34}})
        t->SetHeight(i, j, 900.0f + static_cast<float>(i + j));
    ExpectGroundNormalsCurrent(*t, "setting heights");
    t->Flatten(0, 39, 4, 3);
    ExpectGroundNormalsCurrent(*t, "flattening");
    t->ResetHeights(1, nullptr);
    ExpectGroundNormalsCurrent(*t, "a flat reset");
    EXPECT_EQ(t->GroundNormals(5, 5)[0].z, 1.0f);  // flat ground faces straight up
}

TEST(FieldTerrain, InnerCellHeightsAreTheCornersHeights)
{
    auto t = std::make_unique<CFieldTerrain>();
    uint32_t state = 5;
    t->ResetHeights(0, [&](uint32_t n) { return StepRandom109(state, n); });
    t->SetHeight(78, 78, 700.0f);
    t->SetHeight(0, 0, 300.0f);
    for (int32_t i = 0; i < kHeightSamples - 1; ++i)
        for (int32_t j = 0; j < kHeightSamples - 1; ++j) {
            float h[4];
            t->InnerCellHeights(i, j, h);
            ASSERT_EQ(h[0], t->GetHeight(i, j)) << i << ", " << j;
            ASSERT_EQ(h[1], t->GetHeight(i + 1, j)) << i << ", " << j;
            ASSERT_EQ(h[2], t->GetHeight(i, j + 1)) << i << ", " << j;
            ASSERT_EQ(h[3], t->GetHeight(i + 1, j + 1)) << i << ", " << j;
        }
}

TEST(FieldTerrain, SampleRemainderIsTheLibraryRemainderBitForBit)
{
    // Around every sample line of the world and far beyond (where the rounded quotient names the
    // next sample), both signs, and a spread of other places up to the largest accepted.
    std::vector<float> places { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 599.99994f, 600.0f, 9.9999994e8f };
    for (int64_t k = 0; k <= 200000; k += k < 2000 ? 1 : 37) {
        float v = float(k) * kSampleSpacing;
        for (int s = 0; s < 3; ++s)
            v = std::nextafter(v, 0.0f);
        for (int s = 0; s < 7; ++s, v = std::nextafter(v, 2.0e9f))
            places.push_back(v);
    }
    uint32_t seed = 12345u;
    for (int n = 0; n < 20000; ++n) {
        seed = seed * 1664525u + 1013904223u;
        places.push_back(float(seed >> 8) / float(1u << 24) * 1.0e9f);
    }
    const size_t positives = places.size();
    for (size_t n = 0; n < positives; ++n)
        places.push_back(-places[n]);
    for (const float v : places) {
        const float want = std::fmod(v, kSampleSpacing);
        const float got = SampleRemainder(v, int32_t(v / kSampleSpacing));
        uint32_t a = 0, b = 0;
        std::memcpy(&a, &want, 4);
        std::memcpy(&b, &got, 4);
        ASSERT_EQ(a, b) << "at " << v;
    }
}
