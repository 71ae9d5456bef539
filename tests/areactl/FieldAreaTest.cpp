// The field area over the controller with the recording game: the generator's draws, the same field
// from the same seed, hills, the start point, ground heights, portals and what the model nodes spawn.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "AreaCtrlFixture.h"
#include "ModelTestSupport.h"
#include "area/FieldArea.h"
#include "area/FieldLayout.h"
#include "area/FieldMapCopy.h"
#include "area/WorldData.h"
#include "model/Collision.h"

namespace areactl_test {
namespace {

struct WorldChoice {
    // Fields in aggregate order: type, sub-kind, hills, density, spawn class. For example, {7, 0,
    // 3, 2} is type 7 with hills 3 and density 2; density defaults to 2 and the rest to 0.
    int32_t type = 0, subKind = 0, hills = 0, density = 2, spawnClass = 0;
};

class FieldAreaTest : public AreaCtrlTest {
protected:
    // Makes the world of words 1, 2, 3 current with these settings; with a record, its layout is used.
    void UseWorld(const WorldChoice& c, bool withRecord)
    {
        // Only word 0 carries the world settings; words 1 and 2 are plain, and word 1's text "b"
        // is what the rules tests read back.
        AreaWord first = MakeWord(1, 1, "a");
        first.fieldType = c.type;
        first.subKind = c.subKind;
        first.hills = c.hills;
        first.density = c.density;
        first.spawnClass = c.spawnClass;
        SetWords({{0, first}, {1, MakeWord(2, 2, "b")}, {2, MakeWord(3, 3, "c")}});
        if (withRecord) {
            // The record must exist before SelectWorld, because the later population takes the
            // record's layout only when the controller has a current world.
            ASSERT_NE(Area().AddWorld(1, 2, 3), nullptr);
        }
        ctrl->SelectWorld(1, 2, 3, true);
        // Location kind 1, the same tag BuildAndPopulate gives the field.
        ctrl->SetLocation({1, 0, -1, -1});
    }

    // Makes a field tagged for location kind 1 and seeds the area random right before Build, so
    // every draw from Build through population is counted from that seed. Population uses the
    // current world's record when there is one, and otherwise the default population.
    std::unique_ptr<CFieldArea> BuildAndPopulate(uint32_t seed)
    {
        auto field = std::make_unique<CFieldArea>();
        field->SetOwnerTag({1, 0, -1, -1});
        SeedAreaRandom(seed);
        field->Build();
        if (ctrl->GetCurrentWorld())
            field->PopulateFromWorld(ctrl->GetCurrentWorld());
        else
            field->PopulateDefault();
        return field;
    }
};

TEST_F(FieldAreaTest, BuildSpendsTheWeatherAndGroundDrawsOfItsWorldType)
{
    struct Case {
        int32_t type, subKind;
        uint32_t draws;
        int32_t kind0, kind1, kind2;
    } cases[] = {
        {0, 0, 112, 0, 0, 16},  {1, 0, 0, 0, 0, 0},       {2, 0, 21, 0, 0, 0},      {3, 3, 21, 0, 0, 0},
        {5, 0, 700 + 21, 100, 0, 0}, {5, 8, 1600 + 21, 0, 200, 0}, {6, 2, 700 + 21, 100, 0, 0},
        {7, 0, 0, 0, 0, 0},     {11, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        UseWorld({c.type, c.subKind}, false);
        // The three particle counters are zeroed per case, so each expectation sees only this
        // Build.
        game.particles[0] = game.particles[1] = game.particles[2] = 0;
        CFieldArea field;
        SeedAreaRandom(77);
        field.Build();
        // Draw counts are taken since the seed. For example, type 5 with sub-kind 0 spends 721
        // draws and sets particle kind 0 to 100, while sub-kind 8 spends 1621 and sets kind 1 to
        // 200.
        EXPECT_EQ(GetAreaRandomCalls(), c.draws) << "world type " << c.type << " sub-kind " << c.subKind;
        EXPECT_EQ(game.particles[0], c.kind0);
        EXPECT_EQ(game.particles[1], c.kind1);
        EXPECT_EQ(game.particles[2], c.kind2);
        // Build alone places nothing; placements come from population.
        EXPECT_EQ(field.Placements().size(), 0u);
    }
}

// Everything the clients rebuild, and what the field spawns at area start.
struct FieldState {
    std::vector<float> heights;
    std::vector<FieldPlacementRecord> placements;
    std::vector<FieldHill> hills;
    // The random state saved by the field, the state after population, and the state after the
    // start spawns.
    uint32_t saved = 0, afterPopulate = 0, afterStart = 0;
    std::vector<std::vector<float>> spawns;
    // The defaulted comparison checks every member, so any difference between two runs fails the
    // test.
    bool operator==(const FieldState&) const = default;
};

TEST_F(FieldAreaTest, TheSameSeedGivesTheSameFieldOnBothRoadsForEveryWorldType)
{
    for (int32_t type = 0; type < kFieldTypeCount; ++type) {
        if (type == 4)
            continue;
        for (bool withRecord : {false, true}) {
            // The store is released and reset for each pass, so a record added by the previous
            // pass is not left behind.
            GetAreaStore()->ReleaseAreas();
            GetAreaStore()->Reset();
            UseWorld({type, 0, 1, 1, 1}, withRecord);
            // Each run rebuilds from the controller's seed 0 and replays the same start sequence,
            // so two runs must match member for member.
            auto run = [&] {
                FieldState s;
                game.spawned.clear();
                auto field = BuildAndPopulate(ctrl->GetSeed(0));
                s.afterPopulate = GetAreaRandomState();
                for (int32_t i = 0; i < kHeightSamples; ++i)
                    for (int32_t j = 0; j < kHeightSamples; ++j)
                        s.heights.push_back(field->Terrain()->GetHeight(i, j));
                s.placements = field->Placements();
                s.hills = field->Hills();
                s.saved = field->SavedRandomState();
                // The start spawns run in this order (fountain and food, portals, entrances and
                // symbols) in both runs, so the random state after them is comparable.
                field->SpawnFountainAndFood();
                if (ctrl->GetCurrentWorld())
                    field->SpawnLayoutPortals(ctrl->GetCurrentWorld()->Field());
                else
                    field->SpawnDefaultPortals();
                field->SpawnEntrancesAndSymbols();
                s.afterStart = GetAreaRandomState();
                for (const ActorSpawnRecord& r : game.spawned)
                    s.spawns.push_back({float(r.kind), float(r.type), r.position[0], r.position[1], r.position[2]});
                EXPECT_FALSE(s.placements.empty());
                return s;
            };
            const FieldState a = run();
            const FieldState b = run();
            EXPECT_TRUE(a == b) << "world type " << type << (withRecord ? " from its record" : " generated");
            EXPECT_FALSE(a.spawns.empty()) << "world type " << type;
        }
    }
}

TEST_F(FieldAreaTest, HillsFollowTheHillsSetting)
{
    struct Case {
        int32_t setting;
        size_t small;
        bool any;
    } cases[] = {{0, 3, true}, {1, 5, true}, {2, 8, true}, {3, 0, false}};
    for (const Case& c : cases) {
        UseWorld({0, 0, c.setting}, false);
        auto field = BuildAndPopulate(5);
        const std::vector<FieldHill>& hills = field->Hills();
        // Setting 0 gives 1 large hill plus 3 small ones, setting 1 gives 1 plus 5, setting 2
        // gives 1 plus 8, and setting 3 gives none.
        ASSERT_EQ(hills.size(), c.any ? 1 + c.small : 0u) << "setting " << c.setting;
        for (size_t k = 0; k < hills.size(); ++k) {
            // The first hill's size lies in [20, 30) and every other hill's in [10, 20).
            const int32_t low = k == 0 ? 20 : 10;
            EXPECT_GE(hills[k].size, low);
            EXPECT_LT(hills[k].size, low + 10);
            EXPECT_EQ(hills[k].x0 % 2, 0);
            // The terrain's hill grid is at half the hill coordinates, which is why x0 must be
            // even.
            EXPECT_EQ(field->Terrain()->Hill(hills[k].x0 / 2, hills[k].z0 / 2), 1);
        }
    }
}

TEST_F(FieldAreaTest, LevelledObjectsAreRecordedAtHeightZeroAndMapCopyFollows)
{
    UseWorld({0, 0, 2, 2}, false);
    auto field = BuildAndPopulate(11);
    int32_t levelled = 0;
    for (const FieldPlacementRecord& p : field->Placements()) {
        int32_t count = 0;
        const FieldObjectDef* defs = GetFieldObjectDefs(p.type, 0, &count);
        ASSERT_LT(p.variant, count);
        // A levelled definition must put the object's recorded height at zero.
        if (defs[p.variant].flags & kFieldFlagLevelled) {
            ++levelled;
            EXPECT_EQ(p.height, 0.0f) << "type " << p.type;
        }
        // x is the definition's half-size plus the anchor cell's start. For example, sizeX 2
        // anchored at cell 3 gives 1200 + 3600 = 4800.
        EXPECT_EQ(p.x, float(defs[p.variant].sizeX) * 600.0f + float(p.anchorI) * 1200.0f);
    }
    EXPECT_GT(levelled, 1);
    // While the field lives, the map copy mirrors its placements one for one.
    const FieldMapCopy copy = GetFieldMapCopy();
    ASSERT_TRUE(copy.valid);
    ASSERT_EQ(copy.items.size(), field->Placements().size());
    EXPECT_EQ(copy.items.front().type, field->Placements().front().type);
    // Destroying the field must invalidate the copy.
    field.reset();
    EXPECT_FALSE(GetFieldMapCopy().valid) << "the panel must not read a field that is gone";
}

TEST_F(FieldAreaTest, RuinsTurnEachLayoutWallIntoARowOfItsTemplateParts)
{
    UseWorld({1, 0, 0, 2}, true);
    auto field = BuildAndPopulate(1);
    CFieldLayout* layout = ctrl->GetCurrentWorld()->Field();
    int32_t walls = 0;
    for (int32_t i = 0; i < kLayoutCells; ++i)
        for (int32_t j = 0; j < kLayoutCells; ++j) {
            // Only anchors of type 4 are walls; covered cells return no anchor here.
            const CFieldObject* o = layout->AnchorAt(i, j);
            if (!o || o->type != 4)
                continue;
            const TreeTemplate* tpl = GetTreeTemplate(o->variant);
            ASSERT_NE(tpl, nullptr);
            ASSERT_GE(tpl->partCount, 3);
            ASSERT_LE(tpl->partCount, 5);
            ++walls;
            for (int32_t k = 0; k < tpl->partCount; ++k) {
                // Part k sits k cells further along i from the anchor. For example, a three-part
                // wall at (4, 7) fills (4, 7), (5, 7) and (6, 7).
                const CFieldScenery* part = field->Scenery(i + k, j);
                ASSERT_NE(part, nullptr) << "part " << k << " of the wall at (" << i << ", " << j << ")";
                EXPECT_EQ(part->type, 4);
                EXPECT_EQ(part->variant, tpl->parts[k]);
            }
        }
    EXPECT_GT(walls, 0);
}

class StartPointTest : public FieldAreaTest {
protected:
    void SetUp() override
    {
        FieldAreaTest::SetUp();
        // A type-1 world with hills 3, so the field has no hills.
        UseWorld({1, 0, 3}, false);
        field = std::make_unique<CFieldArea>();
        field->Build();
        // Every cell starts occupied; each test frees only the cells it needs.
        for (int32_t a = 0; a < kLayoutCells; ++a)
            for (int32_t b = 0; b < kLayoutCells; ++b)
                field->Terrain()->Occupancy(a, b) = 1;
    }
    void Free(int32_t a, int32_t b) { field->Terrain()->Occupancy(a, b) = 0; }
    // Cell 5's centre is 5 * 1200 + 600 = 6600.
    static float Centre(int32_t cell) { return float(cell) * 1200.0f + 600.0f; }
    // Places the start point and reads back the return position's first two components as
    // cell-centre coordinates.
    std::pair<float, float> Start()
    {
        field->PlaceStartPoint();
        const AreaPos p = ctrl->GetReturnPosition();
        return {p.v[0], p.v[1]};
    }
    std::unique_ptr<CFieldArea> field;
};

TEST_F(StartPointTest, ACellInTheLastColumnTakesTheNextRowsFirstCellsAsItsNeighbours)
{
    // (5, 39) with (6, 39) free; its right-hand neighbours are read as (6, 0) and (7, 0).
    Free(5, 39);
    // The four cells the last-column cell needs, counting the next row's first cells as its
    // right-hand neighbours.
    Free(6, 39);
    Free(6, 0);
    Free(7, 0);
    EXPECT_EQ(Start(), std::make_pair(Centre(5), Centre(39)));
    // Re-occupying (7, 0) breaks that block, so no free block remains.
    field->Terrain()->Occupancy(7, 0) = 1;
    // The return position is cleared, so the fallback is seen as a new value and not as the
    // previous result.
    ctrl->SetReturnPosition({});
    EXPECT_EQ(Start(), std::make_pair(Centre(20), Centre(20))) << "no block qualifies: the logged fallback";
}

// The dungeon's entrance stands at the start point: one on the first row sends the party out of
// the dungeon towards +z, into the field; any other towards -z.
TEST_F(StartPointTest, AnEntranceOnTheFirstRowSendsThePartyOutIntoTheField)
{
    struct Case {
        int32_t a, b, type;
    };
    // Only b = 0 gives kEntranceTowardsPlusZ; b = 1 and b = 38 give 0.
    for (const Case c : { Case { 5, 0, kEntranceTowardsPlusZ }, Case { 5, 1, 0 }, Case { 5, 38, 0 } }) {
        // Every cell is occupied again per case, so only this case's 2 x 2 block is free.
        for (int32_t a = 0; a < kLayoutCells; ++a)
            for (int32_t b = 0; b < kLayoutCells; ++b)
                field->Terrain()->Occupancy(a, b) = 1;
        for (int32_t a : { c.a, c.a + 1 })
            for (int32_t b : { c.b, c.b + 1 })
                Free(a, b);
        // Set to -1 first, so the check proves PlaceStartPoint wrote the entrance type.
        ctrl->entranceType = -1;
        EXPECT_EQ(Start(), std::make_pair(Centre(c.a), Centre(c.b))) << c.b;
        EXPECT_EQ(ctrl->entranceType, c.type) << c.b;
    }
}

TEST_F(StartPointTest, AnAreaEventKeepsTheStartAwayFromTheMainStructure)
{
    // Two free 2 x 2 blocks: one next to the main structure, one far from it.
    for (int32_t a : {10, 11})
        for (int32_t b : {10, 11, 30, 31})
            Free(a, b);
    // The main structure at cell 11's centre sits next to the block at (10, 10).
    ctrl->SetFieldStartPosition(Centre(11), Centre(11));
    const auto nearBlock = std::make_pair(Centre(10), Centre(10)), farBlock = std::make_pair(Centre(10), Centre(30));
    const auto first = Start();
    EXPECT_TRUE(first == nearBlock || first == farBlock) << "without an event either block may win";

    // Area 19 at stage 0 with word 14 set, entered on field 19, so the controller reports an area
    // event.
    AreaDefinition d;
    d.word[kDefNumber] = 19;
    d.word[kDefStage] = 0;
    d.word[14] = 1;
    game.paramsHere = &d;
    game.party.field = 19;
    game.party.kind = 1;
    builders.makeFields = false;
    ctrl->EnterArea(1);
    ASSERT_TRUE(ctrl->HasAreaEvent());
    // With the event on, the far block must win for each of these seeds.
    for (uint32_t seed : {0u, 1u, 2u, 3u}) {
        SeedAreaRandom(seed);
        field->PopulateDefault();
        // Occupancy is set again after PopulateDefault, so each seed tests the same two free
        // blocks.
        for (int32_t a = 0; a < kLayoutCells; ++a)
            for (int32_t b = 0; b < kLayoutCells; ++b)
                field->Terrain()->Occupancy(a, b) = (a == 10 || a == 11) && (b == 10 || b == 11 || b == 30 || b == 31) ? 0 : 1;
        ctrl->SetFieldStartPosition(Centre(11), Centre(11));
        EXPECT_EQ(Start(), farBlock) << "seed " << seed;
    }
    // Only the near block: no cell can ever be taken, and the scan still ends.
    for (int32_t b : {30, 31})
        for (int32_t a : {10, 11})
            field->Terrain()->Occupancy(a, b) = 1;
    // With only the near block free, the start falls back to cell (20, 20).
    EXPECT_EQ(Start(), std::make_pair(Centre(20), Centre(20)));

    // The same setup under area 14 with the far block free still gives (20, 20).
    d.word[kDefNumber] = 14;
    game.party.field = 14;
    ctrl->EnterArea(1);
    for (int32_t b : {30, 31})
        for (int32_t a : {10, 11})
            Free(a, b);
    EXPECT_EQ(Start(), std::make_pair(Centre(20), Centre(20))) << "numbered areas but 19 start at cell (20, 20)";
}

TEST_F(FieldAreaTest, GroundHeightIsThePlaneOfTheCellTriangle)
{
    UseWorld({0, 0, 2}, false);
    auto field = BuildAndPopulate(3);
    const CFieldTerrain& t = *field->Terrain();
    std::mt19937 rng(9);
    // The sampled range stays inside the 80 cells of 600 units.
    std::uniform_real_distribution<float> at(0.0f, 47999.0f);
    for (int k = 0; k < 500; ++k) {
        const float x = at(rng), z = at(rng);
        // Cell indices and the offsets within a cell come from 600-unit cells.
        const int32_t i = int32_t(x / 600.0f), j = int32_t(z / 600.0f);
        const float u = std::fmod(x, 600.0f) / 600.0f, v = std::fmod(z, 600.0f) / 600.0f;
        const float h00 = t.GetHeight(i, j), h10 = t.GetHeight(i + 1, j), h01 = t.GetHeight(i, j + 1),
                    h11 = t.GetHeight(i + 1, j + 1);
        // Split along the diagonal from (i, j) to (i + 1, j + 1).
        const float expected = v >= u ? h00 + u * (h11 - h01) + v * (h01 - h00) : h00 + u * (h10 - h00) + v * (h11 - h10);
        // The tolerance is 0.05 height units.
        EXPECT_NEAR(field->GetHeightAt(x, z), expected, 0.05f) << x << ", " << z;
    }
    // -1 is returned for negative, not-a-number, infinite and far-too-large coordinates.
    EXPECT_EQ(field->GetHeightAt(-300.0f, 100.0f), -1.0f) << "outside the grid's numeric range";
    EXPECT_EQ(field->GetHeightAt(NAN, 100.0f), -1.0f);
    EXPECT_EQ(field->GetHeightAt(100.0f, INFINITY), -1.0f);
    EXPECT_EQ(field->GetHeightAt(3.0e9f, 100.0f), -1.0f);
    // A field that was never built answers -1 for any height and 0 from ResetStates.
    CFieldArea empty;
    EXPECT_EQ(empty.GetHeightAt(100.0f, 100.0f), -1.0f);
    EXPECT_EQ(empty.ResetStates(), 0);
}

TEST_F(FieldAreaTest, DefaultPortalsFollowTheSpawnClassAndTheAreaNumber)
{
    struct Case {
        int32_t spawnClass, field, area;
        int32_t portals;  // -1: every point is a portal
        // The game records no spawn at all.
        bool none;
    } cases[] = {
        {0, 0, 0, 8, false}, {1, 0, 0, 10, false}, {2, 0, 0, 12, false}, {3, 0, 0, 0, true}, {4, 0, 0, 12, false},
        {0, 20, 20, -1, false}, {2, 15, 15, 0, true},
    };
    for (const Case& c : cases) {
        UseWorld({0, 0, 0, 2, c.spawnClass}, false);
        game.party.field = c.field;
        AreaDefinition d;
        // A nonzero area is entered first, so the default portals see that area number.
        if (c.area) {
            d.word[kDefNumber] = c.area;
            d.word[kDefStage] = 0;
            game.paramsHere = &d;
            game.party.kind = 1;
            game.party.field = c.field;
            builders.makeFields = false;
            ctrl->EnterArea(1);
        }
        auto field = BuildAndPopulate(21);
        game.spawned.clear();
        // Draws are counted only from this point, so the count covers SpawnDefaultPortals alone.
        const uint32_t before = GetAreaRandomCalls();
        field->SpawnDefaultPortals();
        int32_t portals = 0, groups = 0;
        for (const ActorSpawnRecord& r : game.spawned) {
            EXPECT_EQ(r.location[0], 1);
            // Every record carries location kind 1 and the party's field in its second word.
            EXPECT_EQ(int16_t(r.location[1]), c.field);
            if (r.kind == kSpawnKindPlacedObject && r.type == 15) {
                ++portals;
                // The record's cell is its x over 600, and its height is the ground at its first
                // two position components.
                EXPECT_EQ(r.cellX, int32_t(r.position[0] / 600.0f));
                EXPECT_EQ(r.position[2], field->GetHeightAt(r.position[0], r.position[1]));
            } else {
                EXPECT_EQ(r.kind, kSpawnKindEnemy);
                EXPECT_EQ(r.type, -1);
                ++groups;
            }
        }
        if (c.none) {
            EXPECT_TRUE(game.spawned.empty()) << "spawn class " << c.spawnClass << " area " << c.area;
            // Spawn class 3 spends no draws, but area 15 still draws its points even though
            // nothing spawns.
            EXPECT_EQ(GetAreaRandomCalls() == before, c.spawnClass == 3) << "area 15 still takes its points";
        } else if (c.portals < 0) {
            EXPECT_GT(portals, 0);
            EXPECT_EQ(groups, 0);
        } else {
            // An open field gives 16 points, each either a portal or an enemy group; the spawn
            // class sets how many are portals, for example 8 for class 0 and 12 for classes 2 and
            // 4.
            EXPECT_EQ(portals + groups, 16) << "one point a block on an open field";
            EXPECT_EQ(portals, c.portals);
        }
        game.paramsHere = nullptr;
    }
}

TEST_F(FieldAreaTest, LayoutSpawnPointsBecomePortalsWithTheirChoices)
{
    UseWorld({0, 0, 0, 2, 2}, true);
    auto field = BuildAndPopulate(1);
    CFieldLayout* layout = ctrl->GetCurrentWorld()->Field();
    // Its address serves only as a non-null actor pointer.
    static int32_t actor;
    game.spawned.clear();
    game.portalChoices.clear();
    // The recording game answers no actor; one that answers gets the choices.
    struct Answering : FakeGame {
        // Records the spawn and answers with a non-null actor, so the field goes on to hand over
        // the portal choices.
        CActor* SpawnFromRecord(const ActorSpawnRecord& r) override
        {
            spawned.push_back(r);
            return reinterpret_cast<CActor*>(&actor);
        }
    } answering;
    // The global services are swapped for this one call and restored before any assertion can
    // return early.
    g_pAreaGameServices = &answering;
    field->SpawnLayoutPortals(layout);
    g_pAreaGameServices = &game;
    ASSERT_EQ(int32_t(answering.spawned.size()), layout->CountSpawnPoints());
    ASSERT_EQ(answering.portalChoices.size(), answering.spawned.size());
    size_t k = 0;
    // The scan runs in the same i-then-j order the spawns are compared in, so the k-th record
    // matches the k-th spawn point.
    for (int32_t i = 0; i < kLayoutCells; ++i)
        for (int32_t j = 0; j < kLayoutCells; ++j) {
            const auto* point = dynamic_cast<const CFieldSpawnPoint*>(layout->AnchorAt(i, j));
            if (!point)
                continue;
            EXPECT_EQ(answering.spawned[k].position[0], float(i) * 1200.0f + 600.0f);
            EXPECT_EQ(answering.spawned[k].type, 15);
            EXPECT_EQ(answering.portalChoices[k].second, point->choices);
            ++k;
        }
}

// A terrain model for world type 7 with fixture nodes: the main structure carries two food nodes,
// the first rock (animated) two symbols and both fire points, the second rock (a clump) one food node.
const char* const kDesertModel = R"(file "field_i"
object OBJ_main model MDL_box
model MDL_box
hitmesh HIT_box target MDL_box
group 0x2
tri -1000 -1000 300 1000 -1000 300 1000 1000 300
tri -1000 -1000 300 1000 1000 300 -1000 1000 300
endmesh
object OBJ_xgfood0a1
object OBJ_xgfood0a2
object OBJ_xgsymb1
object OBJ_xgsymb2
object OBJ_roc1fire
object OBJ_roc3fire
object OBJ_rock
clump CMP_sfh1sto1 children OBJ_main
clump CMP_sfh4roc2 children OBJ_rock OBJ_xgfood0a1
point DMY_inpoint0 -2400 0 0
placement DMY_inpoint1 2400 10 0 0 0 0
animation ANM_sfh1mag1 frames 2
keys object OBJ_main
translation const 0 0 0
endkeys
keys object OBJ_xgfood0a1
translation const 100 200 0
endkeys
keys object OBJ_xgfood0a2
translation const -100 200 0
endkeys
frame 1
stop
endanim
animation ANM_sfh4roc1a frames 2
keys object OBJ_rock
translation const 0 0 0
endkeys
keys object OBJ_xgsymb1
translation const 30 0 5
endkeys
keys object OBJ_xgsymb2
translation const -30 0 5
endkeys
keys object OBJ_roc1fire
translation const 0 40 7
endkeys
keys object OBJ_roc3fire
translation const 0 -40 7
endkeys
frame 1
stop
endanim
end
)";

TEST_F(FieldAreaTest, FixtureNodesGiveFoodSymbolsEntrancesAndFirePoints)
{
    // Loading the text registers the model file "field_i"; `model` keeps it loaded for the test.
    auto model = LoadQmsText(kDesertModel);
    ASSERT_NE(FindModelFile("field_i"), nullptr);
    UseWorld({7, 0, 0, 2}, false);
    // A seed whose field has at least one animated rock, which carries the symbols and fire points.
    std::unique_ptr<CFieldArea> field;
    // A scenery object with an instance is an animated rock.
    auto hasAnimatedRock = [&] {
        for (int32_t a = 0; a < kLayoutCells; ++a)
            for (int32_t b = 0; b < kLayoutCells; ++b)
                if (const CFieldScenery* s = field->Scenery(a, b); s && s->Instance())
                    return true;
        return false;
    };
    // The first seed below 100 whose field has an animated rock is kept.
    for (uint32_t seed = 1; seed < 100 && !(field && hasAnimatedRock()); ++seed)
        field = BuildAndPopulate(seed);
    ASSERT_TRUE(hasAnimatedRock());
    const CFieldStructure& main = *field->Structure(0);
    ASSERT_EQ(main.type, 0);
    ASSERT_NE(main.Instance(), nullptr);
    AreaPos in0, in1;
    // The spawn box comes from the main structure's DMY_inpoint0 (-2400, 0, 0) and DMY_inpoint1
    // (2400, 10, ...), offset by the structure's position.
    ctrl->GetFieldSpawnBox(in0, in1);
    EXPECT_EQ(in0.v[0], main.x - 2400.0f);
    EXPECT_EQ(in1.v[1], main.z + 10.0f);
    // A segment dropped from 1000 to -10 inside the box hit mesh must hit collision group 0x2 and
    // have its end moved to the mesh height of 300.
    plat::Vec4 top{main.x + 100.0f, main.z + 100.0f, 1000.0f, 1.0f}, bottom{main.x + 100.0f, main.z + 100.0f, -10.0f, 1.0f};
    EXPECT_GT(SegmentQueryAny(top, bottom, 0x2), 0.0f);
    EXPECT_FLOAT_EQ(bottom.z, 300.0f);

    // Food: one record per chosen node at the node's offset from the object.
    game.spawned.clear();
    const uint32_t before = GetAreaRandomCalls();
    // There is one draw per object with food nodes: the main structure plus each clump rock of
    // type 3, variant 1, whose clump carries OBJ_xgfood0a1.
    field->SpawnFountainAndFood();
    int32_t foodObjects = 0, clumpRocks = 0;
    for (int32_t a = 0; a < kLayoutCells; ++a)
        for (int32_t b = 0; b < kLayoutCells; ++b)
            if (const CFieldScenery* s = field->Scenery(a, b); s && s->type == 3 && s->variant == 1 && s->Clump())
                ++clumpRocks;
    foodObjects = 1 + clumpRocks;
    EXPECT_EQ(GetAreaRandomCalls() - before, uint32_t(foodObjects)) << "one draw per object with food nodes";
    ASSERT_FALSE(game.spawned.empty());
    const ActorSpawnRecord& first = game.spawned.front();
    // Food takes the area's food type and is placed at one of the two food nodes' offsets, (+100,
    // 200) or (-100, 200), chosen by the draw.
    EXPECT_EQ(first.type, ctrl->GetAreaFoodType());
    EXPECT_EQ(first.groundSnap, 0);
    EXPECT_TRUE((first.position[0] == main.x + 100.0f || first.position[0] == main.x - 100.0f) &&
                first.position[1] == main.z + 200.0f);

    // Entrances, then symbols: one AreaRandom (100) for each object with symbol nodes only.
    game.spawned.clear();
    int32_t symbolRocks = 0;
    for (int32_t a = 0; a < kLayoutCells; ++a)
        for (int32_t b = 0; b < kLayoutCells; ++b)
            if (const CFieldScenery* s = field->Scenery(a, b); s && s->Instance())
                ++symbolRocks;
    ASSERT_GT(symbolRocks, 0);
    const uint32_t beforeSymbols = GetAreaRandomCalls();
    field->SpawnEntrancesAndSymbols();
    int32_t symbols = 0;
    for (const ActorSpawnRecord& r : game.spawned)
        symbols += r.type == 18;
    // There is one draw for each animated rock and one more for each symbol actually spawned (type
    // 18).
    EXPECT_EQ(GetAreaRandomCalls() - beforeSymbols, uint32_t(symbolRocks + symbols));
    ASSERT_GE(game.spawned.size(), 2u);
    // The two entrances (type 21) come first, the first at DMY_inpoint0.
    EXPECT_EQ(game.spawned[0].type, 21);
    EXPECT_EQ(game.spawned[0].position[0], in0.v[0]);
    EXPECT_EQ(game.spawned[1].type, 21);
    // Each animated rock gives two fire points, OBJ_roc1fire at z + 40 and OBJ_roc3fire at z - 40,
    // listed in scan order.
    EXPECT_EQ(field->FirePointCount(), 2 * symbolRocks);
    for (int32_t a = 0, k = 0; a < kLayoutCells; ++a)
        for (int32_t b = 0; b < kLayoutCells; ++b)
            if (const CFieldScenery* s = field->Scenery(a, b); s && s->Instance()) {
                EXPECT_EQ(field->FirePoint(k).x, s->x);
                EXPECT_EQ(field->FirePoint(k).y, s->z + 40.0f);
                EXPECT_EQ(field->FirePoint(k + 1).y, s->z - 40.0f);
                k += 2;
            }
}

} // namespace
} // namespace areactl_test

namespace areactl_test {
namespace {

TEST_F(FieldAreaTest, AnOverfullLayoutKeepsTheTablesBoundsAndDropsTheRest)
{
    // A desert layout filled with sub-objects and animated rocks, edges included: 200 structures are
    // kept, the rest dropped; the animated rocks' fire points stop at 35.
    auto model = LoadQmsText(kDesertModel);
    UseWorld({7, 0, 3, 2}, true);
    CFieldLayout* layout = ctrl->GetCurrentWorld()->Field();
    int32_t subObjects = 0, rocks = 0;
    for (int32_t i = 0; i < kLayoutCells; ++i)
        for (int32_t j = 0; j < kLayoutCells; ++j) {
            // Only cells with no anchor and no cover take a new object.
            if (layout->AnchorAt(i, j) || layout->CoveredAt(i, j))
                continue;
            // A checkerboard of animated rocks and sub-objects.
            const bool rock = (i + j) % 2 != 0;
            layout->PlaceObject(rock ? static_cast<CFieldObject*>(new CFieldBaseObject(3, 0, uint8_t(i), uint8_t(j), 1, 1, 8))
                                     : new CFieldSubObject(2, 0, uint8_t(i), uint8_t(j), 1, 1, 2));
            (rock ? rocks : subObjects) += 1;
        }
    // More than 200 sub-objects exceed the structure table; more than 18 rocks give over 36 fire
    // points, exceeding 35.
    ASSERT_GT(subObjects, 200);
    ASSERT_GT(rocks, 18);
    auto field = BuildAndPopulate(2);
    // The structure count stops at 200, and the objects beyond that are dropped.
    EXPECT_EQ(field->StructureCount(), 200);
    field->SpawnEntrancesAndSymbols();
    // Fire points stop at 35 even though the rocks carry more.
    EXPECT_EQ(field->FirePointCount(), 35);
}

} // namespace
} // namespace areactl_test
