// The world-data road: dungeons built from the client tables of generated worlds, and bad rows.
#include <gtest/gtest.h>

#include "PlayDungeonSupport.h"
#include "area/AreaData.h"
#include "area/AreaRandom.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "model/ModelInstance.h"
#include "scene/SceneTestSupport.h"

namespace playdungeon_test {
namespace {

using WorldRoad = AllRoomSetsTest;

// Fills a setup for dungeon index 0 from the world's first layout and for any other index from its
// second. That layout must exist, because its kind and floor count are read from it at once. The
// index also goes into the second field of the location.
DungeonAreaSetup WorldSetup(CWorldData* w, int32_t index)
{
    DungeonAreaSetup s;
    s.index = index;
    s.world = w;
    s.layout = index == 0 ? w->Dungeon1() : w->Dungeon2();
    s.kind = s.layout->Kind();
    s.floorCount = s.layout->FloorCount();
    s.roomBudget = w->RoomBudget();
    s.areaNumber = 19;
    s.location = AreaLocation { 2, int16_t(index), 0, 0 };
    return s;
}

TEST_F(WorldRoad, BothDungeonsOfEveryWorldBuildFromTheirRows)
{
    CAreaData area;
    area.Reset();
    // Forty worlds, each given 7 * id % 50 as its second value, so the values cycle: id 10 gives
    // 70 % 50 = 20.
    for (int32_t id = 0; id < 40; ++id) {
        CWorldData* w = area.AddWorld(id, 7 * id % 50, 3);
        for (int32_t index = 0; index < 2; ++index) {
            // A world without this dungeon is skipped, since WorldSetup would dereference its null
            // layout.
            if (!(index == 0 ? w->Dungeon1() : w->Dungeon2()))
                continue;
            SCOPED_TRACE("world " + std::to_string(id) + " dungeon " + std::to_string(index));
            const DungeonAreaSetup setup = WorldSetup(w, index);
            // Seeded just before the dungeon is made, so its random draws start from a known
            // point.
            SeedAreaRandom(w->DungeonSeed1());
            {
                // The inner block ends the dungeon's life before the check below that the layout's
                // tables were freed.
                CDungeonArea d(setup);
                ASSERT_TRUE(d.IsWorldRoad());
                d.Build();
                const DungeonClientTables* t = d.ClientTables();
                ASSERT_TRUE(t);
                EXPECT_EQ(d.TotalRows(), int32_t(t->rooms.size()));
                // The clients' floor map gets the tables' rows, with the dungeon index and marker.
                const DungeonFloorRecords floor = d.GetFloorRecords();
                EXPECT_TRUE(floor.fromTables);
                EXPECT_EQ(floor.first, -1);
                EXPECT_EQ(floor.second, index);
                // Equal data pointers show that the floor records use the tables' rows themselves,
                // not a copy.
                EXPECT_EQ(floor.rooms.data(), t->rooms.data());
                EXPECT_EQ(floor.rooms.size(), t->rooms.size());
                for (const DungeonRoomRow& c : t->rooms) {
                    const DungeonRoomRow* r = d.FindRow(c.w[0], c.w[1]);
                    ASSERT_TRUE(r) << c.w[0] << "/" << c.w[1];
                    // The listed words must come through unchanged, while word 8 of the built row
                    // is zero whatever the table held.
                    for (int32_t word : { 0, 1, 2, 3, 4, 5, 9, 14, 15, 16, 17 })
                        EXPECT_EQ(r->w[word], c.w[word]) << "word " << word;
                    EXPECT_EQ(r->w[8], 0);
                    // Only rows whose word 4 is below 12 are expected to carry a model.
                    if (c.w[4] < 12) {
                        EXPECT_TRUE(d.Model(c.w[0], c.w[1]).hasModel) << "room " << c.w[0] << "/" << c.w[1];
                    }
                    // The floor map holds every room under its top-left cell.
                    EXPECT_EQ(d.FloorMap(c.w[0])[(c.w[2] * 80 + c.w[3]) * 3 + 2], c.w[1]);
                }
                const int32_t kind = setup.kind;
                // Kinds 8 and 9 build a single floor whatever the layout's floor count; every
                // other kind builds all of them.
                EXPECT_EQ(d.FloorCount(), kind == 8 || kind == 9 ? 1 : setup.floorCount);
            }
            // The dungeon frees the tables it had built.
            EXPECT_EQ(setup.layout->clientTables, nullptr);
        }
    }
}

TEST_F(WorldRoad, BadRowsAreSkippedWithALogLine)
{
    CAreaData area;
    area.Reset();
    CWorldData* w = area.AddWorld(3, 21, 3);
    DungeonAreaSetup setup = WorldSetup(w, 0);
    ClientTableContext context;
    // The tables are built straight from the layout, so rows can be edited before the dungeon
    // reads them.
    DungeonClientTables* t = BuildClientTables(setup.layout, 0, context);
    ASSERT_TRUE(t);
    ASSERT_GE(t->rooms.size(), 6u);
    const size_t good = t->rooms.size();
    struct Bad {
        int32_t word;
        int32_t value;
    };
    // Seven copies of row 1, each with one word set to a value the build must reject; each should
    // give exactly one skip line.
    const Bad bad[] = { { 0, 10 }, { 1, 15 }, { 2, 79 }, { 3, -1 }, { 4, 40 }, { 9, 0x40 }, { 5, 3 } };
    for (const Bad& b : bad) {
        DungeonRoomRow r = t->rooms[1];
        r.w[b.word] = b.value;
        t->rooms.push_back(r);
    }
    // A row naming a neighbour out of range maps as no room.
    t->rooms[0].w[15] = 99;
    // Row 0 is changed in place and is not skipped, so the skip count stays at the seven appended
    // rows.
    t->rooms[0].w[9] |= 2;
    // Made before the build so that it records the build's log lines.
    LogCapture log;
    CDungeonArea d(setup);
    d.Build();
    int32_t skipped = 0;
    for (const std::string& line : log.lines)
        if (line.find("room row skipped") != std::string::npos)
            ++skipped;
    EXPECT_EQ(skipped, int32_t(std::size(bad)));
    // The rejected rows never add to the row total.
    EXPECT_LE(d.TotalRows(), int32_t(good));
    // The second and third entries of every cell in the 80 by 80 floor map stay at or below
    // kNoRoom, so no rejected or out-of-range value reaches the map.
    for (int32_t i = 0; i < 80 * 80; ++i) {
        EXPECT_LE(d.FloorMap(0)[i * 3 + 1], kNoRoom);
        EXPECT_LE(d.FloorMap(0)[i * 3 + 2], kNoRoom);
    }
}

TEST_F(WorldRoad, MissingModelFileGivesARoomWithoutModelLoggedOnce)
{
    CAreaData area;
    area.Reset();
    CWorldData* w = area.AddWorld(5, 8, 3);
    DungeonAreaSetup setup = WorldSetup(w, 0);
    setup.altRoomSet = 1; // the alternative list's files are not loaded here
    LogCapture log;
    CDungeonArea d(setup);
    d.Build();
    // When its model file is missing, room 0 of floor 0 gets no instance, yet the build still
    // finishes.
    EXPECT_EQ(d.RoomInstance(0, 0), nullptr);
    int32_t lines = 0;
    for (const std::string& l : log.lines)
        if (l.find("is not loaded") != std::string::npos)
            ++lines;
    // One line is expected for the whole build, not one for each room that uses the missing file.
    EXPECT_EQ(lines, 1);
}

} // namespace
} // namespace playdungeon_test
