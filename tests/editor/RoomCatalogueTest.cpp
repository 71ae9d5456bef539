// The room catalogue behind the palette's dungeon modes: how room set records group into entries,
// the lookups the floor-map views use, and which rooms a floor still takes (the buttons' enabling
// and the end of place mode), on dungeons made straight from the area data.
#include "area/ByteStream.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomAnimation.h"
#include "editor/RoomCatalogue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RoomCatalogue, PlainAndStartUsesOfANameAreTwoEntriesWithSortedVariants)
{
    CRoomCatalogue catalogue;
    catalogue.AddCatalogueEntry(ROOM_LIST_LARGE, "ANM_a", 0, 0x05, kRotationPi);
    catalogue.AddCatalogueEntry(ROOM_LIST_LARGE, "anm_A", 0, 0x0A, kRotationZero);
    catalogue.AddCatalogueEntry(ROOM_LIST_LARGE, "ANM_a", 0, 0x05, -kRotationHalfPi); // same pattern again
    catalogue.AddCatalogueEntry(ROOM_LIST_LARGE, "ANM_a", 3, 0x11, kRotationHalfPi);  // as a start room
    catalogue.AddCatalogueEntry(ROOM_LIST_LARGE, "ANM_a", 3, 0x21, kRotationZero);    // and as a goal
    const auto& list = catalogue.List(ROOM_LIST_LARGE);
    ASSERT_EQ(list.size(), 2u);
    const CCatalogueEntry& plain = *list[0];
    ASSERT_EQ(plain.variants.size(), 2u) << "a pattern already held is not added again";
    EXPECT_EQ(plain.variants[0].pattern, 0x0A);
    EXPECT_FLOAT_EQ(plain.variants[0].rotation, kRotationZero);
    EXPECT_EQ(plain.variants[1].pattern, 0x05);
    EXPECT_FLOAT_EQ(plain.variants[1].rotation, kRotationPi) << "the first rotation a pattern came with stays";
    EXPECT_EQ(plain.sizeClass, 2);
    EXPECT_EQ(plain.mark, 0);
    EXPECT_EQ(plain.value, 0);
    const CCatalogueEntry& startGoal = *list[1];
    ASSERT_EQ(startGoal.variants.size(), 2u);
    EXPECT_EQ(startGoal.variants[0].pattern, 0x21) << "sorted by rotation, not by arrival";
    EXPECT_EQ(startGoal.variants[1].pattern, 0x11);
    EXPECT_EQ(startGoal.value, 3);

    // The sized lists need the exact pattern; a special name is found whatever pattern is asked.
    catalogue.AddCatalogueEntry(ROOM_LIST_SPECIAL, "ANM_sd1m0n90", 14, 0x01, kRotationZero);
    EXPECT_EQ(catalogue.FindCatalogueEntry("ANM_A", 0x11), list[1]);
    EXPECT_EQ(catalogue.FindCatalogueEntry("ANM_a", 0x0A), list[0]);
    EXPECT_EQ(catalogue.FindCatalogueEntry("ANM_a", 0x0F), nullptr);
    const CCatalogueEntry* special = catalogue.FindCatalogueEntry("anm_sd1m0n90", 0x3F);
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->mark, 1);
    EXPECT_EQ(special->sizeClass, 1);
    EXPECT_EQ(special->value, 14);
    // A name that is no special model has no place in the special list.
    catalogue.AddCatalogueEntry(ROOM_LIST_SPECIAL, "ANM_a", 0, 0x01, kRotationZero);
    EXPECT_EQ(catalogue.List(ROOM_LIST_SPECIAL).size(), 1u);
}

TEST(RoomCatalogue, EveryRecordOfEveryKindIsFoundAgain)
{
    for (int32_t kind = 0; kind <= 11; ++kind) {
        SCOPED_TRACE(kind);
        CRoomCatalogue catalogue;
        catalogue.Build(kind);
        for (int32_t size = 0; size <= 2; ++size) {
            const int32_t list = ROOM_LIST_SMALL - size;
            const RoomAnimationRecord* table = GetRoomSetsBySize(kind, size);
            const int32_t count = GetRoomSetCountBySize(kind, size);
            ASSERT_NE(table, nullptr);
            EXPECT_FALSE(catalogue.List(list).empty());
            for (int32_t r = 0; r < count; ++r) {
                for (int32_t j = 0; j < table[r].nameCount; ++j) {
                    const CCatalogueEntry* entry = catalogue.FindCatalogueEntry(table[r].names[j], table[r].pattern);
                    ASSERT_NE(entry, nullptr) << table[r].names[j];
                    // The same name may stand in several size tables; what matters is the pattern.
                    EXPECT_TRUE(entry->FindVariant(table[r].pattern, nullptr));
                }
            }
            for (const CCatalogueEntry* entry : catalogue.List(list)) {
                EXPECT_EQ(entry->sizeClass, size);
                // One entry never mixes plain with start or goal patterns.
                bool mixed = false;
                for (const auto& v : entry->variants)
                    mixed |= ((v.pattern & 0x30) != 0) != entry->HasStartOrGoalVariant(nullptr);
                EXPECT_FALSE(mixed) << entry->name;
                for (size_t i = 1; i < entry->variants.size(); ++i)
                    EXPECT_LE(entry->variants[i - 1].rotation, entry->variants[i].rotation);
            }
        }
        for (const CCatalogueEntry* entry : catalogue.List(ROOM_LIST_SPECIAL)) {
            const SpecialRoomAnimation* animation = FindDungeonRoomAnimationByName(entry->name);
            ASSERT_NE(animation, nullptr);
            EXPECT_EQ(entry->mark, animation->mark);
        }
    }
}

// An editable dungeon of empty floors, read as the editor reads one.
std::unique_ptr<CDungeonLayout> EmptyDungeon(int32_t kind, uint8_t floors)
{
    ByteWriter out;
    out.PutI32(kind);
    out.PutU8(floors);
    out.PutU8(10);
    for (uint8_t i = 0; i < floors; ++i)
        out.PutU8(0);
    auto layout = std::make_unique<CDungeonLayout>(nullptr);
    ByteReader in(out.Bytes());
    EXPECT_EQ(layout->Read(in), 1);
    return layout;
}

// A small room at a cell of its own on the floor, with the given flags.
CDungeonRoom* AddRoom(CDungeonLayout& layout, int32_t floorIndex, int32_t n, uint8_t mark = 0, bool start = false,
                      bool goal = false)
{
    CDungeonFloor* floor = layout.Floor(floorIndex);
    auto* room = new CDungeonRoom(floor, &layout.Grid());
    room->PlaceAt((n % 8) * 9, (n / 8) * 9, 1, 0);
    room->mark = mark;
    room->start = start ? 1 : 0;
    room->goal = goal ? 1 : 0;
    if (!floor->AddRoom(room, false)) {
        delete room;
        return nullptr;
    }
    return room;
}

CCatalogueEntry Entry(uint8_t pattern, uint8_t mark = 0)
{
    CCatalogueEntry entry("ANM_x", mark != 0 ? 1 : 0, mark, 0);
    entry.AddVariant(pattern, 0.0f);
    return entry;
}

TEST(RoomCatalogue, WhatAFloorStillTakes)
{
    const CCatalogueEntry plain = Entry(0x03), start = Entry(0x11), goal = Entry(0x21), statue = Entry(0x01, 1),
                          pond = Entry(0x01, 5);
    struct Case {
        const char* what;
        int32_t kind;
        uint8_t floors;
        int32_t floor;         // the floor judged
        int32_t plainRooms;    // plain rooms already on it
        uint8_t markElsewhere; // a marked room on floor 0 (0: none)
        bool hasStart, hasGoal;
        bool plainOk, startOk, goalOk, statueOk, pondOk;
    };
    const Case cases[] = {
        { "empty middle floor", 0, 3, 1, 0, 0, false, false, true, true, true, false, false },
        { "empty last floor", 0, 3, 2, 0, 0, false, false, true, true, false, true, true },
        { "kind 8 keeps its goal on the last floor", 8, 2, 1, 0, 0, false, false, true, true, true, true, true },
        { "start and goal taken", 0, 3, 1, 2, 0, true, true, true, false, false, false, false },
        { "kind 8 goal taken", 8, 1, 0, 1, 0, false, true, true, true, false, true, true },
        { "fifteen rooms", 0, 1, 0, 15, 0, false, false, false, false, false, false, false },
        { "a statue room elsewhere", 0, 2, 1, 0, 2, false, false, true, true, false, false, false },
        { "a pond elsewhere", 8, 2, 1, 0, 5, false, false, true, true, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = EmptyDungeon(c.kind, c.floors);
        int32_t n = 0;
        for (; n < c.plainRooms; ++n)
            ASSERT_NE(AddRoom(*layout, c.floor, n), nullptr);
        if (c.hasStart)
            AddRoom(*layout, c.floor, n++, 0, true);
        if (c.hasGoal)
            AddRoom(*layout, c.floor, n++, 0, false, true);
        if (c.markElsewhere != 0)
            AddRoom(*layout, 0, 20, c.markElsewhere);
        const CDungeonFloor& floor = *layout->Floor(c.floor);
        EXPECT_EQ(CanPickRoomEntry(plain, floor), c.plainOk);
        EXPECT_EQ(CanPickRoomEntry(start, floor), c.startOk);
        EXPECT_EQ(CanPickRoomEntry(goal, floor), c.goalOk);
        EXPECT_EQ(CanPickRoomEntry(statue, floor), c.statueOk);
        EXPECT_EQ(CanPickRoomEntry(pond, floor), c.pondOk);
        // Place mode ends on the same judgement of the new picked part, except that a pond is
        // judged only by the pond already placed.
        EXPECT_EQ(RoomPlacingEnds(0, false, false, floor), !c.plainOk);
        EXPECT_EQ(RoomPlacingEnds(0, true, false, floor), !c.startOk);
        EXPECT_EQ(RoomPlacingEnds(0, false, true, floor), !c.goalOk);
        EXPECT_EQ(RoomPlacingEnds(1, false, false, floor), !c.statueOk);
        EXPECT_EQ(RoomPlacingEnds(5, false, false, floor), c.plainRooms >= 15 || c.markElsewhere == 5);
    }
}

} // namespace
