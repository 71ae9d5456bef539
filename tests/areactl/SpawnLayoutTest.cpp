// The spawn layout: its reset and slot tables, the population after an area is built and the
// preloading before it loads, over the controller with a game double that records the calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AreaCtrlFixture.h"
#include "area/ActorSpawnRecord.h"
#include "area/AreaSpawnLayout.h"
#include "area/WorldData.h"

using namespace areactl_test;

namespace {

// Game double that records each spawn, boss start and preload call so the tests can compare them
// in order.
class SpawnGame : public FakeGame {
public:
    struct Group {
        ActorSpawnRecord rec;
        int32_t count;
    };
    std::vector<Group> groups;
    std::vector<ActorSpawnRecord> placed;
    std::vector<int32_t> bossesStarted;
    std::vector<CActor*> spawned;
    std::vector<std::string> preload;
    float bossValue = 0.0f;
    float leader[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool bossAnswers = true;
    // A distinct non-null pointer returned by every spawn and by a boss start; the double only
    // stores and returns it and never dereferences it.
    CActor* const fakeActor = reinterpret_cast<CActor*>(&groups);

    CActor* SpawnGroup(const ActorSpawnRecord& rec, int32_t count) override
    {
        groups.push_back({rec, count});
        return fakeActor;
    }
    CActor* SpawnFromRecord(const ActorSpawnRecord& rec) override
    {
        placed.push_back(rec);
        return fakeActor;
    }
    CUnit* StartBossBattle(int32_t index) override
    {
        bossesStarted.push_back(index);
        // With bossAnswers false no unit answers the boss index.
        return bossAnswers ? reinterpret_cast<CUnit*>(fakeActor) : nullptr;
    }
    void SetBossStartValue(float v) override { bossValue = v; }
    void AddSpawnedActor(CActor* a) override { spawned.push_back(a); }
    void GetLeaderPosition(float p[4]) override
    {
        for (int32_t i = 0; i < 4; ++i)
            p[i] = leader[i];
    }
    // The preload calls are logged as "reset", "e" plus an enemy id, "o" plus an object type and
    // "b" plus a boss index, in call order.
    void ResetAreaPools() override { preload.push_back("reset"); }
    void AddEnemyToAreaPool(int32_t id) override { preload.push_back("e" + std::to_string(id)); }
    void AddObjectTypeToArea(int32_t t) override { preload.push_back("o" + std::to_string(t)); }
    void QueueBossModels(int32_t i) override { preload.push_back("b" + std::to_string(i)); }
    // A level that differs between enemies, so that the largest one is told apart.
    int32_t GetEnemyLevel(int32_t id) override { return id % 53 + 1; }
};

class SpawnLayoutTest : public AreaCtrlTest {
protected:
    void SetUp() override
    {
        AreaCtrlTest::SetUp();
        // The double is installed as the game services, and the global pending-enemy list is
        // cleared before and after each test so none carry over.
        g_pAreaGameServices = &sgame;
        PendingAreaEnemies().clear();
    }
    void TearDown() override
    {
        PendingAreaEnemies().clear();
        AreaCtrlTest::TearDown();
    }
    // Sets the party's kind and field; dungeon 0, floor 1 and room 2 stay fixed unless a test
    // changes them.
    void Place(int32_t kind, int32_t field)
    {
        sgame.party.kind = kind;
        sgame.party.field = field;
        sgame.party.dungeon = 0;
        sgame.party.floor = 1;
        sgame.party.room = 2;
    }
    // Returns only the calls of this one preload run.
    std::vector<std::string> Preload(bool objectsOnly)
    {
        sgame.preload.clear();
        PreloadAreaObjectTypes(layout, *ctrl, objectsOnly);
        return sgame.preload;
    }

    SpawnGame sgame;
    CAreaSpawnLayout layout;
};

// w is set to 7 so a test can see that a stored position slot overwrites it with 1.
AreaPos At(float x, float y, float z)
{
    AreaPos p;
    p.v[0] = x;
    p.v[1] = y;
    p.v[2] = z;
    p.v[3] = 7.0f;
    return p;
}

} // namespace

TEST(SpawnLayoutRecord, ResetEmptiesEveryTableAndKeepsTheStatedValues)
{
    CAreaSpawnLayout l;
    l.enemies[3] = {5, 9, 1, 2};
    l.portals[0] = {0, 4, 1, 1};
    l.AddPositionSlot(int16_t(1), int16_t(2), 5, 0.5f, At(1, 2, 3));
    l.AddObjectSlot(int16_t(1), int16_t(2), 5);
    // Sets the low mask range, so Reset has bits to clear.
    l.SetMaskBits(-1, false, false);
    l.bossType = 4;
    l.marks[2] = 7;
    l.Reset();
    EXPECT_EQ(l.bossType, -1);
    EXPECT_EQ(l.word0, -1);
    EXPECT_EQ(l.spawnMask, 0u);
    EXPECT_EQ(l.marks[2], -1);
    EXPECT_EQ(l.bossUnit, nullptr);
    // Every table comes back empty: kinds -1, and ids and values negative.
    for (int32_t i = 0; i < kSpawnLayoutSize; ++i) {
        EXPECT_EQ(l.enemies[i].kind, -1);
        EXPECT_EQ(l.portals[i].kind, -1);
        EXPECT_LT(l.positions[i].id, 0);
        EXPECT_LT(l.objects[i].value, 0);
    }
}

TEST(SpawnLayoutRecord, SetMaskBitsCases)
{
    // With bit -1 and all false the whole range is set; a bit with all false sets only that bit;
    // all true sets the range without the bit. Example: 3, all, low gives bits 0-17 less bit 3.
    constexpr uint32_t kLow = (1u << 18) - 1;       // bits 0-17
    constexpr uint32_t kHigh = ((1u << 29) - 1) & ~((1u << 19) - 1); // bits 19-28
    struct Case {
        int32_t bit;
        bool all, high;
        uint32_t mask;
    } cases[] = {
        {-1, false, false, kLow},
        {-1, false, true, kHigh},
        {14, false, false, 1u << 14},
        {20, false, true, 1u << 20},
        {3, true, false, kLow & ~(1u << 3)},
        {21, true, true, kHigh & ~(1u << 21)},
        {-1, true, false, kLow}, // no bit in range to leave out
    };
    for (const Case& c : cases) {
        CAreaSpawnLayout l;
        l.SetMaskBits(c.bit, c.all, c.high);
        EXPECT_EQ(l.spawnMask, c.mask) << c.bit << " " << c.all << " " << c.high;
    }
}

TEST(SpawnLayoutRecord, FullSlotTablesIgnoreAdditions)
{
    CAreaSpawnLayout l;
    // Two more slots than the tables hold are offered; only the first kSpawnLayoutSize are kept.
    for (int32_t i = 0; i < kSpawnLayoutSize + 2; ++i) {
        l.AddPositionSlot(int16_t(i), int16_t(0), i, float(i), At(float(i), 0, 0));
        l.AddObjectSlot(int16_t(i), int16_t(0), i);
    }
    for (int32_t i = 0; i < kSpawnLayoutSize; ++i) {
        EXPECT_EQ(l.positions[i].id, i);
        EXPECT_EQ(l.positions[i].position[3], 1.0f) << "w is always 1";
        EXPECT_EQ(l.objects[i].value, i);
    }
    // The id kSpawnLayoutSize belonged to an ignored addition, so it is not found.
    EXPECT_EQ(l.FindPositionSlot(kSpawnLayoutSize), nullptr);
}

TEST_F(SpawnLayoutTest, EnemyGroupsBossesAndPortalsSpawnAndEmptyTheirEntries)
{
    Place(1, 40);
    // Slot 7 is absolute, slot 8 with cells 9999 is an offset from the leader, and slot 9 gives
    // the portal its cells.
    layout.AddPositionSlot(int16_t(0), int16_t(0), 7, 1.5f, At(100, 200, 30));
    layout.AddPositionSlot(int16_t(9999), int16_t(9999), 8, 0.25f, At(10, 20, 0));
    layout.AddPositionSlot(int16_t(1250), int16_t(1250), 9, 0.0f, At(1250, 1850, 0));
    sgame.leader[0] = 1000.0f;
    sgame.leader[1] = 2000.0f;
    sgame.leader[2] = 5.0f;
    // Entries are kind, type, slot id and count. Kinds 5 and 6 spawn groups, the ignored kind 2
    // stays, and kind 7 starts the boss of index 6.
    layout.enemies[0] = {5, 11, 7, 0};
    layout.enemies[1] = {6, 12, 8, 3};
    layout.enemies[2] = {2, 13, 7, 1}; // kinds 0-2 are ignored
    layout.enemies[3] = {5, 14, 99, 1}; // no slot: the origin
    layout.enemies[4] = {7, 6, -1, 0};
    layout.portals[0] = {0, 21, 9, 0};
    layout.portals[1] = {1, 3, 7, 2};
    PopulateFromSpawnLayout(layout, *ctrl);

    ASSERT_EQ(sgame.groups.size(), 3u);
    EXPECT_EQ(sgame.groups[0].count, 1) << "count 0 makes a group of one";
    EXPECT_EQ(sgame.groups[0].rec.type, 11);
    EXPECT_EQ(sgame.groups[0].rec.kind, kSpawnKindEnemy);
    EXPECT_EQ(sgame.groups[0].rec.location[0], 1);
    EXPECT_EQ(sgame.groups[0].rec.location[1], 40);
    EXPECT_FLOAT_EQ(sgame.groups[0].rec.position[0], 100.0f);
    EXPECT_FLOAT_EQ(sgame.groups[0].rec.orientation[2], 1.5f);
    EXPECT_EQ(sgame.groups[1].count, 3);
    // Slot 8's offset of 10 and 20 is added to the leader's 1000 and 2000, and the leader's 5
    // becomes the height.
    EXPECT_FLOAT_EQ(sgame.groups[1].rec.position[0], 1010.0f) << "9999 slots are leader-relative";
    EXPECT_FLOAT_EQ(sgame.groups[1].rec.position[1], 2020.0f);
    EXPECT_FLOAT_EQ(sgame.groups[1].rec.position[2], 5.0f);
    EXPECT_FLOAT_EQ(sgame.groups[2].rec.position[0], 0.0f);
    EXPECT_FLOAT_EQ(sgame.groups[2].rec.orientation[3], 0.0f);
    EXPECT_EQ(sgame.bossesStarted, std::vector<int32_t>{6});
    EXPECT_EQ(layout.bossType, 6);

    // Each portal is placed as a type-15 object with its kind, type and count in extra; count 0
    // appears as 1, as for groups.
    ASSERT_EQ(sgame.placed.size(), 2u);
    EXPECT_EQ(sgame.placed[0].type, 15);
    EXPECT_EQ(sgame.placed[0].kind, kSpawnKindPlacedObject);
    EXPECT_EQ(sgame.placed[0].cellX, 2);
    EXPECT_EQ(sgame.placed[0].cellZ, 3);
    EXPECT_EQ(sgame.placed[0].extra[0], 0);
    EXPECT_EQ(sgame.placed[0].extra[1], 21);
    EXPECT_EQ(sgame.placed[0].extra[2], 1);
    EXPECT_EQ(sgame.placed[1].extra[2], 2);
    // Only the two placed portals are reported through AddSpawnedActor.
    EXPECT_EQ(sgame.spawned.size(), 2u);

    EXPECT_EQ(layout.enemies[0].kind, -1);
    EXPECT_EQ(layout.enemies[2].kind, 2) << "an ignored entry stays";
    EXPECT_EQ(layout.portals[1].kind, -1);
    // Emptied entries spawn nothing the second time.
    sgame.groups.clear();
    PopulateFromSpawnLayout(layout, *ctrl);
    EXPECT_TRUE(sgame.groups.empty());
}

TEST_F(SpawnLayoutTest, StageFieldsStartTheirBossAndArea21IsInert)
{
    struct Case {
        int32_t field, boss;
    } cases[] = {{1, 0}, {8, 7}, {9, 12}, {13, 16}, {14, -1}, {0, -1}};
    for (const Case& c : cases) {
        layout.Reset();
        sgame.bossesStarted.clear();
        sgame.bossValue = 0.0f;
        Place(1, c.field);
        PopulateFromSpawnLayout(layout, *ctrl);
        if (c.boss < 0) {
            EXPECT_TRUE(sgame.bossesStarted.empty()) << c.field;
            continue;
        }
        EXPECT_EQ(sgame.bossesStarted, std::vector<int32_t>{c.boss}) << c.field;
        EXPECT_EQ(layout.bossType, c.boss);
        // A started boss sets the start value to -1 and leaves only bit 14 in the spawn mask.
        EXPECT_EQ(sgame.bossValue, -1.0f);
        EXPECT_EQ(layout.spawnMask, 1u << 14);
    }

    // A boss index that no boss answers leaves the layout without a boss, and the party out of
    // battle.
    layout.Reset();
    sgame.bossAnswers = false;
    sgame.bossValue = 0.0f;
    Place(1, 3);
    PopulateFromSpawnLayout(layout, *ctrl);
    EXPECT_EQ(layout.bossType, -1);
    EXPECT_EQ(layout.bossUnit, nullptr);
    EXPECT_EQ(sgame.bossValue, 0.0f) << "no battle radius of -1 without a boss";

    // In field 21 nothing spawns, the entry stays and the preload only resets the pools.
    layout.Reset();
    sgame.groups.clear();
    sgame.preload.clear();
    Place(1, 21);
    layout.enemies[0] = {5, 1, -1, 1};
    PopulateFromSpawnLayout(layout, *ctrl);
    EXPECT_TRUE(sgame.groups.empty());
    EXPECT_EQ(layout.enemies[0].kind, 5);
    EXPECT_EQ(Preload(false), std::vector<std::string>{"reset"});
}

TEST_F(SpawnLayoutTest, TownPreloadsOnlyTheChaosGate)
{
    Place(0, -1);
    // A town with an empty layout queues only object type 16 after the reset.
    EXPECT_EQ(Preload(true), (std::vector<std::string>{"reset", "o16"}));
}

TEST_F(SpawnLayoutTest, FieldPreloadsItsTypesAndFoodByWorldType)
{
    // The test reads the world type back from the controller instead of relying on what
    // UseFieldType gives.
    UseFieldType(0);
    ctrl->SelectWorld(1, 2, 3, true);
    Place(1, 40);
    const std::vector<std::string> got = Preload(true);
    const std::vector<std::string> common = {"reset", "o0", "o1", "o6", "o15", "o18", "o20", "o21"};
    ASSERT_GE(got.size(), common.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + common.size()), common);
    const int32_t type = ctrl->GetWorldType();
    // The food type for each world type: -1 for type 4, which adds nothing, while types 10 and 11
    // share type 32.
    static const int32_t kFood[12] = {23, 24, 25, 26, -1, 27, 28, 29, 30, 31, 32, 32};
    if (kFood[type] < 0)
        EXPECT_EQ(got.size(), common.size());
    else
        EXPECT_EQ(got.back(), "o" + std::to_string(kFood[type]));
}

TEST_F(SpawnLayoutTest, PendingEnemiesAreConsumedOnceAndLayoutEntriesQueueTheirModels)
{
    Place(0, -1);
    PendingAreaEnemies() = {101, 102};
    layout.enemies[0] = {5, 30, -1, 1};
    layout.enemies[1] = {7, 4, -1, 1};
    layout.portals[0] = {0, 31, -1, 1};
    layout.portals[1] = {1, 9, -1, 1};
    // Order: reset, the pending enemies, object type 16, then each entry. Enemy kind 5 queues its
    // type as an enemy, kind 7 queues boss models, portal kind 0 queues an enemy and portal kind 1
    // an object type.
    EXPECT_EQ(Preload(false), (std::vector<std::string>{"reset", "e101", "e102", "o16", "e30", "b4", "e31", "o9"}));
    EXPECT_TRUE(PendingAreaEnemies().empty());
    // The pending enemies were consumed by the first run, so the second leaves them out.
    EXPECT_EQ(Preload(false), (std::vector<std::string>{"reset", "o16", "e30", "b4", "e31", "o9"}));

    // A kind-6 group or a stage field keeps the world's enemies out.
    PendingAreaEnemies() = {101};
    layout.enemies[2] = {6, 33, -1, 1};
    EXPECT_EQ(Preload(false)[1], "o16");
    layout.enemies[2] = {};
    // Field 9 is a stage: the pending enemy is kept out and stays pending, and the run ends with
    // boss 12's models.
    Place(0, 9);
    const std::vector<std::string> stage = Preload(false);
    EXPECT_EQ(stage[1], "o16");
    EXPECT_EQ(stage.back(), "b12");
    EXPECT_EQ(PendingAreaEnemies().size(), 1u);
}

TEST_F(SpawnLayoutTest, WorldEnemiesGoToThePoolWithTheDungeonFloorBonus)
{
    UseFieldType(0);
    CWorldData* world = Area().AddWorld(1, 2, 3);
    ASSERT_NE(world, nullptr);
    ctrl->SelectWorld(1, 2, 3, true);
    ASSERT_EQ(ctrl->GetCurrentWorld(), world);
    // The expected ids use variant 1 when the current definition's variant is 3, otherwise 0.
    const int32_t variant = ctrl->GetDefinitionVariant() == 3 ? 1 : 0;
    auto expected = [&](int32_t bonus) {
        int32_t ids[3];
        world->GetEnemyIds(ids, bonus, variant);
        std::vector<std::string> out;
        for (int32_t id : ids)
            if (id != -1)
                out.push_back("e" + std::to_string(id));
        return out;
    };
    auto enemies = [](const std::vector<std::string>& got) {
        std::vector<std::string> out;
        for (const std::string& s : got)
            if (s[0] == 'e')
                out.push_back(s);
        return out;
    };
    Place(1, 40);
    EXPECT_EQ(enemies(Preload(false)), expected(0));
    Place(2, 40);
    sgame.party.floor = 4;
    const int32_t kind = ctrl->GetDungeonKind();
    // On floor 4 of a dungeon the expected ids take a bonus of 5, except in dungeon kinds 8 and 9,
    // which take 0.
    EXPECT_EQ(enemies(Preload(false)), expected(kind == 8 || kind == 9 ? 0 : 5));
    // Guards against both sides comparing equal only because the world has no enemies.
    EXPECT_FALSE(expected(0).empty());

    // The top level is the largest level among the three enemies.
    int32_t ids[3];
    world->GetEnemyIds(ids, 0, 0);
    // The double's level, id mod 53 plus 1, is applied to the world's three ids to find the
    // expected top level.
    int32_t top = 0;
    for (int32_t id : ids)
        if (id != -1)
            top = std::max(top, id % 53 + 1);
    EXPECT_EQ(ComputeAreaTopEnemyLevel(*ctrl, nullptr), top);
    EXPECT_EQ(GetWorldTopEnemyLevel(world), top);
    EXPECT_EQ(GetWorldTopEnemyLevel(nullptr), 0);
}

TEST_F(SpawnLayoutTest, DungeonPreloadsTheTypesOfItsKindAndTheWorldsIdol)
{
    // Each row makes a world current by its words (field type, sub-kind, first word 131 or not) and,
    // for the variant, a definition at the world with variant 3; the dungeon of the index is entered.
    struct Case {
        int32_t type, sub, variant, index, id1;
        int32_t kind, element; // what the row sets up
        std::vector<std::string> kindTypes;
        std::string idol;
    };
    // The types of each dungeon kind: sd1 for kinds 0, 4, 10 and 11, sd2 for 1 and 5, sd3 for 2
    // and 6, sd5 for 3 and 7, sd4 for 8 and 9.
    const std::vector<std::string> sd1 = {"o34", "o7", "o8", "o10", "o12"};
    const std::vector<std::string> sd2 = {"o35", "o7", "o8", "o9", "o12"};
    const std::vector<std::string> sd3 = {"o36", "o9", "o10", "o11", "o12"};
    const std::vector<std::string> sd5 = {"o37", "o11", "o12", "o13", "o14"};
    const std::vector<std::string> sd4 = {"o33"};
    // The idol follows the element: 0 gives o42, 1 o38, 2 o39, 3 o40, 4 o41, 5 o43. A first word
    // of 131 gives o44 whatever the element.
    const Case cases[] = {
        {7, 0, 0, 0, 1, 0, 0, sd1, "o42"},   {7, 0, 3, 0, 1, 4, 0, sd1, "o42"},
        {1, 0, 0, 0, 1, 1, 2, sd2, "o39"},   {5, 0, 3, 0, 1, 5, 1, sd2, "o38"},
        {0, 0, 0, 0, 1, 2, 2, sd3, "o39"},   {9, 3, 3, 0, 1, 6, 3, sd3, "o40"},
        {2, 0, 0, 0, 1, 3, 2, sd5, "o39"},   {8, 5, 3, 0, 1, 7, 5, sd5, "o43"},
        {4, 0, 0, 0, 1, 8, 3, sd4, "o40"},   {4, 0, 3, 0, 1, 9, 3, sd4, "o40"},
        {4, 0, 0, 1, 1, 2, 3, sd3, "o40"},   {11, 0, 0, 0, 1, 10, 4, sd1, "o41"},
        {11, 0, 3, 0, 1, 11, 4, sd1, "o41"}, {10, 6, 0, 0, 131, 0, 4, sd1, "o44"},
        {4, 0, 0, 1, 131, 2, 3, sd3, "o44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " variant " + std::to_string(c.variant) +
                     " dungeon " + std::to_string(c.index) + " word " + std::to_string(c.id1));
        AreaWord first = MakeWord(c.id1, 1, "a");
        first.fieldType = c.type;
        first.subKind = c.sub;
        SetWords({{0, first}, {1, MakeWord(2, 2, "b")}, {2, MakeWord(3, 3, "c")}});
        sgame.paramsAt.clear();
        if (c.variant) {
            AreaDefinition d;
            d.word[kDefNumber] = 19;
            for (int32_t w : {kDefSpawnClass, kDefOffset1, kDefOffset2, kDefFieldType, kDefSubKind})
                d.word[w] = kKeepValue;
            d.word[kDefVariant] = c.variant;
            sgame.paramsAt[{c.id1, 2, 3}] = d;
        }
        // A new controller per row keeps the previous row's selection and location from carrying
        // over.
        ctrl.reset();
        ctrl = std::make_unique<CAreaCtrl>();
        ctrl->SelectWorld(c.id1, 2, 3, true);
        ctrl->SetLocation({2, int16_t(c.index), 0, 0});
        Place(2, 40);
        sgame.party.dungeon = c.index;
        // These ASSERTs confirm that the row set up the intended type, kind, element and flag
        // before the preload is compared.
        ASSERT_EQ(ctrl->GetWorldType(), c.type);
        ASSERT_EQ(ctrl->GetDungeonKind(), c.kind);
        ASSERT_EQ(ctrl->GetWorldElement(), c.element);
        ASSERT_EQ(ctrl->GetWord131Flag(), c.id1 == 131 ? 1 : 0);

        // The types every dungeon preloads, before those of its kind and its idol.
        std::vector<std::string> expected = {"reset", "o0", "o1", "o2", "o3", "o4", "o5", "o6",
                                             "o15",   "o17", "o19", "o22"};
        expected.insert(expected.end(), c.kindTypes.begin(), c.kindTypes.end());
        expected.push_back(c.idol);
        if (c.type == 4)
            expected.push_back("o20"); // the fountain of the two-dungeon world
        EXPECT_EQ(Preload(true), expected);
    }
}
