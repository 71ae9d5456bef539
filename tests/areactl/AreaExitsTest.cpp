/*
 * Drives the controller through exits, terrain height, field object updates, dungeon spawn
 * registration and position storage. The game fake and the recording builders stand in for the
 * world: each test moves the party with the fake, calls Enter to rebuild the area, then reads the
 * moves, build logs or positions that were recorded. A move is logged as ChangeArea with six
 * arguments, and -2 marks an argument that is not changed. The last test checks that a position is
 * never read half-written while another thread writes it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "AreaCtrlFixture.h"

namespace areactl_test {
namespace {

class AreaExits : public AreaCtrlTest {
protected:
    // Leaves the current area without the flag, then enters and starts the one the fake party is
    // in. Resetting changeState to 0 leaves the controller in the state where field objects run.
    void Enter()
    {
        ctrl->LeaveArea(false);
        ctrl->EnterArea(game.party.kind);
        ctrl->StartArea();
        ctrl->changeState = 0;
    }
};

TEST_F(AreaExits, DungeonExitTable)
{
    // answer is the exit the recording dungeon reports: 15 goes up, -1 goes down, -100 and -255
    // ask for nothing, and any other value is a room on the same floor. For example, 15 from floor
    // 3 gives ChangeArea(-2,-2,-2,-2,2,12), the goal room one floor up. On floor 0 the same answer
    // leaves for the field instead.
    struct Case {
        const char* name;
        int32_t type, dungeon, floor, room, answer;
        const char* move;  // "" when nothing is asked
        int32_t returnRoom;
    } cases[] = {
        {"way up on floor 0 leaves for the field", 0, 0, 0, 2, 15, "ChangeArea(1,-2,0,-1,-1,-1)", 0},
        {"way up to the goal room above", 0, 0, 3, 2, 15, "ChangeArea(-2,-2,-2,-2,2,12)", 0},
        {"way down", 0, 0, 3, 2, -1, "ChangeArea(-2,-2,-2,-2,4,0)", 0},
        {"a room of the same floor", 0, 0, 1, 2, 7, "ChangeArea(-2,-2,-2,-2,-2,7)", 0},
        {"no exit", 0, 0, 1, 2, -100, "", 0},
        {"special exit outside area 19", 0, 0, 1, 2, -255, "", 0},
        {"type 4: down from dungeon 0 into dungeon 1", 4, 0, 0, 5, -1, "ChangeArea(2,-2,-2,1,0,0)", 5},
        {"type 4: up from dungeon 1 to the return room", 4, 1, 0, 3, 15, "ChangeArea(2,-2,-2,0,0,0)", 0},
        {"type 4: down inside dungeon 1", 4, 1, 2, 3, -1, "ChangeArea(-2,-2,-2,-2,3,0)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new controller, so the return room and the started flags cannot carry
        // over from the case before.
        ctrl = std::make_unique<CAreaCtrl>();
        UseFieldType(c.type);
        ctrl->EnterWorld(1, 2, 3);
        // Puts the party in dungeon kind 2 at this case's dungeon, floor and room, keeping the
        // other two values.
        game.ChangeArea(2, -2, -2, c.dungeon, c.floor, c.room);
        Enter();
        RecordingDungeon* dungeon = builders.lastDungeon;
        ASSERT_NE(dungeon, nullptr);
        // The dungeon is built by Enter, so its floor and exit answer can only be set afterwards.
        dungeon->floor = c.floor;
        dungeon->exits = {c.answer};
        game.moves.clear();
        ctrl->HandleExitRequest({{1, 2, 0, 0}});
        if (*c.move) {
            EXPECT_EQ(game.moves, Log{c.move});
        } else {
            EXPECT_TRUE(game.moves.empty());
        }
        // Only a type-4 descent from dungeon 0 into dungeon 1 records a return room, which is the
        // room it left (5). Every other case expects 0.
        EXPECT_EQ(ctrl->GetTwoDungeonReturnRoom(), c.returnRoom);
        if (c.type == 4 && c.answer == -1 && c.dungeon == 0) {
            EXPECT_EQ(ctrl->GetStarted(1), 0) << "dungeon 0 spawns again on the way back";
        }
        if (c.type == 4 && c.answer == 15) {
            EXPECT_EQ(ctrl->GetStarted(2), 0);
        }
        // Cleared so that the assertion in the next case fails if Enter builds no dungeon.
        builders.lastDungeon = nullptr;
    }
}

TEST_F(AreaExits, FieldExits)
{
    UseFieldType(1);
    ctrl->EnterWorld(1, 2, 3);
    struct Case {
        int32_t number;
        const char* move;
    } cases[] = {{0, "ChangeArea(2,-2,-2,0,0,0)"}, {14, "ChangeArea(2,-2,-2,0,0,0)"}, {5, ""}, {9, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        game.ChangeAreaByKind(1, c.number);
        // Drains the build log so the field 14 check sees only what Enter built.
        builders.Take();
        Enter();
        if (c.number == 14) {
            // A numbered area without a definition is an open field of variant 2.
            EXPECT_EQ(builders.Take(), (Log{"delete field", "make field at (1,14,-1,-1)", "field selector 2",
                                            "field build seed " + std::to_string(ctrl->GetSeed(0)),
                                            "field populate default", "field fountain", "field default portals",
                                            "field entrances"}));
            EXPECT_FALSE(ctrl->IsStageShown());
            EXPECT_EQ(ctrl->GetDefinitionVariant(), 2);
            // An open field covers a 48000 by 48000 square from the origin.
            EXPECT_EQ(ctrl->GetWorldRect(), (WorldRect{0, 0, 48000, 48000}));
        }
        game.moves.clear();
        ctrl->HandleExitRequest({});
        if (*c.move) {
            EXPECT_EQ(game.moves, Log{c.move});
        } else {
            EXPECT_TRUE(game.moves.empty());
        }
        EXPECT_EQ(ctrl->GetEntryPosition(), AreaPos{});
    }
    // In a town there is no exit to take.
    game.ChangeAreaByKind(0, 1);
    Enter();
    game.moves.clear();
    ctrl->HandleExitRequest({});
    ctrl->LeaveDungeon();
    EXPECT_TRUE(game.moves.empty());
}

// Only the world's open field answers with its own height (50.5 from the recording field). Before
// any area is entered, and in a town, a stage field or a dungeon, the answer is 0.
TEST_F(AreaExits, TerrainHeightByKind)
{
    UseFieldType(1);
    EXPECT_EQ(ctrl->GetTerrainHeight(10, 20), 0.0f) << "nowhere yet";
    game.ChangeAreaByKind(0, 1);
    Enter();
    EXPECT_EQ(ctrl->GetTerrainHeight(10, 20), 0.0f);
    ctrl->EnterWorld(1, 2, 3);
    Enter();
    EXPECT_EQ(ctrl->GetTerrainHeight(10, 20), 50.5f) << "the field's own height";
    game.ChangeAreaByKind(1, 5);
    Enter();
    EXPECT_EQ(ctrl->GetTerrainHeight(10, 20), 0.0f) << "a stage field";
    game.ChangeAreaByKind(2, 0);
    Enter();
    EXPECT_EQ(ctrl->GetTerrainHeight(10, 20), 0.0f);
    EXPECT_EQ(GetFlatGroundHeight({{10, 20, 30, 1}}), 0.0f);
}

TEST_F(AreaExits, FieldObjectsRunOnlyWhilePlayingInAField)
{
    UseFieldType(1);
    ctrl->EnterWorld(1, 2, 3);
    Enter();
    builders.Take();
    struct Case {
        int32_t state;
        bool actors;
        bool runs;
    } cases[] = {{0, true, true}, {1, true, false}, {2, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        ctrl->changeState = c.state;
        game.actorManager = c.actors;
        ctrl->UpdateFieldObjects();
        EXPECT_EQ(builders.Take(), c.runs ? Log{"field reset objects"} : Log{}) << c.state << "/" << c.actors;
    }
    game.actorManager = true;
    game.ChangeAreaByKind(1, 5);  // a stage field has no field objects
    Enter();
    builders.Take();
    ctrl->UpdateFieldObjects();
    EXPECT_TRUE(builders.Take().empty());
}

TEST_F(AreaExits, DungeonSpawnsGoToTheSpawnSlots)
{
    UseFieldType(0);
    ctrl->EnterWorld(1, 2, 3);
    Enter();
    ctrl->RegisterDungeonSpawns();  // in the field: nothing
    EXPECT_TRUE(builders.slots.calls.empty());
    game.ChangeAreaByKind(2, 0);
    Enter();
    RecordingDungeon* dungeon = builders.lastDungeon;
    ctrl->RegisterDungeonSpawns();  // no client tables: nothing
    EXPECT_TRUE(builders.slots.calls.empty());
    dungeon->hasRows = true;
    // Only object rows whose third value is 2 become positions, so the row {0,1,3,...} gives
    // nothing. The fifth value picks the heading: 0 gives 0, 1 gives pi, 2 gives pi/2 and 3 gives
    // -pi/2, while 9 falls back to 0. The room row {0,1,0} has role 0 and registers nothing.
    dungeon->roomRows = {{0, 1, 0}, {0, 2, 1}, {1, 3, 2}};
    dungeon->objectRows = {{0, 1, 2, 5, 0, 100, 200},  {0, 1, 3, 9, 0, 1, 1},     {1, 2, 2, 6, 1, 300, 400},
                           {1, 4, 2, 7, 2, 500, 600},  {2, 0, 2, 8, 3, 700, 800}, {2, 1, 2, 9, 9, 1, 2}};
    ctrl->RegisterDungeonSpawns();
    EXPECT_EQ(builders.slots.calls, (Log{"object 0/2 role 1", "object 1/3 role 2",
                                         "position 0/1 param 5 heading 0.0000 at 100,200,0",
                                         "position 1/2 param 6 heading 3.1416 at 300,400,0",
                                         "position 1/4 param 7 heading 1.5708 at 500,600,0",
                                         "position 2/0 param 8 heading -1.5708 at 700,800,0",
                                         "position 2/1 param 9 heading 0.0000 at 1,2,0"}));
}

TEST_F(AreaExits, ReturnPositionsByWhatIsShown)
{
    UseFieldType(1);
    const AreaPos p{{1, 2, 3, 4}}, q{{5, 6, 7, 8}};
    // With no area shown the position is dropped, so the later read still gives zero.
    ctrl->SetReturnPosition(p);  // nowhere: ignored
    EXPECT_EQ(ctrl->GetReturnPosition(), AreaPos{});
    ctrl->EnterWorld(1, 2, 3);
    Enter();
    ctrl->SetReturnPosition(p);
    EXPECT_EQ(ctrl->GetReturnPosition(), p);
    game.ChangeAreaByKind(1, 5);
    Enter();
    // In a stage field the position goes to the stage field slot, and the field return position
    // keeps p.
    ctrl->SetReturnPosition(q);
    EXPECT_EQ(ctrl->GetStageFieldPosition(), q);
    EXPECT_EQ(ctrl->GetReturnPosition(), p);
    ctrl->SetFieldStartPosition(11, 12);
    EXPECT_EQ(ctrl->GetFieldStartPosition(), (AreaPos{{11, 12, 0, 0}}));
    ctrl->SetFieldSpawnBox(p, q);
    AreaPos a, b;
    ctrl->GetFieldSpawnBox(a, b);
    EXPECT_EQ(a, p);
    EXPECT_EQ(b, q);
}

TEST_F(AreaExits, PublishedPositionsAreReadWhole)
{
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    // The writer always stores equal x and y, so a read that finds them different came from a
    // write that was only half done.
    std::thread reader([&] {
        while (!stop.load()) {
            const AreaPos v = ctrl->GetViewCentre();
            if (v.v[0] != v.v[1])
                ++torn;
        }
    });
    for (int i = 0; i < 20000; ++i)
        ctrl->SetViewCentre(float(i), float(i));
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
} // namespace areactl_test
