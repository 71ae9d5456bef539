// The towns over their authored models: what each town number builds, where its rows stand, what
// leaving frees, and the zone and level-of-detail choices of town 0's frame operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "StageTestSupport.h"
#include "area/TownStages.h"
#include "model/CollisionMesh.h"

namespace stages_test {
namespace {

// An empty subclass that gives these tests their own suite name. It shares the fixture's one-time
// model load.
class TownTest : public StageCtrlTest {};

TEST_F(TownTest, EachTownNumberBuildsItsModelsAndLeavingFreesThem)
{
    // The expected counts of filled static slots, filled animated slots and live collision meshes
    // after entering each town. Town 5 still yields a stage, but it has no model file and builds
    // nothing.
    struct Case {
        int32_t town;
        int32_t statics, anims, meshes;
        const char* file;  // null: no model file
    } cases[] = {
        {0, 32, 11, 29, "town01"}, {1, 20, 9, 20, "town02"}, {2, 34, 0, 24, "town03"},
        {3, 16, 1, 16, "town04"},  {4, 7, 0, 7, "town05"},   {5, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh collector for each town, so Missing only sees lines from this entry.
        LogLines log;
        auto* stage = dynamic_cast<CTownStage*>(EnterTown(c.town));
        ASSERT_TRUE(stage) << c.town;
        EXPECT_EQ(stage, ctrl->GetTownStage());
        EXPECT_EQ(stage->TownNumber(), c.town);
        int32_t statics = 0, anims = 0;
        for (size_t i = 0; i < CStageBase::kStaticSlots; ++i)
            statics += stage->Static(i) != nullptr;
        for (size_t i = 0; i < CStageBase::kAnimSlots; ++i)
            anims += stage->Anim(i) != nullptr;
        EXPECT_EQ(statics, c.statics) << c.town;
        EXPECT_EQ(anims, c.anims) << c.town;
        EXPECT_EQ(MeshCount(), uint32_t(c.meshes)) << c.town;
        if (c.file) {
            EXPECT_STREQ(stage->ModelFile()->Name(), c.file);
        } else {
            EXPECT_FALSE(stage->ModelFile());
        }
        // gtest builds the message only on failure, so front() is reached only when a missing line
        // exists.
        EXPECT_TRUE(log.Missing().empty()) << c.town << ": " << log.Missing().front();
        if (c.statics) {
            EXPECT_EQ(stage->Static(0)->Owner(), COwnerTag(0, int16_t(c.town), -1, -1));
        }
        Leave();
        EXPECT_EQ(ctrl->GetTownStage(), nullptr);
        // Zero again after leaving shows that every mesh the town made was freed with it.
        EXPECT_EQ(MeshCount(), 0u) << c.town;
    }
    // Numbers outside 0 to 5 give no stage at all.
    for (int32_t town : {-1, 6, 100})
        EXPECT_EQ(EnterTown(town), nullptr) << town;
}

TEST_F(TownTest, RowsThatShareARecordStandTogetherWithMeshesOfTheirOwn)
{
    auto* town04 = dynamic_cast<CTownStage*>(EnterTown(3));
    ASSERT_TRUE(town04);
    std::set<const CCollisionMesh*> meshes;
    // Rows 12, 14 and 15 share one model name and row 12's x and y. A set size of 3 shows each row
    // still has its own registered collision mesh.
    for (size_t row : {12, 14, 15}) {
        const CStageStaticModel* m = town04->Static(row);
        ASSERT_TRUE(m && m->Mesh().collision && m->Mesh().collision->IsRegistered()) << row;
        EXPECT_STREQ(m->Mesh().model->entry->name, "MDL_sr4obj2_2");
        EXPECT_EQ(m->GetPosition().x, town04->Static(12)->GetPosition().x);
        EXPECT_EQ(m->GetPosition().y, town04->Static(12)->GetPosition().y);
        meshes.insert(m->Mesh().collision.get());
    }
    EXPECT_EQ(meshes.size(), 3u);
    Leave();

    auto* town03 = dynamic_cast<CTownStage*>(EnterTown(2));
    ASSERT_TRUE(town03);
    // Each pair is (row, the row whose position it copies), with w expected to be exactly 1.
    const std::pair<size_t, size_t> sharing[] = {{4, 0}, {5, 1}, {6, 2}, {7, 3}, {17, 13}, {18, 14},
                                                 {19, 15}, {20, 16}, {23, 22}};
    for (auto [row, owner] : sharing) {
        const plat::Vec4& a = town03->Static(row)->GetPosition();
        const plat::Vec4& b = town03->Static(owner)->GetPosition();
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == 1.0f) << row;
    }
    // Row 22 gives row 23 its position but differs from row 21 in y, so sharing follows the listed
    // pairs rather than neighbouring rows.
    EXPECT_NE(town03->Static(22)->GetPosition().y, town03->Static(21)->GetPosition().y);
    Leave();

    // Town 0's first three animated rows name a clump and an animation: they are instances.
    auto* town01 = dynamic_cast<CTownStage*>(EnterTown(0));
    ASSERT_TRUE(town01);
    for (size_t row = 0; row < 3; ++row) {
        ASSERT_TRUE(town01->Anim(row));
        EXPECT_TRUE(town01->Anim(row)->Instance() && town01->Anim(row)->Instance()->IsBound()) << row;
        EXPECT_FALSE(town01->Anim(row)->Clump()) << row;
    }
    // Rows 9 and 10 stand on placement records, turned by their angles.
    const plat::Mat4& ship = town01->Anim(10)->Instance()->UpdateWorldMatrix();
    EXPECT_NEAR(ship.m[0][0], -1.0f, 1e-6);  // a half turn about z
    // The translation sits in the fourth row of the matrix, so the ship stands at x = -4000.
    EXPECT_EQ(ship.m[3][0], -4000.0f);
}

// Town 0's passes draw these rows for a viewer at (p0, p1).
struct ZoneCase {
    float p0, p1;
    std::set<size_t> drawn;
    bool ridesUpdated;  // the group-3 animated models move on
};

// Fills the inclusive ranges, then erases the minus rows and adds the plus rows. For example,
// Rows({{0, 28}}, {5, 11}, {29, 31}) gives rows 0–28 without 5 and 11, plus 29 and 31: 29 rows.
std::set<size_t> Rows(std::initializer_list<std::pair<size_t, size_t>> ranges, std::initializer_list<size_t> minus = {},
                      std::initializer_list<size_t> plus = {})
{
    std::set<size_t> out;
    for (auto [a, b] : ranges)
        for (size_t i = a; i <= b; ++i)
            out.insert(i);
    for (size_t i : minus)
        out.erase(i);
    out.insert(plus.begin(), plus.end());
    return out;
}

TEST_F(TownTest, TownZeroChoosesRowsByZoneAndDistance)
{
    // The pairs 2400/2401, 599/600 and -3000/-3001 sit on either side of each bound, so each
    // comparison is shown to be strict.
    const ZoneCase cases[] = {
        // Outside every zone, near: everything but the far versions.
        {0, 0, Rows({{0, 28}}, {}, {31}), true},
        // On the bounds: p1 = 1600 is not beyond, p0 = 600 is not inside zone A.
        {0, 1600, Rows({{0, 28}}, {}, {31}), true},
        {0, 1601, Rows({{0, 28}}, {5, 11}, {29, 31}), true},
        {600, 5000, Rows({{0, 28}}, {5, 11, 8, 25, 26}, {29, 30, 31}), true},
        {0, 4900, Rows({{0, 28}}, {5, 11, 8, 25, 26}, {29, 30, 31}), true},
        {0, 2400, Rows({{0, 28}}, {5, 11}, {29, 31}), true},
        {0, 2401, Rows({{0, 28}}, {5, 11, 8}, {29, 30, 31}), true},
        // Zone A.
        {599, 5000, Rows({{0, 28}}, {0, 2, 3, 5, 7, 9, 10, 12, 14, 15, 18, 20, 21, 23, 25, 26, 11, 8}, {29, 30, 31}),
         true},
        // Zone B, near side: row 12 stays without zone C.
        {0, -5000, Rows({{0, 28}}, {0, 2, 3, 7, 9, 10, 16, 17, 18, 20, 21, 27, 28}, {31}), true},
        // The far corner: three group-3 rows and the rides stop.
        {-3001, -3201, Rows({{0, 28}}, {21, 25, 28}, {31}), false},
        {-3000, -3201, Rows({{0, 28}}, {}, {31}), true},
    };
    auto* town = dynamic_cast<CTownStage01*>(EnterTown(0));
    ASSERT_TRUE(town);
    // Maps each static model pointer back to its row. at() throws for a drawn model that is not
    // among the 32 rows, which fails the test.
    std::map<const CStageStaticModel*, size_t> rowOf;
    for (size_t i = 0; i < 32; ++i)
        rowOf[town->Static(i)] = i;
    for (const ZoneCase& c : cases) {
        // A fresh log for each case, so only this Update's draws are counted.
        DrawLog log;
        StageView view{{c.p0, c.p1, 0, 1}, true};
        // The first animated instance's frame before the update. A changed frame afterwards means
        // the rides moved on.
        const int32_t before = town->Anim(0)->Instance()->Frame();
        town->Update(&view);
        std::set<size_t> drawn;
        for (const CStageStaticModel* m : log.drawn)
            drawn.insert(rowOf.at(m));
        EXPECT_EQ(drawn, c.drawn) << c.p0 << ", " << c.p1;
        // Comparing sets alone would hide a duplicate draw, so the vector length must also match
        // the set's.
        EXPECT_EQ(log.drawn.size(), drawn.size()) << "a row drawn twice at " << c.p0 << ", " << c.p1;
        EXPECT_EQ(town->Anim(0)->Instance()->Frame() != before, c.ridesUpdated) << c.p0 << ", " << c.p1;
    }
    // One more update in zone B leaves the zone values that the town reports back.
    StageView zoneB{{0, -5000, 0, 1}, true};
    town->Update(&zoneB);
    EXPECT_EQ(town->ZoneB(), 2);
    EXPECT_EQ(town->ZoneA(), 0);
}

TEST_F(TownTest, OtherTownsDrawEachModelOncePerFrame)
{
    for (int32_t number = 1; number <= 4; ++number) {
        auto* town = dynamic_cast<CTownStage*>(EnterTown(number));
        ASSERT_TRUE(town);
        DrawLog log;
        // A viewer far from everything. Each of towns 1–4 must then draw every filled static slot
        // exactly once.
        StageView far{{1e6f, 1e6f, 0, 1}, true};
        town->Update(&far);
        std::set<const CStageStaticModel*> unique(log.drawn.begin(), log.drawn.end());
        int32_t statics = 0;
        for (size_t i = 0; i < CStageBase::kStaticSlots; ++i)
            statics += town->Static(i) != nullptr;
        EXPECT_EQ(int32_t(log.drawn.size()), statics) << number;
        EXPECT_EQ(unique.size(), log.drawn.size()) << number;
        Leave();
    }
}

} // namespace
} // namespace stages_test
