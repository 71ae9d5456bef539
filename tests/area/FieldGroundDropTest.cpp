// The field's ground drop against the collision library's segment test it stands in for: the same
// height, bit for bit, or the same miss, for cells of many shapes and points all over them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "area/FieldGroundDrop.h"
#include "area/FieldTerrain.h"
#include "model/Collision.h"

namespace {

using plat::Vec4;

// The two triangle tests as the ground query made them before.
float SegmentDrop(float lx, float lz, const Vec4 v[4], const Vec4& n1, const Vec4& n2)
{
    const Vec4 top { lx, lz, 5000.0f, 1.0f };
    Vec4 q { lx, lz, -1200.0f, 1.0f };
    if (IntersectSegmentTriangle(top, q, v[0], v[1], v[2], n1) >= 0.0f)
        return q.z;
    q = { lx, lz, -1200.0f, 1.0f };
    if (IntersectSegmentTriangle(top, q, v[3], v[2], v[1], n2) >= 0.0f)
        return q.z;
    return -1.0f;
}

TEST(FieldGroundDrop, MatchesTheSegmentTestBitForBit)
{
    struct Heights {
        float h00, h10, h01, h11;
    };
    std::vector<Heights> cells = {
        { 0, 0, 0, 0 }, { 100, 100, 100, 100 }, { 0, 600, 0, 600 }, { 64, 0, 0, 64 }, { 0, 64, 64, 0 },
        { 4999, 0, 0, 4999 }, { 5000, 5000, 5000, 5000 }, { 6000, 0, 0, 0 }, { 1e-3f, 0, 0, 0 }, { 3, 1, 4, 1.5f },
        { -0.0f, 0, -0.0f, 0 }, { -250, 0, -1100, 40 },
        // Heights whose differences overflow, or that are not finite, take no shortcut.
        { 3e38f, 0, -3e38f, 0 }, { std::numeric_limits<float>::infinity(), 0, 0, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 10, 10, 10 },
    };
    std::mt19937 random(36);
    std::uniform_real_distribution<float> height(0.0f, 900.0f);
    for (int k = 0; k < 40; ++k)
        cells.push_back({ height(random), height(random), height(random), height(random) });
    // Corners, edges and the diagonal, where the edge tests decide by their tolerance, then
    // points all over the cell and a little beyond it.
    std::vector<std::pair<float, float>> points = {
        { 0, 0 }, { 600, 600 }, { 0, 600 }, { 600, 0 }, { 300, 300 }, { 300, 300.0001f }, { 299.9999f, 300 },
        { 0, 300 }, { 300, 0 }, { 600, 300 }, { 300, 600 }, { -0.0f, 17 }, { 1e-7f, 599.9999f },
        // Points that are not numbers or not finite take no shortcut.
        { std::numeric_limits<float>::quiet_NaN(), 17 }, { 17, std::numeric_limits<float>::infinity() },
        { -std::numeric_limits<float>::infinity(), 300 },
    };
    std::uniform_real_distribution<float> place(-5.0f, 605.0f);
    for (int k = 0; k < 400; ++k)
        points.emplace_back(place(random), place(random));
    int hits = 0, misses = 0;
    for (const Heights& c : cells) {
        const Vec4 v[4] = { { 0, 600, c.h01, 1 }, { 0, 0, c.h00, 1 }, { 600, 600, c.h11, 1 }, { 600, 0, c.h10, 1 } };
        Vec4 n[2];
        GroundTriangleNormals(c.h00, c.h10, c.h01, c.h11, n);
        for (const auto& [lx, lz] : points) {
            const float want = SegmentDrop(lx, lz, v, n[0], n[1]);
            const float got = DropOntoCell(lx, lz, v, n[0], n[1]);
            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
                << "heights " << c.h00 << " " << c.h10 << " " << c.h01 << " " << c.h11 << " at " << lx << ", " << lz;
            (want == -1.0f ? misses : hits) += 1;
        }
    }
    // Both outcomes are well represented.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 100);
}

} // namespace
