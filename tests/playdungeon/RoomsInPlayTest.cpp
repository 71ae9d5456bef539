// Rooms in play on a hand-made world dungeon: exits between rooms and floors, special exits and bad
// positions, the path cost and dungeon value; and the spawners into a recording game double.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayDungeonSupport.h"
#include "area/AreaRandom.h"
#include "area/DungeonMapCopy.h"
#include "area/DungeonLayout.h"
#include "model/ModelInstance.h"
#include "scene/SceneTestSupport.h"

namespace playdungeon_test {
namespace {

// Fills a room row for the hand-made tables: w[0] floor, w[1] room, w[2] and w[3] the row and
// column of its first cell, w[4] the variant, w[9] the pattern whose low bits 1, 2, 4 and 8 are
// its doors, and w[14] onward the rooms behind those doors in the same order.
DungeonRoomRow MakeRow(int32_t floor, int32_t room, int32_t row, int32_t col, int32_t pattern,
    int32_t variant, std::initializer_list<int32_t> doors)
{
    DungeonRoomRow r;
    r.w[0] = floor;
    r.w[1] = room;
    r.w[2] = row;
    r.w[3] = col;
    r.w[4] = variant;
    // Size 1 for every row: the helpers here treat such a room as 8 cells across (6000 units), and
    // the path costs count it as medium.
    r.w[5] = 1;
    r.w[9] = pattern;
    int32_t k = 0;
    // Each call passes exactly four doors, filling w[14] to w[17]; a door with no room behind it
    // holds kNoNeighbourRow.
    for (int32_t d : doors)
        r.w[14 + k++] = d;
    return r;
}

// Floor 0: start 0 -> 1; 1, 2, 4, 3 form a cycle; 4 -> 5, the goal; 1 also leads up (door 4) into
// the special room 6. Room 3 names a room 7 that has no row behind a door it does not have.
// Floor 1: start 0 -> 1, the goal.
DungeonClientTables* HandMadeTables()
{
    auto* t = new DungeonClientTables;
    const int32_t N = kNoNeighbourRow;
    // Pattern 0x10 marks a floor's start room and 0x20 its goal room. Rooms 1 to 4 sit in 8-cell
    // blocks at (32,32), (32,40), (40,32) and (40,40), so neighbours in the cycle share an edge.
    t->rooms = {
        MakeRow(0, 0, 32, 24, 0x10 | 2, 0, { N, 1, N, N }),
        MakeRow(0, 1, 32, 32, 1 | 2 | 4 | 8, 0, { 0, 2, 6, 3 }),
        MakeRow(0, 2, 32, 40, 1 | 8, 0, { 1, N, N, 4 }),
        MakeRow(0, 3, 40, 32, 4 | 2, 0, { 7, 4, 1, N }),
        MakeRow(0, 4, 40, 40, 4 | 1 | 8, 0, { 3, N, 2, 5 }),
        MakeRow(0, 5, 48, 40, 0x20 | 4, 0, { N, N, 4, N }),
        MakeRow(0, 6, 16, 32, 8, 20, { N, N, N, 1 }),
        MakeRow(1, 0, 32, 24, 0x10 | 2, 0, { N, 1, N, N }),
        MakeRow(1, 1, 32, 32, 0x20 | 1, 0, { 0, N, N, N }),
    };
    return t;
}

class RoomsInPlay : public ::testing::Test {
protected:
    // The room set is loaded once for the whole suite under kind 0, the kind that every Build
    // below asks for.
    static void SetUpTestSuite() { LoadRoomSet("sd1", 0, DefaultRoomNodes()); }
    static void TearDownTestSuite() { UnloadRoomSets(); }

    // Each call gives the layout fresh tables and reseeds the area random with 99 before
    // constructing. Every build in a test is therefore the same dungeon, and an exit taken in one
    // build does not carry into the next.
    std::unique_ptr<CDungeonArea> Build()
    {
        layout.clientTables = HandMadeTables();
        DungeonAreaSetup s;
        s.kind = 0;
        s.floorCount = 2;
        s.areaNumber = 19;
        s.layout = &layout;
        SeedAreaRandom(99);
        auto d = std::make_unique<CDungeonArea>(s);
        d->Build();
        return d;
    }

    GameScope scope;
    // Starts without client tables; Build, and the tests that build by hand, set them before
    // constructing an area.
    CDungeonLayout layout { nullptr };
};

// Centre of a 750-unit cell. AtCell(35, 31) is (26625, 23625), which lies in the last column of
// start room 0, whose cells run from 24 to 31.
AreaPos AtCell(int32_t row, int32_t col)
{
    return AreaPos { { row * 750.0f + 375.0f, col * 750.0f + 375.0f, 0.0f, 1.0f } };
}

// True when the point lies strictly within the 8-cell room. Room 0 at row 32 spans 24000 to 30000
// on the first axis, so a point on either edge counts as outside.
bool InsideRoom(const AreaPos& p, const DungeonRoomRow& r)
{
    const float span = 8 * 750.0f;
    return p.v[0] > r.w[2] * 750.0f && p.v[0] < r.w[2] * 750.0f + span && p.v[1] > r.w[3] * 750.0f
        && p.v[1] < r.w[3] * 750.0f + span;
}

TEST_F(RoomsInPlay, ExitsLeadThroughDoorsStairsAndNowhere)
{
    // A NaN coordinate must fail every room test and give the same no-exit answer as a point off
    // the map.
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        AreaPos at;
        int32_t result;
        int32_t shownFloor, shownRoom; // -1: nothing shown
    };
    // Results the test expects: 1 and 0 for doors that keep the floor, -1 for stairs down, 15 for
    // stairs up, -255 for the special room's door and -100 for no exit.
    const Case cases[] = {
        { "door 2 of the start room", AtCell(35, 31), 1, 0, 1 },
        { "door 1 back into the start room", AtCell(36, 32), 0, 0, 0 },
        { "stairs up on floor 0", AtCell(33, 25), 15, -1, -1 },
        { "stairs down in the goal room", AtCell(50, 42), -1, 1, 0 },
        { "door into a special room", AtCell(32, 35), -255, -1, -1 },
        { "a plain cell of a corridor room", AtCell(36, 44), -100, 0, 0 },
        { "not a number", AreaPos { { nan, 1000.0f, 0.0f, 1.0f } }, -100, 0, 0 },
        { "below the map", AreaPos { { -1.0f, 1000.0f, 0.0f, 1.0f } }, -100, 0, 0 },
        { "beyond the map", AreaPos { { 30000.0f, 60001.0f, 0.0f, 1.0f } }, -100, 0, 0 },
        { "outside every room", AtCell(5, 5), -100, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Build();
        // Marker values show whether UseExit wrote the entry. Any result other than a door or
        // stairs down must leave all four unchanged.
        AreaPos entry { { 1, 2, 3, 4 } };
        EXPECT_EQ(d->UseExit(entry, c.at), c.result);
        // Counts the room instances alive after the exit. The last one found gives the floor and
        // room, which only matters when exactly one is alive.
        int32_t alive = 0, aliveFloor = -1, aliveRoom = -1;
        for (int32_t f = 0; f < kPlayFloors; ++f)
            for (int32_t r = 0; r < kPlayRoomsPerFloor; ++r)
                if (d->RoomInstance(f, r))
                    ++alive, aliveFloor = f, aliveRoom = r;
        if (c.shownFloor < 0) {
            EXPECT_EQ(alive, 0);
        } else {
            EXPECT_EQ(alive, 1);
            EXPECT_EQ(aliveFloor, c.shownFloor);
            EXPECT_EQ(aliveRoom, c.shownRoom);
        }
        // A door moves the entry 1125 units, a cell and a half, across the doorway. From (26625,
        // 23625), door 2 gives 24750, column 33 of room 1, facing π; door 1 goes the other way and
        // faces 0.
        if (c.result == 1) {
            EXPECT_FLOAT_EQ(entry.v[1], c.at.v[1] + 1125.0f);
            EXPECT_FLOAT_EQ(entry.v[3], 3.1415927f);
        } else if (c.result == 0) {
            EXPECT_FLOAT_EQ(entry.v[1], c.at.v[1] - 1125.0f);
            EXPECT_FLOAT_EQ(entry.v[3], 0.0f);
        } else if (c.result == -1) {
            EXPECT_EQ(entry, d->StartPos(1));
            EXPECT_EQ(d->CurrentFloor(), 1);
        } else {
            EXPECT_EQ(entry, (AreaPos { { 1, 2, 3, 4 } }));
        }
    }
}

TEST_F(RoomsInPlay, StairsOfEveryRoomLieInsideTheirRoomAndUpLeadsToTheGoal)
{
    auto d = Build();
    // Start and goal positions must fall inside the rows flagged 0x10 and 0x20 on their floors.
    EXPECT_TRUE(InsideRoom(d->StartPos(0), *d->FindRow(0, 0)));
    EXPECT_TRUE(InsideRoom(d->StartPos(1), *d->FindRow(1, 0)));
    EXPECT_TRUE(InsideRoom(d->GoalPos(0), *d->FindRow(0, 5)));
    EXPECT_EQ(d->GetEntryPosition(), d->StartPos(0));
    AreaPos entry;
    // Going down first makes floor 1 current, so the stairs at cell (33, 25) are now those of
    // floor 1's start room.
    ASSERT_EQ(d->UseExit(entry, AtCell(50, 42)), -1);
    // On floor 1 the start room's stairs lead back up to floor 0's goal room.
    EXPECT_EQ(d->UseExit(entry, AtCell(33, 25)), 15);
    EXPECT_EQ(entry, d->GoalPos(0));
    EXPECT_TRUE(d->RoomInstance(0, 5));
    EXPECT_EQ(d->StepFloorUp(), 0);
}

// The console's map reads the published copy only: down the stairs and back up, the copy follows
// the floor the party stands on, its ground map and its ways up and down.
TEST_F(RoomsInPlay, EveryFloorChangePublishesTheMapOfTheNewFloor)
{
    auto d = Build();
    d->ShowFloorAtRoom(0, 0);
    // Checks the published copy against the area's own ground map, start and goal points, and
    // rooms for the given floor.
    const auto expectPublished = [&](int32_t floor) {
        const DungeonMapCopy copy = GetDungeonMapCopy(true);
        ASSERT_TRUE(copy.valid);
        EXPECT_EQ(copy.owner, d.get());
        EXPECT_EQ(copy.floor, floor);
        const uint8_t* ground = d->GroundMap(floor);
        EXPECT_TRUE(copy.ground == std::vector<uint8_t>(ground, ground + CDungeonArea::kGroundBytes));
        EXPECT_EQ(copy.pointA[0], d->StartPos(floor).v[0]);
        EXPECT_EQ(copy.pointA[1], d->StartPos(floor).v[1]);
        EXPECT_EQ(copy.pointB[0], d->GoalPos(floor).v[0]);
        EXPECT_EQ(copy.pointB[1], d->GoalPos(floor).v[1]);
        EXPECT_EQ(copy.roomA, d->StartRoom(floor));
        EXPECT_EQ(copy.roomB, d->GoalRoomOf(floor));
    };
    expectPublished(0);
    AreaPos entry;
    ASSERT_EQ(d->UseExit(entry, AtCell(50, 42)), -1);
    {
        SCOPED_TRACE("down the stairs");
        expectPublished(1);
    }
    ASSERT_EQ(d->UseExit(entry, AtCell(33, 25)), 15);
    ASSERT_EQ(d->StepFloorUp(), 0);
    {
        SCOPED_TRACE("back up");
        expectPublished(0);
    }
    // On the top floor there is no floor above to publish.
    const uint32_t version = GetDungeonMapCopy(false).version;
    EXPECT_EQ(d->StepFloorUp(), 0);
    EXPECT_EQ(GetDungeonMapCopy(false).version, version);
}

TEST_F(RoomsInPlay, PathCostTakesTheCheaperWayRoundTheCycle)
{
    auto d = Build();
    // Sizes are all medium (7); the goal counts 1. Room 2 holds one circle (+10), room 3 two (+15).
    scope.game.circlesIn[{ 0, 2 }] = 1;
    scope.game.circlesIn[{ 0, 3 }] = 2;
    // The goal alone costs 1, and room 4 adds 7 for 8. Room 2 adds its own 7 and one circle's 10
    // to room 4's 8, giving 25. Room 3 adds 7 and 15, giving 30.
    EXPECT_EQ(d->PathCost(0, 5, 5), 1);
    EXPECT_EQ(d->PathCost(0, 4, 5), 8);
    EXPECT_EQ(d->PathCost(0, 2, 5), 7 + 10 + 8);
    EXPECT_EQ(d->PathCost(0, 3, 5), 7 + 15 + 8);
    // From the start, going 0 to 1 to 2 costs 7 + 7 + 25 = 39, cheaper than 44 by way of room 3,
    // so the smaller sum is kept.
    EXPECT_EQ(d->PathCost(0, 0, 5), 7 + 7 + 25);
    EXPECT_EQ(d->PathCost(0, 7, 5), -1); // no row
    // A door with no neighbour counts as 65536, far above any real path; a room number with no row
    // gives -1 instead.
    EXPECT_EQ(d->PathCost(0, kNoNeighbourRow, 5), 65536);
    // Floor 1 runs from 0 to its goal 1: 7 + 1. The value adds 10 per floor and 10.
    EXPECT_EQ(d->ComputeDungeonValue(), 10 + 20 + 39 + 8);
}

TEST_F(RoomsInPlay, LastFloorPathRunsToTheIdolOrStops)
{
    // Built by hand rather than with Build, so the tables can be changed between making them and
    // building the area.
    layout.clientTables = HandMadeTables();
    // Without the goal on floor 1 the path needs an idol there.
    layout.clientTables->rooms.back().w[9] = 1;
    DungeonAreaSetup s;
    s.kind = 0;
    s.floorCount = 2;
    s.areaNumber = 19;
    s.layout = &layout;
    SeedAreaRandom(5);
    CDungeonArea d(s);
    d.Build();
    // No circles are set in this test, so room 2 costs 7 and floor 0 runs 7 + 7 + 7 + 7 + 1 = 29.
    // Floor 1, with neither goal nor idol, adds nothing.
    EXPECT_EQ(d.ComputeDungeonValue(), 10 + 20 + 29);
    scope.game.hasIdol = true;
    // Places the idol on floor 1, room 1, laid out like spawn locations, so floor 1's path is
    // again 7 + 1.
    const int16_t at[4] = { 2, 0, 1, 1 };
    std::copy(at, at + 4, scope.game.idolAt);
    EXPECT_EQ(d.ComputeDungeonValue(), 10 + 20 + 29 + 8);
}

TEST_F(RoomsInPlay, WorldObjectsSpawnByTypeWithTheirSourcesAndChoices)
{
    struct Case {
        int32_t type;
        int32_t source; // -2: nothing spawned
    };
    // Sources 0 and -1 are what each spawn must carry. -2 marks types the object spawner skips,
    // type 15 among them, which SpawnWorldCircles spawns instead.
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 5, 0 }, { 6, 0 }, { 17, 0 }, { 19, 0 }, { 22, -1 },
        { 37, -1 }, { 7, -2 }, { 15, -2 }, { 38, -2 }, { 18, -2 } };
    DungeonClientTables* t = HandMadeTables();
    for (const Case& c : cases) {
        DungeonObjectRow o;
        o.floor = 0;
        o.room = 2;
        o.x = 25000;
        o.z = 27000;
        o.type = c.type;
        o.itemId = 0x30005;
        // Every row shares room 2, one position and direction 2, which the spawn must turn into an
        // orientation of π/2.
        o.direction = 2;
        t->objects.push_back(o);
    }
    DungeonObjectRow circle;
    circle.floor = 0;
    circle.room = 3;
    circle.type = 15;
    circle.choiceCount = 3;
    circle.choices[0] = 2, circle.choices[1] = 0, circle.choices[2] = 1;
    t->objects.push_back(circle);
    // A copy of the circle row with type 9, moved to room 0, so that only the breakable spawner
    // picks it up.
    DungeonObjectRow breakable = circle;
    breakable.type = 9;
    breakable.room = 0;
    t->objects.push_back(breakable);
    layout.clientTables = t;
    DungeonAreaSetup s;
    s.kind = 0;
    s.floorCount = 2;
    s.areaNumber = 19;
    s.layout = &layout;
    SeedAreaRandom(3);
    CDungeonArea d(s);
    d.Build();
    d.SpawnWorldObjects();
    // Spawns come out in the order of the object rows. The walk below steps past skipped types and
    // must end exactly at the last record.
    std::vector<ActorSpawnRecord> got = scope.game.spawned;
    size_t at = 0;
    for (const Case& c : cases) {
        if (c.source == -2)
            continue;
        ASSERT_LT(at, got.size());
        const ActorSpawnRecord& r = got[at++];
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.source, c.source) << "type " << c.type;
        EXPECT_EQ(r.location[3], 2);
        EXPECT_FLOAT_EQ(r.position[0], 25000.0f);
        EXPECT_FLOAT_EQ(r.orientation[2], 3.1415927f / 2.0f);
        if (c.type == 1) {
            EXPECT_EQ(r.extra[1], 0x30005);
        } else if (c.type == 6) {
            EXPECT_EQ(r.extra[0], 0xE0000); // no world record: the crystal holds no item
        } else if (c.type <= 5) {
            EXPECT_EQ(r.extra[0], 0x30005);
        }
    }
    EXPECT_EQ(at, got.size());
    scope.game.spawned.clear();
    d.SpawnWorldCircles();
    // The case row of type 15 without choices, then the circle with three.
    ASSERT_EQ(scope.game.spawned.size(), 2u);
    EXPECT_EQ(scope.game.spawned[1].type, 15);
    EXPECT_EQ(scope.game.spawned[1].location[3], 3);
    ASSERT_EQ(scope.game.portalChoices.size(), 2u);
    EXPECT_TRUE(scope.game.portalChoices[0].empty());
    EXPECT_EQ(scope.game.portalChoices[1], (std::vector<uint8_t> { 2, 0, 1 }));
    // Breakables of the room shown only: the idol's spawn ends by showing floor 0, room 0.
    d.SpawnWorldIdol();
    scope.game.spawned.clear();
    // Room 0 is the room shown, so its breakable is the only spawn.
    d.SpawnWorldBreakables(nullptr);
    ASSERT_EQ(scope.game.spawned.size(), 1u);
    EXPECT_EQ(scope.game.spawned[0].type, 9);
    EXPECT_EQ(scope.game.spawned[0].source, 2);
}

TEST_F(RoomsInPlay, SpawnPointsAreNeverOverrun)
{
    auto d = Build();
    const float p[4] = { 1, 2, 3, 1 }, o[4] = { 0, 0, 0, 0 };
    LogCapture log;
    int32_t added = 0;
    // Adds points until a call is refused with -1, which must happen within kSpawnPointCount
    // additions.
    while (d->AddSpawnPoint(p, o, 1, 4) >= 0)
        ++added;
    EXPECT_LE(added, kSpawnPointCount);
    EXPECT_EQ(d->AddSpawnPoint(p, o, 1, 4), -1);
    // The two refused additions leave a single log line.
    EXPECT_EQ(log.lines.size(), 1u);
    // Taking a point of type 4 frees its record for the next addition.
    EXPECT_GE(d->TakeSpawnPoint(4), 0);
    EXPECT_GE(d->AddSpawnPoint(p, o, 1, 4), 0); // a freed record is taken again
}

} // namespace
} // namespace playdungeon_test
