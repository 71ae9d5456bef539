// The client tables: rows in the mirrored client frame, byte for byte, for a hand-made layout.
#include <gtest/gtest.h>

#include "PlayDungeonSupport.h"
#include "area/AreaData.h"
#include "area/ByteStream.h"
#include "area/DungeonClientTables.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomObject.h"
#include "area/WorldData.h"
#include "dungeon/DungeonTestSupport.h"
#include "platform/ByteOrder.h"

namespace playdungeon_test {
namespace {

// Floor 0: room 0 (start) at cell (40, 40) with exit 8 into room 1 at (48, 40), the goal. Room 1 holds a
// portal with three choices, an idle chest spot and an active one; room 0 a named sign.
struct Fixture {
    TestWorld world { 3 };
    CDungeonLayout layout { &world };

    Fixture()
    {
        layout.SetKind(0);
        layout.SetFloorCount(1);
        layout.SetRoomBudget(5);
        auto* floor = new CDungeonFloor(&layout);
        auto* a = new CDungeonRoom(floor, &layout.Grid());
        a->PlaceAt(40, 40, 8, 1);
        a->start = 1;
        a->name = "Hall";
        auto* b = new CDungeonRoom(floor, &layout.Grid());
        b->PlaceAt(48, 40, 4, 1);
        b->goal = 1;
        auto* portal = new CRoomObject;
        portal->type = 15;
        for (int32_t c : { 2, 0, 1 })
            portal->AddEnemyChoice(c);
        portal->SetFacing(0, 0, -1);
        b->AddObject(portal);
        auto* idle = new CRoomObject;
        idle->placementFlags = kPlacementChestSpot;
        b->AddObject(idle);
        auto* active = new CRoomObject;
        active->type = 17;
        active->placementFlags = kPlacementChestSpot;
        active->stateFlags = kStateActive;
        active->SetFacing(1, 0, 0);
        b->AddObject(active);
        floor->AddRoom(a, false);
        floor->AddRoom(b, false);
        ByteWriter out;
        out.PutI32(0);
        out.PutU8(1);
        out.PutU8(5);
        floor->Write(out);
        delete floor;
        ByteReader in(out.Bytes());
        EXPECT_EQ(layout.Read(in), 1);
    }
};

std::vector<uint8_t> RoomBytes(const DungeonRoomRow& r)
{
    std::vector<uint8_t> b(kRoomRowBytes);
    StoreRoomRow(r, b.data());
    return b;
}

int32_t Word(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(plat::LoadLe32(&b[at]));
}

TEST(ClientTables, RoomRowsAreMirroredWithExitsFourAndEightSwapped)
{
    GameScope scope;
    scope.game.gameCtrlTask = true;
    Fixture f;
    ClientTableContext context;
    context.areaNumber = 1;
    DungeonClientTables* t = BuildClientTables(&f.layout, 1, context);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->marker, -1);
    EXPECT_EQ(t->argument, 1);
    ASSERT_EQ(t->rooms.size(), 2u);
    EXPECT_EQ(f.layout.roomRowCount, 2);
    struct Expect {
        int32_t x, y, pattern, n1, n2, n8, n4;
    };
    const Expect expect[2]
        = { { 80 - 40 - 8, 40, 0x10 | 4, 20, 20, 1, 20 }, { 80 - 48 - 8, 40, 0x20 | 8, 20, 20, 20, 0 } };
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t> b = RoomBytes(t->rooms[i]);
        const Expect& e = expect[i];
        EXPECT_EQ(Word(b, 0), 0);
        EXPECT_EQ(Word(b, 4), int32_t(i));
        EXPECT_EQ(Word(b, 8), e.x);
        EXPECT_EQ(Word(b, 12), e.y);
        EXPECT_EQ(Word(b, 20), 1);
        EXPECT_EQ(Word(b, 36), e.pattern);
        EXPECT_EQ(Word(b, 56), e.n1);
        EXPECT_EQ(Word(b, 60), e.n2);
        EXPECT_EQ(Word(b, 64), e.n8);
        EXPECT_EQ(Word(b, 68), e.n4);
        for (size_t at : { 24u, 28u, 32u, 40u, 44u, 48u, 52u, 72u })
            EXPECT_EQ(Word(b, at), 0) << at;
    }
    // The named room is announced under {kind, number, floor, room}.
    ASSERT_EQ(scope.game.announcements.size(), 1u);
    EXPECT_EQ(scope.game.announcements[0].second, "Hall");
    EXPECT_EQ(scope.game.announcements[0].first.number, 1);
    EXPECT_EQ(scope.game.announcements[0].first.room, 0);
    // A second build keeps the tables.
    EXPECT_EQ(BuildClientTables(&f.layout, 5, context), t);
    EXPECT_EQ(t->argument, 1);
    FreeClientTables(&f.layout);
    EXPECT_EQ(f.layout.clientTables, nullptr);
}

TEST(ClientTables, ObjectRowsSkipIdleChestSpotsAndCarryPortalChoices)
{
    GameScope scope;
    Fixture f;
    DungeonClientTables* t = BuildClientTables(&f.layout, 0, ClientTableContext {});
    ASSERT_TRUE(t);
    ASSERT_EQ(t->objects.size(), 2u);
    EXPECT_EQ(f.layout.objectRowCount, 2);
    const CDungeonRoom* b = f.layout.Floor(0)->Rooms()[1];
    uint8_t bytes[kObjectRowBytes];
    StoreObjectRow(t->objects[0], bytes);
    EXPECT_EQ(plat::LoadLe32(bytes + 4), 1u);
    // An object at the room's origin sits at the mirrored centre.
    EXPECT_EQ(int32_t(plat::LoadLe32(bytes + 8)), int32_t(60000.0f - b->centreX));
    EXPECT_EQ(int32_t(plat::LoadLe32(bytes + 12)), int32_t(b->centreZ));
    EXPECT_EQ(plat::LoadLe32(bytes + 16), 15u);
    EXPECT_EQ(bytes[32], 3);
    EXPECT_EQ(bytes[33], 2);
    EXPECT_EQ(bytes[34], 0);
    EXPECT_EQ(bytes[35], 1);
    EXPECT_EQ(bytes[36], 0);
    EXPECT_EQ(bytes[37] | bytes[38] | bytes[39], 0);
    StoreObjectRow(t->objects[1], bytes);
    EXPECT_EQ(plat::LoadLe32(bytes + 16), 17u);
    EXPECT_EQ(bytes[32], 0);
    // Facings turned by the room's drawing rotation still give one of the four codes, and the two
    // facings a quarter turn apart give codes of different axes.
    const int32_t d0 = t->objects[0].direction, d1 = t->objects[1].direction;
    EXPECT_TRUE(d0 >= 0 && d0 <= 3 && d1 >= 0 && d1 <= 3);
    EXPECT_NE(d0 / 2, d1 / 2);
}

TEST(ClientTables, BossFloorReplacesTheLastFloorOnlyOutsideKindEight)
{
    GameScope scope;
    CAreaData area;
    area.Reset();
    for (int32_t id = 0; id < 30; ++id) {
        CWorldData* w = area.AddWorld(id, 7 * id % 50, 3);
        CDungeonLayout* l = w->Dungeon1();
        const int32_t last = l->FloorCount() - 1;
        std::vector<DungeonRoomRow> stored;
        BuildRoomRows(*l, nullptr, ClientTableContext {}, stored);
        ClientTableContext boss;
        boss.eventBossMode = 0;
        DungeonClientTables* t = BuildClientTables(l, 0, boss);
        ASSERT_TRUE(t);
        int32_t bossRooms = 0;
        for (const DungeonRoomRow& r : t->rooms)
            if (r.w[0] == last && r.w[8] == 1)
                ++bossRooms;
        if (l->Kind() == 8) {
            EXPECT_EQ(bossRooms, 0);
            EXPECT_EQ(t->rooms.size(), stored.size());
        } else {
            EXPECT_EQ(bossRooms, 1) << "world " << id;
            // Gimmicks are placed once, by the boss floor itself, before its two rooms are
            // cleared: the aisle holds only its warning sign and the boss room nothing.
            for (const DungeonRoomRow& r : t->rooms) {
                if (r.w[0] != last || r.w[8] == 0)
                    continue;
                std::vector<int32_t> types;
                for (const DungeonObjectRow& o : t->objects)
                    if (o.floor == last && o.room == r.w[1])
                        types.push_back(o.type);
                EXPECT_EQ(types, r.w[8] == 2 ? std::vector<int32_t> { 19 } : std::vector<int32_t> {})
                    << "world " << id;
            }
        }
        // The grid again holds the stored last floor.
        for (const CDungeonRoom* r : l->Floor(last)->Rooms())
            EXPECT_EQ(l->Grid().RoomAt(r->x, r->y), r);
        FreeClientTables(l);
    }
}

} // namespace
} // namespace playdungeon_test
