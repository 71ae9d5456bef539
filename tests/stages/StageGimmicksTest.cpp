// The stage gimmicks through the area controller over the authored stage models: which class and
// models each area number gets, the return position of the multi stages, the two rooms of area 16
// and the bobbing props.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "StageTestSupport.h"
#include "area/StageGimmickMarker.h"
#include "area/StageGimmicks.h"
#include "model/Collision.h"

namespace stages_test {
namespace {

// This fixture adds nothing of its own. EnterStage, Leave, ctrl and game come from StageCtrlTest.
class GimmickTest : public StageCtrlTest {};

// None stands both for a null build and for a class that KindOf does not recognise.
enum class Kind { None, Multi, Marker, Se1_2, Se1_1, Se2_1, Empty };

// Returns the kind of the first cast in the listed order that succeeds.
Kind KindOf(IAreaBuilt* b)
{
    if (!b)
        return Kind::None;
    if (dynamic_cast<CStageGimmickMulti*>(b))
        return Kind::Multi;
    if (dynamic_cast<CStageGimmickMarker*>(b))
        return Kind::Marker;
    if (dynamic_cast<CStageGimmickSe1_2*>(b))
        return Kind::Se1_2;
    if (dynamic_cast<CStageGimmickSe1_1*>(b))
        return Kind::Se1_1;
    if (dynamic_cast<CStageGimmickSe2_1*>(b))
        return Kind::Se2_1;
    if (dynamic_cast<CStageGimmickEmpty*>(b))
        return Kind::Empty;
    return Kind::None;
}

// Counts the non-null slots among the static slots, or among the anim slots when statics is false.
int32_t Filled(const CStageGimmick& g, bool statics)
{
    int32_t n = 0;
    for (size_t i = 0; i < (statics ? CStageGimmick::kStaticSlots : CStageGimmick::kAnimSlots); ++i)
        n += statics ? g.Static(i) != nullptr : g.Anim(i) != nullptr;
    return n;
}

TEST_F(GimmickTest, EachAreaNumberBuildsItsGimmick)
{
    struct Case {
        int32_t area;
        Kind kind;
        int32_t statics, anims, meshes;
    } cases[] = {
        {1, Kind::Multi, 9, 0, 8},   {2, Kind::Multi, 9, 0, 8},   {3, Kind::Multi, 9, 0, 8},
        {4, Kind::Multi, 9, 0, 8},   {5, Kind::Multi, 9, 0, 8},   {6, Kind::Multi, 9, 0, 8},
        {7, Kind::Multi, 9, 0, 8},   {8, Kind::Multi, 9, 0, 8},   {13, Kind::Multi, 9, 0, 8},
        {9, Kind::Marker, 1, 1, 2},  {10, Kind::Marker, 1, 1, 2}, {11, Kind::Marker, 1, 1, 2},
        {12, Kind::Marker, 1, 1, 5}, {14, Kind::None, 0, 0, 0},   {15, Kind::None, 0, 0, 0},
        {16, Kind::Se1_2, 4, 0, 4},  {17, Kind::Se1_1, 7, 1, 7},  {18, Kind::Se2_1, 2, 0, 2},
        {19, Kind::None, 0, 0, 0},   {20, Kind::None, 0, 0, 0},   {21, Kind::Empty, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LogLines log;
        IAreaBuilt* built = EnterStage(c.area);
        EXPECT_EQ(KindOf(built), c.kind) << c.area;
        EXPECT_EQ(MeshCount(), uint32_t(c.meshes)) << c.area;
        if (auto* g = dynamic_cast<CStageGimmick*>(built)) {
            EXPECT_EQ(Filled(*g, true), c.statics) << c.area;
            EXPECT_EQ(Filled(*g, false), c.anims) << c.area;
            // The owner tag is (1, area, -1, -1) for every gimmick class.
            EXPECT_EQ(g->Owner(), COwnerTag(1, int16_t(c.area), -1, -1)) << c.area;
        }
        if (auto* multi = dynamic_cast<CStageGimmickMulti*>(built)) {
            // Only area 8 gets the extra instance and clump, and its instance must be bound.
            EXPECT_EQ(multi->ExtraInstance() != nullptr, c.area == 8) << c.area;
            EXPECT_EQ(multi->ExtraClump() != nullptr, c.area == 8) << c.area;
            if (c.area == 8) {
                EXPECT_TRUE(multi->ExtraInstance()->IsBound());
            }
        }
        // The streamed front() is evaluated only when the expectation fails, that is, when
        // Missing() is not empty.
        EXPECT_TRUE(log.Missing().empty()) << c.area << ": " << log.Missing().front();
        Leave();
        EXPECT_EQ(ctrl->GetStageObject(), nullptr);
        // Leaving must free every mesh the area made, back to zero.
        EXPECT_EQ(MeshCount(), 0u) << c.area;
    }
}

TEST_F(GimmickTest, MultiStagesNameTheirSetAndHandOverTheCentre)
{
    // Area 13 reuses area 6's set se4_3.
    const std::pair<int32_t, const char*> sets[] = {{1, "se1_5"}, {2, "se2_3"}, {3, "se2_4"}, {4, "se3_2"}, {5, "se3_4"},
                                                    {6, "se4_3"}, {7, "se4_5"}, {8, "se4_7"}, {13, "se4_3"}};
    for (auto [area, file] : sets) {
        auto* multi = dynamic_cast<CStageGimmickMulti*>(EnterStage(area));
        ASSERT_TRUE(multi) << area;
        EXPECT_STREQ(multi->ModelFile()->Name(), file);
        // Characters 2 and 4 of the file name give the set digits. For example, "se2_3" becomes
        // "MDL_se2_3", and the nine suffixes then make MDL_se2_3fl0 through MDL_se2_3ob3.
        const std::string digits = std::string("MDL_se") + file[2] + "_" + file[4];
        const char* suffixes[9] = {"fl0", "fl1", "fl2", "fl3", "fl4", "ob0", "ob1", "ob2", "ob3"};
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(multi->Rows()[i].model, digits + suffixes[i]) << area;
            ASSERT_TRUE(multi->Static(i));
            EXPECT_EQ(multi->Static(i)->Mesh().model->entry->name, digits + suffixes[i]);
        }
        // The authored centre of each set stands at 100 times its first area, turned a quarter.
        const float x = area == 13 ? 600.0f : 100.0f * float(area);
        const AreaPos expected{{x, -200.0f, 5.0f, std::numbers::pi_v<float> / 2}};
        const AreaPos got = ctrl->GetStageFieldPosition();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got.v[i], expected.v[i], 1e-5) << area << " word " << i;
        Leave();
    }
    // The shared rows keep the set they are written for.
    auto* again = dynamic_cast<CStageGimmickMulti*>(EnterStage(2));
    ASSERT_TRUE(again);
    // After every other set has been entered, area 2's first row still names its own file.
    EXPECT_STREQ(again->Rows()[0].model, "MDL_se2_3fl0");
}

TEST_F(GimmickTest, AreaSixteenAlternatesItsRoomsThroughTheExit)
{
    auto* stage = dynamic_cast<CStageGimmickSe1_2*>(EnterStage(16));
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->Room(), 0);
    struct Step {
        int32_t room, statics, anims;
    } steps[] = {{1, 7, 1}, {0, 4, 0}, {1, 7, 1}, {0, 4, 0}};
    for (const Step& s : steps) {
        const CStageStaticModel* before = stage->Static(0);
        // An exit request switches the room. The stage object stays the same pointer, and its
        // models are rebuilt for the new room.
        ctrl->HandleExitRequest(AreaPos{});
        EXPECT_EQ(ctrl->GetStageObject(), stage) << "the stage is rebuilt, not replaced";
        EXPECT_EQ(stage->Room(), s.room);
        EXPECT_EQ(game.party.room, s.room);
        EXPECT_EQ(Filled(*stage, true), s.statics);
        EXPECT_EQ(Filled(*stage, false), s.anims);
        EXPECT_EQ(stage->StaticCount(), s.statics);
        EXPECT_EQ(stage->Owner().v[3], s.room);
        // The fourth owner word carries the room number, on the stage and on its statics alike.
        EXPECT_EQ(stage->Static(0)->Owner().v[3], s.room);
        EXPECT_EQ(MeshCount(), uint32_t(s.statics)) << "a mesh of the old room survived";
        EXPECT_NE(stage->Static(0), before);
        // Each room's floor has its own height.
        plat::Vec4 at{100, -300, 35, 1};  // between the two floors: only this room's can answer
        // A probe at z 35 lies between the floors, so it lands on 40 in room 1 and on 30 in room
        // 0.
        EXPECT_EQ(GetGroundHeight(at, kSurfaceFloor), s.room ? 40.0f : 30.0f);
    }
}

TEST_F(GimmickTest, BobbingPropsTurnAtTheirAbsoluteBounds)
{
    auto* multi = dynamic_cast<CStageGimmickMulti*>(EnterStage(1));
    ASSERT_TRUE(multi);
    // Prop 6 starts above the upper bound: it still rises once, then falls.
    multi->Static(6)->SetPosition({0, 60, 0, 1});
    StageView view;
    float first7 = 0;
    float lowest[3] = {1e9f, 1e9f, 1e9f}, highest[3] = {-1e9f, -1e9f, -1e9f};
    int32_t turns[3] = {0, 0, 0};
    // These are the props' starting direction flags: prop 7 starts at 1. A flag of 0 must turn
    // above 50 and a flag of 1 below -50.
    int32_t direction[3] = {0, 1, 0};
    for (int frame = 0; frame < 2000; ++frame) {
        const float y6 = multi->Static(6)->GetPosition().y;
        multi->Update(&view);
        if (frame == 0) {
            EXPECT_GE(multi->Static(6)->GetPosition().y, y6);
            EXPECT_EQ(multi->Direction(0), 1);
            first7 = multi->Static(7)->GetPosition().y;
            EXPECT_LE(first7, 0.0f) << "the prop whose flag starts at 1 falls first";
        }
        for (size_t i = 0; i < 3; ++i) {
            const float y = multi->Static(6 + i)->GetPosition().y;
            if (frame > 0) {
                lowest[i] = std::min(lowest[i], y);
                highest[i] = std::max(highest[i], y);
            }
            if (multi->Direction(i) != direction[i]) {
                ++turns[i];
                // A turn from flag 0 has to happen above 50, and a turn from flag 1 below -50.
                EXPECT_TRUE(direction[i] == 0 ? y > 50.0f : y < -50.0f) << i << " turned at " << y;
                direction[i] = multi->Direction(i);
            }
            const CCollisionMesh* mesh = multi->Static(6 + i)->Mesh().collision.get();
            ASSERT_TRUE(mesh);
            // The collision mesh's world translation in y must equal the prop's y on every frame.
            EXPECT_EQ(mesh->world.m[3][1], y) << "the collision follows the prop";
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(turns[i], 4) << i;
        EXPECT_GE(lowest[i], -54.0f) << i;
        // Prop 6 may reach 64 because it starts at 60. The others stay within 54 of the centre and
        // must also dip below -50.
        EXPECT_LE(highest[i], i == 0 ? 64.0f : 54.0f) << i;
        EXPECT_LT(lowest[i], -50.0f) << i;
    }
    EXPECT_EQ(multi->BossFlag(), 0);
    // Each toggle flips the boss flag between 0 and 1.
    multi->ToggleBossFlag();
    EXPECT_EQ(multi->BossFlag(), 1);
    multi->ToggleBossFlag();
    EXPECT_EQ(multi->BossFlag(), 0);
}

TEST_F(GimmickTest, CommonPassesDrawEveryModelOnce)
{
    for (int32_t area : {16, 17, 18, 21}) {
        auto* g = dynamic_cast<CStageGimmick*>(EnterStage(area));
        ASSERT_TRUE(g) << area;
        DrawLog log;
        StageView view;
        g->Update(&view);
        // One update draws each static model exactly once, as counted by the DrawLog.
        EXPECT_EQ(int32_t(log.drawn.size()), Filled(*g, true)) << area;
        if (g->Anim(0)) {
            EXPECT_EQ(g->Anim(0)->Instance()->Frame(), 1) << area << ": the animated model moved on once";
        }
        Leave();
    }
}

} // namespace
} // namespace stages_test

namespace stages_test {
namespace {

// A stage or town whose model file was not loaded builds what it can and runs its frames.
TEST_F(GimmickTest, MissingModelFilesBuildNothingAndNeverCrash)
{
    // The cases cover two towns and several stage files, including se4_8, which area 8 needs only
    // for its extra clump.
    struct Case {
        int32_t kind, number;
        const char* file;
    } cases[] = {{0, 0, "town01"}, {0, 2, "town03"}, {1, 1, "se1_5"}, {1, 8, "se4_8"}, {1, 9, "se1_6"},
                 {1, 12, "se4_9"}, {1, 16, "se1_2"}, {1, 17, "se1_1"}};
    // The remembered names are cleared before the loop, so each case's first entry logs its
    // missing file again.
    ForgetLoggedStageNames();
    for (const Case& c : cases) {
        UnloadStageModel(c.file);
        {
            LogLines log;
            IAreaBuilt* built = c.kind == 0 ? EnterTown(c.number) : EnterStage(c.number);
            ASSERT_TRUE(built) << c.file;
            EXPECT_FALSE(log.Missing().empty()) << c.file << ": the missing file is logged";
            StageView view;
            if (auto* town = dynamic_cast<CStageBase*>(built)) {
                // With its file gone, a town or stage base has no first static model, and its
                // update must still run.
                EXPECT_FALSE(town->Static(0));
                town->Update(&view);
            }
            if (auto* multi = dynamic_cast<CStageGimmickMulti*>(built)) {
                // Area 1 builds none of its nine statics, while area 8 builds all nine and lacks
                // only the extra clump.
                EXPECT_EQ(Filled(*multi, true), c.number == 1 ? 0 : 9) << "area 8 builds its own set without se4_8";
                EXPECT_FALSE(multi->ExtraClump());
            }
            if (auto* g = dynamic_cast<CStageGimmick*>(built)) {
                g->Update(&view);
                if (auto* marker = dynamic_cast<CStageGimmickMarker*>(built)) {
                    // The marker paths run directly as well, with no models behind them.
                    marker->UpdateMarkers();
                    marker->StepPlatform();
                }
            }
            // Building the same place again logs nothing new.
            Leave();
            log.lines.clear();
            // The built object is not needed here; only the log from this second entry is checked.
            c.kind == 0 ? EnterTown(c.number) : EnterStage(c.number);
            EXPECT_TRUE(log.Missing().empty()) << c.file << ": " << log.Missing().front();
            Leave();
        }
        ReloadStageModel(c.file);
    }
}

} // namespace
} // namespace stages_test
