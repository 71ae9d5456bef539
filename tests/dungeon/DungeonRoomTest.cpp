// Grid, rooms and room objects: footprints, door linking, neighbours, rotations and object rules.
#include <gtest/gtest.h>

#include <cmath>

#include "DungeonTestSupport.h"
#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldObject.h"
#include "area/RoomAnimation.h"
#include "platform/CRand.h"

namespace {

// The floor is allocated here and deleted in the destructor. Room places a room on the layout's
// grid without adding it to the floor. Rooms that are inserted into the floor are never deleted by
// the tests; rooms that are never inserted are deleted by hand.
struct Fixture {
    TestWorld world;
    CDungeonLayout layout{&world};
    CDungeonFloor* floor;
    Fixture()
    {
        layout.SetKind(0);
        layout.SetFloorCount(2);
        layout.SetRoomBudget(5);
        floor = new CDungeonFloor(&layout);
    }
    ~Fixture() { delete floor; }
    CDungeonRoom* Room(int x, int y, uint8_t exits, uint8_t size)
    {
        auto* r = new CDungeonRoom(floor, &layout.Grid());
        r->PlaceAt(x, y, exits, size);
        return r;
    }
};

} // namespace

TEST(DungeonGrid, FootprintMayEndAtTheGridEdge)
{
    CDungeonGrid grid;
    // Size class 1 covers 8 cells, so x 72 ends on cell 79, the last one. x 73 would reach cell
    // 80.
    EXPECT_EQ(grid.IsAreaFree(72, 64, 1), 1);   // ends at cell 79
    EXPECT_EQ(grid.IsAreaFree(73, 0, 1), 0);
    // Size class 2 covers 16 cells, so y 65 would end on cell 80, outside the grid.
    EXPECT_EQ(grid.IsAreaFree(0, 65, 2), 0);
    EXPECT_EQ(grid.IsAreaFree(-1, 0, 0), 0);
    EXPECT_EQ(grid.IsAreaFree(0, 0, 3), 1);     // span 0: nothing to cover
    Fixture f;
    CDungeonRoom* r = f.Room(10, 10, 0, 0);
    f.layout.Grid().MarkRoom(r);
    // Size class 0 covers 4 cells: the room at 10 takes cells 10 to 13, leaving cell 14 free.
    EXPECT_EQ(f.layout.Grid().IsAreaFree(13, 13, 0), 0);
    EXPECT_EQ(f.layout.Grid().IsAreaFree(14, 10, 0), 1);
    // After MarkRoom, any cell inside the footprint resolves to the room.
    EXPECT_EQ(f.layout.Grid().RoomAt(13, 10), r);
    delete r;
}

TEST(DungeonGrid, NeighbourCellsAreCentredOnTheSide)
{
    Fixture f;
    CDungeonRoom* large = f.Room(20, 20, 0, 2);
    int32_t x, y;
    // The neighbour is centred on the side, offset by (16 - its span) / 2. Exit 1 with a size-0
    // neighbour gives x 20 + 6 = 26 and y 20 - 4 = 16.
    large->GetNeighbourCell(1, 0, &x, &y);
    EXPECT_EQ(x, 26);   // offset 6 along the side
    EXPECT_EQ(y, 16);
    // Exit 2 with a size-1 neighbour gives x 20 + (16 - 8) / 2 = 24, and y 36, the row just below
    // the room.
    large->GetNeighbourCell(2, 1, &x, &y);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 36);
    // Exit 4 with a size-2 neighbour gives x 20 - 16 = 4, and the offset (16 - 16) / 2 = 0 leaves
    // y at 20.
    large->GetNeighbourCell(4, 2, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 20);
    large->GetNeighbourCell(8, 0, &x, &y);
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 26);
    // The centre is cell 20 + 16 / 2 = 28, at 750 units per cell.
    EXPECT_FLOAT_EQ(large->centreX, 28 * 750.0f);
    delete large;
}

TEST(DungeonGrid, FacingDoorsLinkAndUnmatchedExitsClose)
{
    Fixture f;
    // Two rooms side by side whose doors face each other, neither grown from the other, and a
    // third whose exit faces a wall.
    CDungeonRoom* a = f.Room(10, 10, 8 | 2, 1);
    CDungeonRoom* b = f.Room(18, 10, 4, 1);
    CDungeonRoom* c = f.Room(10, 30, 1, 0);
    for (CDungeonRoom* r : {a, b, c})
        f.floor->InsertRoom(r, false);
    f.layout.Grid().LinkDoors();
    f.floor->Relink();
    EXPECT_EQ(a->GetNeighbour(8), b);
    EXPECT_EQ(b->GetNeighbour(4), a);
    // a's exit 2 has no partner, so a is not linked and the floor as a whole is not linked.
    EXPECT_EQ(a->GetNeighbour(2), nullptr);
    EXPECT_EQ(a->linked, 0);
    EXPECT_EQ(f.floor->AllExitsLinked(), 0);
    // A value with two exit bits is not a single direction and gives no neighbour.
    EXPECT_EQ(a->GetNeighbour(3), nullptr);

    // The closing pass removes exits that found no partner: a keeps only 8 and c has none left.
    f.layout.Grid().LinkDoorsClosing();
    f.floor->Relink();
    EXPECT_EQ(a->exits, 8);
    EXPECT_EQ(a->exitCount, 1);
    EXPECT_EQ(c->exits, 0);
    EXPECT_EQ(a->linked, 1);
    // c is cut off from the first room.
    EXPECT_EQ(f.floor->AllExitsLinked(), 0);
    // Deleting c leaves a and b connected; b keeps number 1 and the count drops to 2.
    f.floor->DeleteRoom(c);
    EXPECT_EQ(f.floor->AllExitsLinked(), 1);
    EXPECT_EQ(f.floor->GetRoomCount(), 2);
    EXPECT_EQ(b->number, 1);
    // Cell (19, 11) lies inside b's footprint. The first call deletes b and returns 1; the second
    // finds nothing there and returns 0.
    EXPECT_EQ(f.floor->DeleteRoomAt(19, 11), 1);
    EXPECT_EQ(f.floor->DeleteRoomAt(19, 11), 0);
    EXPECT_EQ(f.floor->Rooms().size(), 1u);
}

TEST(DungeonRoom, InsertOrderAndEditorLimit)
{
    Fixture f;
    const uint8_t numbers[3] = {5, 2, 9};
    for (int i = 0; i < 3; ++i) {
        CDungeonRoom* r = f.Room(i * 10, 0, 0, 0);
        r->number = numbers[i];
        // Inserting with true keeps the rooms ordered by number, whatever order they arrive in.
        f.floor->InsertRoom(r, true);
    }
    ASSERT_EQ(f.floor->Rooms().size(), 3u);
    EXPECT_EQ(f.floor->Rooms()[0]->number, 2);
    EXPECT_EQ(f.floor->Rooms()[1]->number, 5);
    EXPECT_EQ(f.floor->Rooms()[2]->number, 9);
    CDungeonRoom* startRoom = f.Room(40, 40, 0, 0);
    startRoom->start = 1;
    startRoom->number = 50;
    // A start room goes to the front even though its number, 50, is the highest.
    f.floor->InsertRoom(startRoom, true);
    EXPECT_EQ(f.floor->Rooms().front(), startRoom);

    for (int i = 4; i < kMaxRoomsPerFloor; ++i)
        ASSERT_TRUE(f.floor->AddRoom(f.Room((i % 8) * 9, 20 + (i / 8) * 9, 0, 0), false));
    EXPECT_EQ(f.floor->GetRoomCount(), kMaxRoomsPerFloor);
    CDungeonRoom* extra = f.Room(70, 70, 0, 0);
    // Past the limit AddRoom returns false and does not take the room, so the test deletes it.
    EXPECT_FALSE(f.floor->AddRoom(extra, false));
    delete extra;
}

TEST(DungeonRoom, DrawingRotationOfTheMirroredStraights)
{
    Fixture f;
    CDungeonRoom* r = f.Room(0, 0, 3, 1);
    // For this name the draw rotation is pi minus the model rotation, so a half-pi model is drawn
    // at pi - half pi.
    r->SetModelRotation(kRotationHalfPi, "ANM_sd1m1n00");
    EXPECT_EQ(r->modelRotation, kRotationHalfPi);
    EXPECT_EQ(r->drawRotation, -kRotationHalfPi + kRotationPi);
    // For the n50 name the draw rotation is pi plus the model rotation.
    r->SetModelRotation(kRotationHalfPi, "ANM_sd1m1n50");
    EXPECT_EQ(r->drawRotation, kRotationHalfPi + kRotationPi);
    r->SetModelRotation(0.0f, "ANM_sd1m1n00");
    EXPECT_EQ(r->drawRotation, kRotationPi);
    delete r;
}

TEST(DungeonRoom, ConstructNamedTakesFlagsFromThePattern)
{
    Fixture f;
    CDungeonRoom* r = f.Room(0, 0, 0, 0);
    // In pattern 0x12, bit 0x10 sets start and the low bits give exits 2, so the room has one exit
    // and no goal.
    r->ConstructNamed("ANM_sd1m5n00", 0, 1, 0x12, 0.0f);
    EXPECT_EQ(r->start, 1);
    EXPECT_EQ(r->goal, 0);
    EXPECT_EQ(r->exits, 2);
    EXPECT_EQ(r->exitCount, 1);
    EXPECT_EQ(r->GetPattern(), 0x12);
    delete r;
}

TEST(RoomObject, SnapOverlapAndHitTest)
{
    CRoomObject o;
    // A direction close enough to an axis snaps to it. With x and z equal here, x wins and the
    // facing becomes (1, 0, 0).
    o.SetFacing(0.7f, 0.0f, 0.7f);
    EXPECT_EQ(o.facing[0], 1.0f);
    EXPECT_EQ(o.facing[2], 0.0f);
    o.SetFacing(0.2f, 0.0f, -0.9f);
    EXPECT_EQ(o.facing[2], -1.0f);
    o.SetFacing(0.2f, 0.3f, 0.1f);  // no axis near enough: unchanged
    EXPECT_FLOAT_EQ(o.facing[1], 0.3f);

    CRoomObject a, b;
    a.SetPosition(0, 0);
    a.SetSize(200);
    b.SetPosition(200, 0);
    b.SetSize(200);
    // At size 200 the objects span 0 to 200 and 200 to 400, so the shared edge counts as an
    // overlap; moving b one unit further apart separates them.
    EXPECT_EQ(a.Overlaps(b), 1);   // touching edges overlap
    b.SetPosition(201, 0);
    EXPECT_EQ(a.Overlaps(b), 0);

    Fixture f;
    CDungeonRoom* r = f.Room(0, 0, 0, 1);
    auto* c = new CRoomObject;
    c->SetPosition(100, 100);
    c->SetSize(100);
    r->AddObject(c);
    // The object at (100, 100) with size 100 covers 50 to 150. The low edges at 50 are hits and
    // the high edges at 150 are not.
    EXPECT_EQ(r->FindObjectAt(50, 100), c);     // left edge inside
    EXPECT_EQ(r->FindObjectAt(150, 100), nullptr);
    EXPECT_EQ(r->FindObjectAt(100, 150), c);    // top edge inside
    EXPECT_EQ(r->FindObjectAt(100, 50), nullptr);
    a.SetPosition(300, 0);
    EXPECT_EQ(r->CanPlaceObject(a), 1);
    // Object a, with size 200 at z -50, reaches z 50, where c begins, so placement is refused.
    a.SetPosition(100, -50);   // edges meet at z = 50
    EXPECT_EQ(r->CanPlaceObject(a), 0);
    delete r;
}

TEST(RoomObject, EnemyChoicesStayWithinFourAndTheWorldsThree)
{
    // With every enemy reported as size class 4, each roll must give 2 to 4 choices, each an index
    // into the three ids.
    SetEnemySizeClassLookup([](int32_t) { return 4; });   // light enemies: every pick fits
    for (uint32_t seed = 1; seed < 200; ++seed) {
        plat::srand(seed);
        CRoomObject o;
        const int32_t ids[3] = {1, 2, 3};
        o.RollEnemyGroup(ids);
        EXPECT_LE(o.enemyChoices.size(), 4u);
        EXPECT_GE(o.enemyChoices.size(), 2u);
        for (int32_t c : o.enemyChoices)
            EXPECT_TRUE(c >= 0 && c <= 2);
    }
    SetEnemySizeClassLookup(nullptr);
    CRoomObject full;
    // Four choices fill the group, and a fifth is refused.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(full.AddEnemyChoice(i % 3));
    EXPECT_FALSE(full.AddEnemyChoice(0));
}

TEST(RoomObject, HeavyEnemiesLimitTheGroup)
{
    // Id 7 is reported as size class 1, so after one pick from three such ids no second one fits.
    SetEnemySizeClassLookup([](int32_t id) { return id == 7 ? 1 : 4; });
    for (uint32_t seed = 1; seed < 100; ++seed) {
        plat::srand(seed);
        CRoomObject o;
        const int32_t ids[3] = {7, 7, 7};   // each pick weighs 4.0: only one fits
        o.RollEnemyGroup(ids);
        EXPECT_EQ(o.enemyChoices.size(), 1u);
    }
    SetEnemySizeClassLookup(nullptr);
}

TEST(RoomObject, RollVariantByTypeAndItemLevel)
{
    TestWorld world;
    world.itemLevel = 30;
    for (uint32_t seed = 1; seed < 50; ++seed) {
        plat::srand(seed);
        CRoomObject chest;
        chest.type = 0;
        // Over 49 rand seeds, a chest at world level 30 with offset 3 must always land between 28
        // and 32.
        chest.RollVariant(&world, 3);          // level index 30 + 0 + 3
        EXPECT_GE(chest.variant, 28);
        EXPECT_LE(chest.variant, 32);
        CRoomObject box;
        box.type = 1;
        // A box of type 1 must land between 30 and 34.
        box.RollVariant(&world, 3);            // selector 2: 35
        EXPECT_GE(box.variant, 30);
        EXPECT_LE(box.variant, 34);
        CRoomObject idol;
        idol.type = 40;
        idol.RollVariant(&world, 3);
        EXPECT_LE(idol.variant, 4);
        CRoomObject sign;
        sign.type = 19;
        sign.variant = 77;
        // Type 19, the sign, keeps its variant whatever is rolled.
        sign.RollVariant(&world, 3);
        EXPECT_EQ(sign.variant, 77);
    }
    world.itemLevel = 0;
    CRoomObject low;
    // At item level 0, a type-2 object with offset 1 must stay at or below 4.
    low.type = 2;
    low.RollVariant(&world, 1);
    EXPECT_LE(low.variant, 4);
}
