// The dungeon block: round trips, bounded reading of damaged blocks, digests and floor budgets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DungeonTestSupport.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "platform/CRand.h"

namespace {

// Room files from the data set are installed only while this function runs, since the guard is a
// local. Seeding plat::srand with 7 before Build makes the objects placed from the runtime's rand
// repeat on every call.
std::unique_ptr<CDungeonLayout> BuildWithObjects(TestWorld& world, int32_t kind, uint8_t floors, uint8_t budget)
{
    ScopedRoomFiles files(&DataSetRoomFiles());
    plat::srand(7);
    auto layout = std::make_unique<CDungeonLayout>(&world);
    layout->SetKind(kind);
    layout->SetFloorCount(floors);
    layout->SetRoomBudget(budget);
    layout->Build();
    return layout;
}

// Serializes through Write into a fresh ByteWriter, so two layouts with equal content give
// byte-equal vectors that the tests can compare directly.
std::vector<uint8_t> Bytes(CDungeonLayout& layout)
{
    ByteWriter out;
    layout.Write(out);
    return out.Bytes();
}

// Digest of the content only, fed through FeedDigest; the digests test shows that a room name
// moves FullDigest but not this value.
uint64_t Content(const CDungeonLayout& l)
{
    FnvSink s;
    l.FeedDigest(s);
    return s.hash;
}


// Offsets inside a one-floor block: kind 4, floor count 1, budget 1, room count 1, then the rooms.
constexpr size_t kFirstRoom = 7;

} // namespace

// For each kind, a built layout must survive Write then Read with nothing lost. Kind 8 is built
// with one floor, the others with four. Room 1 gets a name so that the name travels in the block
// and shows up in FullDigest.
TEST(DungeonFile, BlocksRoundTripWithTheirDigests)
{
    for (int32_t kind : {0, 1, 2, 3, 8, 10}) {
        TestWorld world(1000u + static_cast<uint32_t>(kind));
        auto layout = BuildWithObjects(world, kind, kind == 8 ? 1 : 4, 8);
        layout->Floor(0)->Rooms()[1]->name = "named room";
        const std::vector<uint8_t> bytes = Bytes(*layout);

        CDungeonLayout copy(&world);
        ByteReader in(bytes);
        // Read returns 1 on success; the kind is streamed so that a failure points at it.
        ASSERT_EQ(copy.Read(in), 1) << kind;
        // A successful read must consume the block exactly, with no bytes left over.
        EXPECT_EQ(in.Remaining(), 0u);
        // Writing the copy again must reproduce the original bytes, which covers any field the
        // digests skip.
        EXPECT_EQ(Bytes(copy), bytes);
        EXPECT_EQ(Content(copy), Content(*layout));
        EXPECT_EQ(FullDigest(copy), FullDigest(*layout));
        EXPECT_EQ(copy.IsPlayable(), layout->IsPlayable());
        EXPECT_TRUE(copy.IsPlayable());
        EXPECT_EQ(copy.Kind(), kind);
        EXPECT_EQ(copy.HasSpecialRoom(), layout->HasSpecialRoom());
        int32_t portals = 0;
        for (int32_t f = 0; f < copy.FloorCount(); ++f) {
            const CDungeonFloor* a = layout->Floor(f);
            const CDungeonFloor* b = copy.Floor(f);
            ASSERT_NE(b, nullptr);
            // The copy's start room may be null, so -1 stands in for it and the check fails
            // instead of dereferencing null.
            EXPECT_EQ(b->StartRoom() ? b->StartRoom()->number : -1, a->StartRoom()->number);
            EXPECT_EQ(b->GoalRoom() ? b->GoalRoom()->number : -1, a->GoalRoom() ? a->GoalRoom()->number : -1);
            portals += b->CountPortals();
        }
        // The layout's portal total must equal the sum of CountPortals over the floors that were
        // read.
        EXPECT_EQ(copy.PortalCount(), portals);
        // After reading, the grid holds floor 0.
        const CDungeonRoom* first = copy.Floor(0)->Rooms()[0];
        // Read leaves floor 0 on the grid, so the first room's corner cell must map back to that
        // room.
        EXPECT_EQ(copy.Grid().RoomAt(first->x, first->y), first);
    }
}

// Each prefix of a valid block, from zero bytes up to one byte short, must make Read return 0 and
// not read past the end.
TEST(DungeonFile, EveryCutShortBlockFailsCleanly)
{
    TestWorld world(77);
    auto layout = BuildWithObjects(world, 2, 2, 5);
    const std::vector<uint8_t> bytes = Bytes(*layout);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CDungeonLayout copy(&world);
        // The reader is bounded to cut bytes, so any field beyond the cut is missing.
        ByteReader in(bytes.data(), cut);
        EXPECT_EQ(copy.Read(in), 0) << cut;
    }
}

TEST(DungeonFile, ValuesOutsideTheGridTablesAndArraysFailTheLoad)
{
    // One floor, one room with one portal holding one choice.
    TestWorld world(3);
    // The block is built by hand from a single floor so that each field sits at a known offset.
    // The room at x 72 with size class 1 covers eight cells and ends exactly at the grid edge.
    CDungeonLayout layout(&world);
    layout.SetKind(0);
    layout.SetFloorCount(1);
    layout.SetRoomBudget(5);
    auto* floor = new CDungeonFloor(&layout);
    auto* room = new CDungeonRoom(floor, &layout.Grid());
    room->PlaceAt(72, 10, 2, 1);
    room->start = 1;
    auto* portal = new CRoomObject;
    portal->type = 15;
    portal->AddEnemyChoice(2);
    room->AddObject(portal);
    floor->AddRoom(room, false);
    // The header is written in the same shape the layout uses: kind as a 32-bit value, then floor
    // count 1 and budget 5 as bytes. The floor's own Write adds the room count and the rooms after
    // it.
    ByteWriter out;
    out.PutI32(0);
    out.PutU8(1);
    out.PutU8(5);
    floor->Write(out);
    // Only the bytes are needed from here on; the copy in good outlives the floor and its room.
    delete floor;
    const std::vector<uint8_t> good = out.Bytes();
    {
        CDungeonLayout ok(&world);
        ByteReader in(good);
        // The unpatched block must load; otherwise every later failure would prove nothing.
        ASSERT_EQ(ok.Read(in), 1);
    }
    // objectStart is 7 + 11 + 2 = 20, past the room's 11 bytes and two more. choiceCount is 20 + 1
    // + 4 + 4 + 12 + 12 + 2 = 55, the byte that holds the portal's number of enemy choices.
    const size_t objectStart = kFirstRoom + 11 + 2;
    const size_t choiceCount = objectStart + 1 + 4 + 4 + 12 + 12 + 2;
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"no floors", 4, 0},
        {"eleven floors", 4, 11},
        {"sixteen floors", 4, 16},
        {"sixteen rooms", 6, 16},
        {"room past the grid edge", kFirstRoom + 1, 73},
        {"room far off the grid", kFirstRoom + 2, 250},
        {"size class 3", kFirstRoom + 4, 3},
        {"exit bits beyond four", kFirstRoom + 3, 16},
        {"variant past every meaning", kFirstRoom + 5, 36},
        {"mark 7", kFirstRoom + 6, 7},
        {"five enemy choices", choiceCount, 5},
        {"a fourth enemy", choiceCount + 1, 3},
        {"position not a number", objectStart + 9 + 3, 0x7F},
    };
    // Each case patches one byte of a fresh copy of the good block, and Read must then reject it
    // with 0.
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        ASSERT_LT(c.offset, bad.size()) << c.what;
        bad[c.offset] = c.value;
        // A float position is stored low byte first, so the byte before the patched top byte is
        // set as well. Offset 32 becomes 0x7F and offset 31 becomes 0xC0.
        if (std::string(c.what) == "position not a number")
            bad[c.offset - 1] = 0xC0;   // 0x7FC00000: a quiet NaN
        CDungeonLayout copy(&world);
        ByteReader in(bad);
        EXPECT_EQ(copy.Read(in), 0) << c.what;
    }
    // The boss variant 16, the event variants up to 35 and a room ending at the grid edge are kept;
    // their model is the last name of the list.
    for (uint8_t variant : {16, 35}) {
        // The variant byte of the room is patched in place; values 16 and 35 are at the edges of
        // the accepted ranges.
        std::vector<uint8_t> boss = good;
        boss[kFirstRoom + 5] = variant;
        CDungeonLayout copy(&world);
        ByteReader in(boss);
        EXPECT_EQ(copy.Read(in), 1);
        EXPECT_EQ(copy.Floor(0)->Rooms()[0]->variant, variant);
        EXPECT_STREQ(copy.Floor(0)->Rooms()[0]->GetModelName(), "ANM_sd1m5n00");
    }
}

// Changes that matter for play must move the content digest. Fields that only drive drawing or
// bookkeeping must leave both digests alone.
TEST(DungeonFile, DigestsFollowContentNotBookkeeping)
{
    TestWorld world(4242);
    auto layout = BuildWithObjects(world, 0, 2, 6);
    CDungeonRoom* room = nullptr;
    // Picks the last room on floor 0 that has objects, so that object fields can be changed.
    for (CDungeonRoom* r : layout->Floor(0)->Rooms())
        if (!r->objects.empty())
            room = r;
    ASSERT_NE(room, nullptr);
    CRoomObject* object = room->objects[0];
    const uint64_t content = Content(*layout), full = FullDigest(*layout);

    // All four changes are applied and then checked once; the digests must ignore each of them.
    const std::function<void()> unchanged[] = {
        [&] { object->variant += 3; },
        [&] { object->parameter = 12; },
        [&] { room->bossRole = 2; },
        [&] { room->drawRotation += 1.0f; },
    };
    for (const auto& change : unchanged)
        change();
    EXPECT_EQ(Content(*layout), content);
    EXPECT_EQ(FullDigest(*layout), full);

    // A name counts only in the full digest, and clearing it must bring the full digest back to
    // its old value.
    room->name = "shrine";
    EXPECT_EQ(Content(*layout), content);
    EXPECT_NE(FullDigest(*layout), full);
    room->name.clear();
    EXPECT_EQ(FullDigest(*layout), full);

    const std::function<void()> changes[] = {
        [&] { object->x += 150.0f; },
        [&] { object->stateFlags ^= kStateActive; },
        [&] { object->AddEnemyChoice(1); },
        [&] { room->variant ^= 1; },
        [&] { room->gimmickCount += 1; },
        [&] { room->mark = 1; },
        [&] { layout->Floor(1)->UpdateFreePortalSlots(); room->AddObject(new CRoomObject); },
    };
    // Each change is measured against the digest just before it, so the changes pile up and each
    // one must still show.
    for (const auto& change : changes) {
        const uint64_t before = Content(*layout);
        change();
        EXPECT_NE(Content(*layout), before);
    }
}

// Hand-placed objects are charged against the floor's slot budgets. A budget that is overdrawn
// must report zero free slots.
TEST(DungeonFile, OverfullFloorsHaveNoFreeSlotsLeft)
{
    TestWorld world(1);
    CDungeonLayout layout(&world);
    layout.SetKind(0);
    layout.SetFloorCount(1);
    CDungeonFloor floor(&layout);
    auto* room = new CDungeonRoom(&floor, &layout.Grid());
    room->PlaceAt(10, 10, 0, 1);
    floor.InsertRoom(room, false);
    for (int i = 0; i < 12; ++i) {
        auto* o = new CRoomObject;
        o->type = i < 7 ? 15 : 0;    // seven hand-placed portals, five hand-placed chests
        room->AddObject(o);
    }
    // Seven charged portals use up the portal budget and leave 0 free slots, not a negative count.
    EXPECT_EQ(floor.UpdateFreePortalSlots(), 0);
    floor.UpdateFreeObjectSlots();
    // Five charged chests leave 5 object slots, so the object budget is 10.
    EXPECT_EQ(floor.FreeObjectSlots(), 5);
    for (int i = 0; i < 8; ++i) {
        auto* o = new CRoomObject;
        o->type = 7;
        room->AddObject(o);
    }
    floor.UpdateFreeObjectSlots();
    // With 5 chests and 8 type-7 objects, 13 are charged against 10. An unsigned byte would give
    // 10 - 13 = 253, but the count stops at 0.
    EXPECT_EQ(floor.FreeObjectSlots(), 0);   // 13 charged of 10: none left, not 253
    // Generated objects and idle spots are not charged.
    auto* spot = new CRoomObject;
    spot->type = 0;
    spot->placementFlags = kPlacementChestSpot;
    room->AddObject(spot);
    auto* generated = new CRoomObject;
    generated->type = 15;
    generated->stateFlags = kStateGenerated;
    room->AddObject(generated);
    // The generated portal is not charged, so only the seven hand-placed ones count.
    EXPECT_EQ(room->CountChargedPortals(), 7);
    EXPECT_EQ(room->CountIdleSpots(), 1);
    // The 5 chests and 8 type-7 objects make 13 item objects; the portals and the idle spot are
    // not counted.
    EXPECT_EQ(room->CountItemObjects(), 13);
    // 7 portals + 5 chests + 8 type-7 + 1 generated portal = 21, out of 22 objects in the room.
    EXPECT_EQ(room->CountClientObjects(), 21);  // all but the idle spot
}
