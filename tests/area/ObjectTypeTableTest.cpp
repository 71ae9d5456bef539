// The placeable object-type table: every type the rooms know except the chaos gate, once each, with
// its footprint and name.
#include "area/ObjectTypeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ObjectTypeTable, ListsEveryRoomTypeButTheChaosGateOnceWithItsFootprint)
{
    std::set<int32_t> types;
    for (const ObjectTypeEntry& e : kObjectTypeEntries) {
        EXPECT_TRUE(types.insert(e.typeId).second) << "type " << e.typeId << " twice";
        EXPECT_EQ(e.subId, 0);
        ASSERT_NE(e.displayName, nullptr);
        EXPECT_NE(e.displayName[0], '\0') << e.typeId;
    }
    for (int32_t type = 0; type <= 44; ++type)
        EXPECT_EQ(types.count(type), type == 16 ? 0u : 1u) << type;

    struct Case {
        int32_t type;
        float size;
        const char* name;
    };
    const Case cases[] = {
        { 0, 270.0f, "Chest" },
        { 1, 270.0f, "Trap Chest" },
        { 15, 600.0f, "Portal" },
        { 20, 500.0f, nullptr },
        { 38, 500.0f, "Statue" },
        { 43, 500.0f, "Statue" },
        { 44, 500.0f, nullptr },
        { 18, 1000.0f, "Special Object" },
        { 17, 500.0f, "Symbol" },
        { 6, 270.0f, nullptr },
        { 37, 270.0f, nullptr },
        { 12, 270.0f, "Warrior's Corpse" },
    };
    for (const Case& c : cases) {
        const ObjectTypeEntry* e = FindObjectTypeEntry(c.type, 0);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(e->typeId, c.type);
        EXPECT_EQ(e->size, c.size) << c.type;
        if (c.name != nullptr) {
            EXPECT_STREQ(e->displayName, c.name) << c.type;
        }
    }
    // The two keys both count; the table's order is kept (the portal is row 14, the symbol last).
    EXPECT_EQ(FindObjectTypeEntry(0, 1), nullptr);
    EXPECT_EQ(FindObjectTypeEntry(16, 0), nullptr);
    EXPECT_EQ(FindObjectTypeEntry(45, 0), nullptr);
    EXPECT_EQ(FindObjectTypeEntry(15, 0), &kObjectTypeEntries[14]);
    EXPECT_EQ(FindObjectTypeEntry(17, 0), &kObjectTypeEntries[43]);
}

TEST(ObjectTypeTable, JapaneseNamesAreStoredAsCodePage932)
{
    // "ボス予告" and "入口告知" in code page 932.
    EXPECT_EQ(std::string(ObjectTypeDisplayName(19)), "\x83\x7b\x83\x58\x97\x5c\x8d\x90");
    EXPECT_EQ(std::string(ObjectTypeDisplayName(21)), "\x93\xfc\x8c\xfb\x8d\x90\x92\x6d");
    EXPECT_EQ(std::string(ObjectTypeDisplayName(3)).size(), 10u);
    EXPECT_EQ(ObjectTypeDisplayName(16), nullptr);
}

} // namespace
