// The marker stage of areas 9-12 over the authored se1_6 and se4_9: the generator draws of every
// marker, the grid of cells, the positions and stage value handed to the controller, the driver's
// start, the platform that follows it, area 12's hit clumps, and the markers' alpha ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "StageTestSupport.h"
#include "app/Random.h"
#include "area/AreaRandom.h"
#include "area/StageGimmickMarker.h"
#include "model/Collision.h"

namespace stages_test {
namespace {

// Each test in this fixture enters its stage through Enter, which reseeds the MT generator with
// 777. Replay can then redraw the same cells from that same seed.
class MarkerTest : public StageCtrlTest {
protected:
    // Seeds the MT generator, builds the area through EnterStage and casts the result. When the
    // area did not build a marker stage, the expectation fails with the area number and null is
    // returned.
    CStageGimmickMarker* Enter(int32_t area)
    {
        SeedMtRandom(777);
        auto* m = dynamic_cast<CStageGimmickMarker*>(EnterStage(area));
        EXPECT_TRUE(m) << area;
        return m;
    }
};

// What one marker's construction must have drawn, replayed from the generators' documented order.
struct ExpectedMarker {
    // cellX and cellZ index the 10x10 marker grid as cellX * 10 + cellZ, so cell (3, 7) is slot
    // 37.
    int32_t life, cellX, cellZ;
    float rise, height, spin;
    std::string clump;
};

// Reseeds both generators and redraws each marker in construction order. AreaRandom is called ten
// times per marker: life, rise, two place draws, two percent draws, height, spin, its sign and the
// clump. That count is what the first test checks through GetAreaRandomCalls.
std::vector<ExpectedMarker> Replay(int32_t area, uint32_t areaSeed, uint32_t mtSeed)
{
    SeedAreaRandom(areaSeed);
    SeedMtRandom(mtSeed);
    uint8_t grid[100] = {};
    const bool wide = area >= 10;
    std::vector<ExpectedMarker> out;
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        ExpectedMarker e;
        e.life = int32_t(AreaRandom(150)) + 90;
        e.rise = float(AreaRandom(20) + 5);
        // The central block is marked again before every cell draw. Wide areas (10 and up) mark x
        // and z from 2 to 7, which is 36 cells; area 9 marks 3 to 6, which is 16 cells. These are
        // the centralTaken values below.
        for (int32_t x = wide ? 2 : 3; x <= (wide ? 7 : 6); ++x)
            for (int32_t z = wide ? 2 : 3; z <= (wide ? 7 : 6); ++z)
                grid[x * 10 + z] = 1;
        AreaRandom(wide ? 2000 : 6000);
        AreaRandom(wide ? 2000 : 6000);
        AreaRandom(100);
        AreaRandom(100);
        e.height = float(AreaRandom(7400) + 600);
        do {
            e.cellX = int32_t(MtRandom() % 10);
            e.cellZ = int32_t(MtRandom() % 10);
        } while (grid[e.cellX * 10 + e.cellZ]);
        grid[e.cellX * 10 + e.cellZ] = 1;
        e.spin = float(AreaRandom(15)) * 0.001f;
        if (AreaRandom(100) > 50)
            e.spin = -e.spin;
        // The clump suffix is the draw plus one, and the prefix is se1_6ro for every area, 12
        // included.
        e.clump = "CMP_se1_6ro" + std::to_string(AreaRandom(6) + 1);
        out.push_back(e);
    }
    return out;
}

TEST_F(MarkerTest, MarkersTakeTheirDrawsInOrderAndFreeCellsOfTheGrid)
{
    struct Case {
        int32_t area;
        int32_t centralTaken;
        float spacing;
    } cases[] = {{9, 16, 800}, {10, 36, 1500}, {11, 36, 800}, {12, 36, 800}};
    for (const Case& c : cases) {
        CStageGimmickMarker* m = Enter(c.area);
        ASSERT_TRUE(m);
        EXPECT_EQ(GetAreaRandomCalls(), uint32_t(kMarkerCount * 10)) << c.area;
        // The expected draws start from the controller's first area seed and the same MT seed 777
        // that Enter used.
        const std::vector<ExpectedMarker> expected = Replay(c.area, ctrl->GetSeed(0), 777);
        std::set<int32_t> cells;
        for (int32_t i = 0; i < kMarkerCount; ++i) {
            const StageMarker& got = m->Marker(i);
            const ExpectedMarker& e = expected[i];
            EXPECT_EQ(got.life, e.life) << c.area << " marker " << i;
            EXPECT_EQ(got.rise, e.rise);
            EXPECT_EQ(got.position.z, e.height);
            EXPECT_EQ(got.spin, e.spin);
            EXPECT_EQ(got.cellX, e.cellX);
            EXPECT_EQ(got.cellZ, e.cellZ);
            ASSERT_TRUE(got.clump);
            EXPECT_EQ(got.clump->record->entry->name, e.clump);
            EXPECT_EQ(got.position.x, float(got.cellX - 5) * c.spacing);
            EXPECT_EQ(got.position.y, float(got.cellZ - 5) * c.spacing);
            EXPECT_EQ(got.position.w, 1.0f);
            cells.insert(got.cellX * 10 + got.cellZ);
        }
        // The set collapses duplicates, so its size equals the marker count only when every cell
        // is distinct.
        EXPECT_EQ(cells.size(), size_t(kMarkerCount)) << "two markers share a cell";
        int32_t taken = 0;
        for (int32_t i = 0; i < 100; ++i)
            taken += GetMarkerGrid()[i];
        // Each marker adds one taken slot to the central block. For area 9 that is 16 +
        // kMarkerCount.
        EXPECT_EQ(taken, c.centralTaken + kMarkerCount) << c.area;
        Leave();
    }
}

TEST_F(MarkerTest, StagesHandTheControllerTheirPositionsAndValue)
{
    // The drivers move their node 10 units a frame along x; DMY_marker01 is (10, 20, 30, 1).
    struct Case {
        int32_t area;
        bool sameField;
        float x;
    } cases[] = {
        {9, false, 20}, {9, true, 4210}, {10, false, 20}, {10, true, 20}, {11, false, 20}, {11, true, 23410},
    };
    for (const Case& c : cases) {
        if (c.sameField)
            game.ChangeAreaByKind(1, c.area);  // the previous field is this one
        else
            game.ChangeAreaByKind(0, 0);
        ctrl->SetStageValue(0);
        CStageGimmickMarker* m = Enter(c.area);
        ASSERT_TRUE(m);
        EXPECT_EQ(ctrl->GetStageValue(), 1) << c.area;
        const AreaPos got = ctrl->GetStageFieldPosition();
        // A first entry expects x = 10 + 10 (the dummy's x plus one driver step). Re-entering the
        // same field moves x for areas 9 and 11 but not for 10. The w word handed over is 2.
        const float want[4] = {c.x, 20, 30, 2};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got.v[i], want[i], 1e-3) << c.area << (c.sameField ? " again" : "") << " word " << i;
        const plat::Vec4& last = m->LastPlatformPosition();
        // The controller's field position and the platform's last position must match in all four
        // words.
        EXPECT_EQ((AreaPos{{last.x, last.y, last.z, last.w}}), got);
        Leave();
        EXPECT_EQ(ctrl->GetStageValue(), 0) << c.area;
    }
}

TEST_F(MarkerTest, AreaTwelveStandsFixedWithThreeBlockingClumps)
{
    // The segment crosses where the first hit clump stands.
    auto blocked = [] {
        // This is a 100-unit segment along y at height 100. SegmentQueryAny returns a value of
        // zero or more when any surface in the mask is hit.
        plat::Vec4 a{-1587, -9111 - 50, 100, 1}, b{-1587, -9111 + 50, 100, 1};
        return SegmentQueryAny(a, b, 0xFFFFFFFFu) >= 0.0f;
    };
    CStageGimmickMarker* nine = Enter(9);
    ASSERT_TRUE(nine);
    EXPECT_FALSE(blocked());
    Leave();

    ctrl->SetStageValue(7);
    CStageGimmickMarker* m = Enter(12);
    ASSERT_TRUE(m);
    EXPECT_EQ(ctrl->GetStageValue(), 7) << "area 12 leaves the stage value";
    EXPECT_EQ(ctrl->GetStageFieldPosition(), (AreaPos{{82, -11122, 910, std::numbers::pi_v<float>}}));
    EXPECT_FALSE(m->Driver()->IsBound());
    for (size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(m->HitClump(i)) << i;
    // Row 3, column 0 of the local matrix is the second hit clump's x translation.
    EXPECT_EQ(m->HitClump(1)->local.m[3][0], -2919.8f);
    EXPECT_TRUE(m->Se4_7Instance() && m->Se4_7Instance()->IsBound());
    EXPECT_TRUE(blocked());
    StageView view;
    // One update moves the se4_7 instance on to frame 1.
    m->Update(&view);
    EXPECT_EQ(m->Se4_7Instance()->Frame(), 1);
    EXPECT_EQ(m->Marker(0).age, 0) << "area 12's markers never move";
    Leave();
    // After Leave the hit clumps' collision no longer answers the segment query.
    EXPECT_FALSE(blocked());
    EXPECT_EQ(ctrl->GetStageValue(), 0);
}

TEST_F(MarkerTest, DriversHoldAtTheirStepsAndThePlatformFollowsOneCallBehind)
{
    CStageGimmickMarker* ten = Enter(10);
    ASSERT_TRUE(ten);
    StageView view;
    for (int frame = 0; frame < 400; ++frame)
        ten->Update(&view);
    // After 400 updates the driver reads 420, so its frame is not a count of updates. It stops at
    // the step's hold frame.
    EXPECT_EQ(ten->Driver()->Frame(), 420) << "step 0 of area 10 holds at frame 420";
    EXPECT_EQ(ten->Playing(), 0);
    Leave();

    CStageGimmickMarker* nine = Enter(9);
    ASSERT_TRUE(nine);
    const plat::Vec4 before = nine->LastPlatformPosition();
    // StepPlatform places the platform at the previously stored position, then moves the stored
    // position 10 along x.
    nine->StepPlatform();
    const plat::Vec4 platform = nine->Anim(0)->GetPosition();
    EXPECT_EQ(platform.x, before.x) << "the platform takes the position of the previous call";
    EXPECT_NEAR(nine->LastPlatformPosition().x, before.x + 10.0f, 1e-3);
    EXPECT_EQ(nine->LastPlatformPosition().w, 1.0f);
    // The platform's floor (300 above its node) moved with it.
    plat::Vec4 on{platform.x + 100, platform.y - 300, platform.z + 350, 1};
    // The probe is offset by (100, -300) and stands 350 above the node, which is 50 above the
    // floor at node z + 300.
    EXPECT_NEAR(GetGroundHeight(on, kSurfaceFloor), platform.z + 300.0f, 1e-3);
    for (int frame = 0; frame < 300; ++frame)
        nine->Update(&view);
    EXPECT_EQ(nine->Driver()->Frame(), 479) << "area 9 plays its driver to the end";
    EXPECT_EQ(nine->Playing(), 0);
}

TEST_F(MarkerTest, MarkersFadeInRiseAndFadeOutBeforeTheyRestart)
{
    CStageGimmickMarker* m = Enter(9);
    ASSERT_TRUE(m);
    const StageMarker& marker = m->Marker(0);
    const int32_t life = marker.life;
    const float start = marker.position.z;
    const float rise = marker.rise;
    // Alpha is read from the marker clump's first child.
    auto alpha = [&] { return marker.clump->Child(0)->localAlpha; };
    for (int32_t frame = 1; frame < life; ++frame) {
        m->UpdateMarkers();
        // The alpha ramp reads it from this value. Take life 120: frame 10 has left = 111, so
        // alpha = 10 * 0.025 = 0.25; frame 100 has left = 21, so alpha = 21 * 0.025 = 0.525.
        const int32_t left = life - frame + 1;  // the life the frame began with
        const float expected = left < 40 ? float(left) * 0.025f : float(std::min(frame, 40)) * 0.025f;
        ASSERT_FLOAT_EQ(alpha(), expected) << "frame " << frame;
        ASSERT_EQ(marker.position.z, start + rise * float(frame));
    }
    // The loop ends at frame life - 1, where left is 2.
    ASSERT_FLOAT_EQ(alpha(), 2 * 0.025f);
    const int32_t oldCell = marker.cellX * 10 + marker.cellZ;
    // One more update ends the life. The marker restarts at age 0, shows the first fade-in step,
    // draws a new life and claims a new cell.
    m->UpdateMarkers();
    EXPECT_FLOAT_EQ(alpha(), 0.025f);
    EXPECT_EQ(marker.age, 0) << "the marker started again";
    EXPECT_GE(marker.life, 90);
    EXPECT_EQ(GetMarkerGrid()[marker.cellX * 10 + marker.cellZ], 1);
    int32_t taken = 0;
    for (int32_t i = 0; i < 100; ++i)
        taken += GetMarkerGrid()[i];
    EXPECT_EQ(taken, 16 + kMarkerCount) << "the old cell " << oldCell << " was freed for the new one";
}

} // namespace
} // namespace stages_test
