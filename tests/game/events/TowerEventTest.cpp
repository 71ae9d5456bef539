// The tower's enemy 117 in a dungeon being built: one enemy at each unused tower-marked event object
// of the dungeon, placed at the object's node and located in the object's floor and room, and the
// object used so that it gives no second enemy.
#include <gtest/gtest.h>

#include <vector>

#include "app/Random.h"
#include "areactl/AreaCtrlDoubles.h"
#include "area/AreaBuilders.h"
#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/events/WorldBoundEvents.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/GameServices.h"
#include "game/objects/Actor.h"
#include "game/units/UnitWorld.h"

namespace {

// Each spawn record handed to the maker is appended here in order, so the tests can check what was
// asked for without building real enemies.
std::vector<ActorSpawnRecord> g_made;

class CMadeEnemy : public CActor {
public:
    explicit CMadeEnemy(const ActorSpawnRecord& record) { CopySpawnRecord(spawn, record); }
    bool Update() override { return false; }
};

// SetUp installs this as the manager's enemy maker, and the manager's count of enemies grows by
// the actor returned.
CActor* MakeEnemy(const ActorSpawnRecord& record)
{
    g_made.push_back(record);
    return new CMadeEnemy(record);
}

// The used flag keeps its default, which the tests expect to be false until the tower takes the
// object.
DungeonEventObject Object(int32_t floor, int32_t room, uint32_t mark, float x, float y, float z)
{
    DungeonEventObject o;
    o.floor = floor;
    o.room = room;
    o.mark = mark;
    o.position[0] = x;
    o.position[1] = y;
    o.position[2] = z;
    return o;
}

// A dungeon double that holds an event object list.
class EventDungeon : public areactl_test::RecordingDungeon {
public:
    using RecordingDungeon::RecordingDungeon;
    // A pointer to its own vector is returned so that the tower writes its used flags where the
    // test can read them.
    std::vector<DungeonEventObject>* EventObjects() override { return &objects; }
    std::vector<DungeonEventObject> objects;
};

class EventBuilders : public areactl_test::RecordingBuilders {
public:
    IAreaPlayDungeon* MakePlayDungeon(int32_t index, const AreaLocation&) override
    {
        // The dungeon is kept so that the test can reach the list of the dungeon that EnterArea
        // made.
        dungeon = new EventDungeon(log, lives, index);
        return dungeon;
    }
    EventDungeon* dungeon = nullptr;
};

class TowerEnemies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes the random draws during spawning repeat from run to run.
        SeedMtRandom(3);
        g_made.clear();
        g_pUnitWorldRect = &rect;
        g_pAreaModeCtrl = &modes;
        manager.SetEnemyMaker(&MakeEnemy);
        // The expected locations below keep the first two values, 2 and 1, from here and take the
        // last two from the object's floor and room: object (1, 4) gives 2, 1, 1, 4.
        manager.SetLocation(2, 1, 0, 3);
    }
    // The globals are cleared after the manager is emptied, so that no later test sees pointers
    // into this fixture.
    void TearDown() override
    {
        manager.ClearAll();
        manager.SetEnemyMaker(nullptr);
        g_pAreaModeCtrl = nullptr;
        g_pUnitWorldRect = nullptr;
    }

    WorldRect rect { 0.0f, 0.0f, 60000.0f, 60000.0f };
    CAreaModeCtrl modes;
    CActorManager& manager = TheActorManager();
    CGameServices game;
};

TEST_F(TowerEnemies, OneEnemy117AtEachUnusedTowerObjectWhichIsThenUsed)
{
    // Objects 0 and 2 are tower-marked and unused. Object 1 has mark 2, and object 3 is marked but
    // already used, so exactly 2 enemies are expected.
    std::vector<DungeonEventObject> objects {
        Object(0, 3, 1, 1300.0f, 2500.0f, 40.0f),
        Object(0, 5, 2, 4000.0f, 4000.0f, 0.0f), // a high-field object: not the tower's
        Object(1, 4, 1, 700.0f, 650.0f, 0.0f),
        Object(1, 6, 1, 9000.0f, 9000.0f, 0.0f),
    };
    objects[3].used = true;

    EXPECT_EQ(SpawnTowerEnemies(objects, 1), 2);
    ASSERT_EQ(g_made.size(), 2u) << "one enemy per object, never a group";
    struct Want {
        uint16_t location[4];
        float position[3];
        int32_t cellX, cellZ;
    } const want[] = {
        { { 2, 1, 0, 3 }, { 1300.0f, 2500.0f, 40.0f }, 2, 4 },
        { { 2, 1, 1, 4 }, { 700.0f, 650.0f, 0.0f }, 1, 1 },
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ActorSpawnRecord& r = g_made[i];
        EXPECT_EQ(r.kind, kSpawnKindEnemy);
        EXPECT_EQ(r.type, 117);
        // Every enemy made here carries source 2.
        EXPECT_EQ(r.source, 2);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.location[k], want[i].location[k]);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(r.position[k], want[i].position[k]) << "kept the node's place";
        EXPECT_EQ(r.cellX, want[i].cellX);
        EXPECT_EQ(r.cellZ, want[i].cellZ);
    }
    EXPECT_EQ(manager.Enemies().count, 2);
    EXPECT_TRUE(objects[0].used);
    // An object with another mark is left untouched.
    EXPECT_FALSE(objects[1].used);
    EXPECT_TRUE(objects[2].used);

    // A second build step finds every tower object used.
    EXPECT_EQ(SpawnTowerEnemies(objects, 1), 0);
    EXPECT_EQ(g_made.size(), 2u);
}

// The tower reaches the list of the dungeon the area controller is in, only in state 4 and only on
// the build step of a dungeon; the step never answers the code.
TEST_F(TowerEnemies, TheTowerInState4FillsTheDungeonBeingBuiltOnly)
{
    EventBuilders builders;
    // With these builders, entering the area makes an EventDungeon whose list the tower then
    // reads.
    g_pAreaBuilders = &builders;
    {
        CAreaCtrl area;
        g_pAreaCtrl = &area;
        // Both the current and the previous mode are set to dungeon 1 of kind 2, so that
        // EnterArea(2) goes into a dungeon.
        modes.kind = modes.prevKind = 2;
        modes.dungeon = modes.prevDungeon = 1;
        modes.floor = modes.room = 0;
        ASSERT_NE(area.EnterArea(2), nullptr);
        ASSERT_NE(builders.dungeon, nullptr);
        // Each case starts from this unused copy, so a used flag set by one case cannot hide a
        // spawn in the next.
        const std::vector<DungeonEventObject> fresh { Object(0, 2, 1, 600.0f, 1200.0f, 0.0f) };

        CTowerEventGrp tower(nullptr);
        struct Case {
            const char* name;
            int32_t state, kind;
            uint32_t code;
            size_t made;
        } const cases[] = {
            { "state 4 in a dungeon", 4, 2, kEventAreaBuildStep, 1 },
            { "state 4 in a field", 4, 1, kEventAreaBuildStep, 0 },
            { "another code", 4, 2, kEventAreaSetUp, 0 },
            { "state 5", 5, 2, kEventAreaBuildStep, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            g_made.clear();
            builders.dungeon->objects = fresh;
            tower.state = c.state;
            modes.kind = c.kind;
            // Update answers false in every case, and the tower's state does not move.
            EXPECT_FALSE(tower.Update(c.code));
            EXPECT_EQ(tower.state, c.state);
            ASSERT_EQ(g_made.size(), c.made);
            // The object is marked used exactly when an enemy was made from it.
            EXPECT_EQ(builders.dungeon->objects[0].used, c.made == 1);
            if (c.made == 1) {
                EXPECT_EQ(g_made[0].location[1], 1) << "the dungeon's index";
                EXPECT_EQ(g_made[0].location[3], 2);
            }
        }
        // The global is cleared before the area controller leaves scope, so it never points at a
        // destroyed object.
        g_pAreaCtrl = nullptr;
    }
    g_pAreaBuilders = nullptr;
}

} // namespace
