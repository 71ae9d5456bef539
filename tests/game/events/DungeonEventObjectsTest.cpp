// The play dungeon's event object list: a room whose row carries an event mark keeps its
// magic-circle places as marked objects (floor, room, index, mark, the node's position) and gets no
// circle there.
#include <gtest/gtest.h>

#include <vector>

#include "PlayDungeonSupport.h"
#include "area/AreaData.h"
#include "area/AreaRandom.h"
#include "area/DungeonLayout.h"
#include "area/WorldData.h"

namespace playdungeon_test {
namespace {

using DungeonEventObjects = AllRoomSetsTest;

DungeonAreaSetup WorldSetup(CWorldData* w)
{
    DungeonAreaSetup s;
    s.world = w;
    s.layout = w->Dungeon1();
    s.kind = s.layout->Kind();
    s.floorCount = s.layout->FloorCount();
    s.roomBudget = w->RoomBudget();
    s.areaNumber = 19;
    s.location = AreaLocation { 2, 0, 0, 0 };
    return s;
}

std::vector<DungeonSpawnPoint> CirclesIn(const CDungeonArea& d, int32_t floor, int32_t room)
{
    std::vector<DungeonSpawnPoint> out;
    for (const DungeonSpawnPoint& s : d.SpawnPoints())
        if (s.type == 1 && s.floor == floor && s.room == room)
            out.push_back(s);
    return out;
}

TEST_F(DungeonEventObjects, AMarkedRoomKeepsItsCirclePlacesAsEventObjects)
{
    CAreaData area;
    area.Reset();
    CWorldData* w = area.AddWorld(3, 21, 3);
    const DungeonAreaSetup setup = WorldSetup(w);
    ASSERT_TRUE(setup.layout);

    // Unmarked: every room's circle place is a spawn point and the list is empty.
    SeedAreaRandom(w->DungeonSeed1());
    CDungeonArea plain(setup);
    plain.Build();
    ASSERT_TRUE(plain.IsWorldRoad());
    ASSERT_NE(plain.EventObjects(), nullptr);
    EXPECT_TRUE(plain.EventObjects()->empty());
    const DungeonClientTables* tables = plain.ClientTables();
    ASSERT_TRUE(tables);
    int32_t floor = -1, room = -1;
    for (const DungeonRoomRow& r : tables->rooms) {
        if (!CirclesIn(plain, r.w[0], r.w[1]).empty()) {
            floor = r.w[0];
            room = r.w[1];
            break;
        }
    }
    ASSERT_GE(room, 0) << "no room holds a circle place";
    const std::vector<DungeonSpawnPoint> circles = CirclesIn(plain, floor, room);

    // The same world with that room marked for the tower.
    DungeonClientTables* marked = BuildClientTables(setup.layout, 0, ClientTableContext {});
    ASSERT_TRUE(marked);
    for (DungeonRoomRow& r : marked->rooms)
        if (r.w[0] == floor && r.w[1] == room)
            r.w[8] = 1;
    SeedAreaRandom(w->DungeonSeed1());
    CDungeonArea d(setup);
    d.Build();
    const std::vector<DungeonEventObject>& objects = *d.EventObjects();
    ASSERT_EQ(objects.size(), circles.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i].floor, floor);
        EXPECT_EQ(objects[i].room, room);
        EXPECT_EQ(objects[i].objectIndex, int32_t(i));
        EXPECT_EQ(objects[i].mark, 1u);
        EXPECT_FALSE(objects[i].used);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(objects[i].position[k], circles[i].position[k]);
    }
    EXPECT_TRUE(CirclesIn(d, floor, room).empty()) << "a marked room takes no circle";
}

} // namespace
} // namespace playdungeon_test
