// The context menu of a room object in the object tool: its items by type and flags.
#include "area/DungeonRoom.h"
#include "area/RoomObject.h"
#include "editor/ObjectPlacementTool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The items as "command/text+" (or "-" when off), separated by spaces.
std::string Items(const CRoomObject& object, const CDungeonRoom& room)
{
    // Each item gives its command, its text id and "+" when enabled, so a menu compares as one
    // string and an empty menu gives "".
    std::string out;
    for (const ObjectMenuItem& item : BuildObjectMenuItems(object, room))
        out += std::to_string(item.command) + "/" + std::to_string(item.text) + (item.enabled ? "+ " : "- ");
    return out;
}

TEST(ObjectMenu, ItemsFollowTheTypeAndTheFlags)
{
    struct Case {
        const char* what;
        uint8_t type, placement, state;
        // The capacity goes into gimmickCount and the room always holds one counted object, so a
        // capacity of 1 means the room is full.
        uint8_t capacity; // the room's object capacity; the room holds one counted object
        const char* items;
    };
    const Case cases[] = {
        { "deletable portal", 15, 0x03, 0, 2, "1/305+ 0/306+ " },
        { "gimmick portal", 15, 0x00, 0x01, 2, "1/305+ " },
        { "placed chest", 0, 0x07, 0, 2, "2/315+ 3/312+ 0/306+ " },
        { "spot in use", 0, 0x08, 0x03, 2, "5/313+ 2/315+ " },
        { "spot not in use", 1, 0x08, 0x01, 2, "4/314+ 2/315- " },
        { "spot not in use, room at capacity", 0, 0x08, 0x01, 1, "2/315- " },
        { "breakable with facing", 7, 0x07, 0, 2, "3/312+ 0/306+ " },
        { "breakable without facing", 12, 0x03, 0, 2, "0/306+ " },
        { "gimmick breakable", 9, 0x00, 0x01, 2, "" },
        { "statue", 40, 0x03, 0, 2, "2/315+ " },
        { "idol of time", 44, 0x03, 0, 2, "" },
        { "virus core", 6, 0x00, 0, 2, "0/306+ " },
        { "fountain, fixed", 20, 0x00, 0x01, 2, "" },
        { "food", 23, 0x03, 0, 2, "0/306+ " },
    };
    for (const Case& c : cases) {
        // A room with no floor or dungeon is enough for building the menu.
        CDungeonRoom room(nullptr, nullptr);
        room.gimmickCount = c.capacity;
        auto* counted = new CRoomObject;
        // Type 2 is the one counted object every case's room holds.
        counted->type = 2;
        room.AddObject(counted);
        CRoomObject object;
        object.type = c.type;
        object.placementFlags = c.placement;
        object.stateFlags = c.state;
        // Case "spot not in use" with capacity 2 lists 4/314 and an enabled 2/315; at capacity 1,
        // 4/314 is gone and 2/315 is disabled.
        EXPECT_EQ(Items(object, room), c.items) << c.what;
    }
}

TEST(ObjectMenu, IconSetsStartWithThePortalAndFollowTheDungeonKind)
{
    // Each of kinds 0 to 11 has a set that starts with type 15; kinds 8 and 9 have 9 entries,
    // every other kind 13.
    for (int32_t kind = 0; kind < 12; ++kind) {
        const std::vector<int32_t> set = ObjectIconSet(kind);
        ASSERT_FALSE(set.empty()) << kind;
        EXPECT_EQ(set.front(), 15) << kind;
        EXPECT_EQ(set.size(), kind == 8 || kind == 9 ? 9u : 13u) << kind;
    }
    EXPECT_EQ(ObjectIconSet(3), std::vector<int32_t>({ 15, 0, 1, 2, 4, 11, 12, 13, 14, 22, 37, 6, 17 }));
    // Kinds outside 0 to 11 give an empty set.
    EXPECT_TRUE(ObjectIconSet(12).empty());
    EXPECT_TRUE(ObjectIconSet(-1).empty());
}

} // namespace
