// Every look-up at and past its bounds: ids come from save files, pack lists and clients, so an id
// no table holds must give null (or item 0), never a read outside a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "area/FieldObject.h"
#include "area/ItemLevelTables.h"
#include "area/WorldLevels.h"
#include "data/LevelTables.h"
#include "game/records/GameRecords.h"
#include "platform/CRand.h"

TEST(RecordLookups, IdsAtAndPastEveryBound)
{
    struct Case {
        const char* what;
        int32_t last;
        bool (*present)(int32_t);
    };
    const Case cases[] = {
        {"enemy", 306, [](int32_t i) { return GetEnemyRecord(i) != nullptr; }},
        {"boss", 51, [](int32_t i) { return GetBossRecord(i) != nullptr; }},
        {"object type", 45, [](int32_t i) { return GetObjectTypeRow(i) != nullptr; }},
        {"skill", 339, [](int32_t i) { return GetSkillRecord(i) != nullptr; }},
        {"growth row", 11, [](int32_t i) { return GetGrowthRow(i) != nullptr; }},
        {"temperament row", 4, [](int32_t i) { return GetTemperamentRow(i) != nullptr; }},
        {"affinity row", 5, [](int32_t i) { return GetAffinityRow(i) != nullptr; }},
        {"default character", 20, [](int32_t i) { return GetDefaultCharacterRow(i) != nullptr; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.present(0)) << c.what;
        EXPECT_TRUE(c.present(c.last)) << c.what;
        EXPECT_FALSE(c.present(c.last + 1)) << c.what;
        EXPECT_FALSE(c.present(-1)) << c.what;
        EXPECT_FALSE(c.present(INT32_MIN)) << c.what;
    }
    EXPECT_EQ(GetEnemyRecord(306)->id, 306);
    EXPECT_EQ(GetBossRecord(51)->id, 51);
    EXPECT_EQ(GetObjectTypeRow(45)->index, 45);
}

TEST(RecordLookups, ItemsByCategoryAndIndex)
{
    const int32_t counts[15] = {82, 76, 97, 76, 74, 77, 64, 63, 62, 63, 24, 72, 3, 14, 62};
    for (int32_t c = 0; c < 15; ++c) {
        const int32_t n = counts[c];
        EXPECT_EQ(GetItemRecordCount(c), n) << c;
        const bool equipment = c < 10;
        EXPECT_EQ(GetEquipmentRecord(c, n - 1) != nullptr, equipment) << c;
        EXPECT_EQ(GetEquipmentRecord(c, n), nullptr) << c;
        EXPECT_EQ(GetEquipmentRecord(c, -1), nullptr) << c;
        EXPECT_EQ(GetEquipmentRecordById(MakeItemId(c, n - 1)) != nullptr, equipment) << c;
        EXPECT_EQ(GetWeaponRecord(c, 0) != nullptr, c < 6) << c;
        EXPECT_EQ(GetUsableItemRecord(MakeItemId(c, n - 1)) != nullptr, !equipment) << c;
        EXPECT_EQ(GetUsableItemRecord(MakeItemId(c, n)), nullptr) << c;
    }
    EXPECT_EQ(GetItemRecordCount(15), 0);
    EXPECT_EQ(GetItemRecordCount(-1), 0);
    EXPECT_EQ(GetEquipmentRecord(10, 0), nullptr);
    EXPECT_EQ(GetUsableItemRecord(MakeItemId(kBossTargetCategory, 0)), nullptr);
    // An id with a count in bits 24-31 still names its record.
    EXPECT_EQ(GetEquipmentRecordById(0x05000000u | MakeItemId(7, 3)), GetEquipmentRecord(7, 3));
    EXPECT_EQ(GetUsableItemRecord(0x63000000u | MakeItemId(11, 5)), GetUsableItemRecord(MakeItemId(11, 5)));
}

TEST(RecordLookups, LevelTextReadsFullWidthDigitsUntilAnythingElse)
{
    struct Case {
        const char* text;
        int32_t level;
    };
    // "Ｌｖ" is 82 6B 82 96 in code page 932; the digits 0-9 are 82 4F .. 82 58.
    const Case cases[] = {
        {"\x82\x6B\x82\x96\x82\x50\x82\x52", 13},
        {"\x82\x6B\x82\x96\x82\x58\x82\x58", 99},
        {"\x82\x6B\x82\x96\x82\x50\x82\x4F\x82\x4F", 100},
        {"\x82\x6B\x82\x96\x82\x55" "5", 6},               // half-width digit ends it
        {"\x82\x6B\x82\x96\x82\x52\x82\x60\x82\x50", 3},   // 82 60 is a letter, not a digit
        {"\x82\x6B\x82\x96\x82", 0},                        // a lone lead byte
        {"\x82\x6B\x82\x96", 0},
        {"\x82\x6B", 0},                                    // shorter than the prefix
        {"", 0},
        {nullptr, 0},
        {"\x82\x6B\x82\x96\x82\x58\x82\x58\x82\x58\x82\x58\x82\x58\x82\x58\x82\x58\x82\x58\x82\x58\x82\x58", 999999999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLevelText(c.text), c.level) << (c.text ? c.text : "null");
}

namespace {

// Kinds 3-6 read the loaded lists: give them recognisable values for the test.
struct LoadedTables : ::testing::Test {
    void SetUp() override
    {
        saved = GetLoadedLevelTables();
        LoadedLevelTables& t = GetLoadedLevelTables();
        for (int e = 0; e < 6; ++e)
            for (int l = 0; l < 650; ++l) {
                t.breakObject[e][l] = 0x000B0000 | (e * 1000 + l);
                t.idol[e][l] = 0x00070000 | (e * 1000 + l);
                t.special[e][l] = 0x00020000 | (e * 1000 + l);
            }
        for (int l = 0; l < 650; ++l)
            t.idolSub[l] = 0x000D0000 | l;
    }
    void TearDown() override { GetLoadedLevelTables() = saved; }
    LoadedLevelTables saved{};
};

} // namespace

TEST_F(LoadedTables, PickItemByLevelClampsAndRefusesUnknownTables)
{
    struct Case {
        int32_t item, kind, level, element, expected;
    };
    const uint32_t* kind0 = GetLevelItemTable(0, 3);
    ASSERT_NE(kind0, nullptr);
    const Case cases[] = {
        {0x00030005, 4, 10, 2, 0x00030005},            // a non-negative item comes back unchanged
        {0, 4, 10, 2, 0},
        {-1, 4, 10, 2, 0x00070000 | 2010},
        {-1, 4, -7, 2, 0x00070000 | 2000},             // below 0: the first entry
        {-1, 4, 649, 2, 0x00070000 | 2649},
        {-1, 4, 650, 2, 0x00070000 | 2649},            // above 649: the last
        {-1, 4, 100000, 2, 0x00070000 | 2649},
        {-1, 3, 5, 0, 0x000B0000 | 5},
        {-1, 6, 5, 5, 0x00020000 | 5005},
        {-1, 5, 7, 4, 0x000D0000 | 7},                 // one shared table
        {-1, 0, 300, 3, static_cast<int32_t>(kind0[300])},
        {-1, -1, 10, 0, 0},
        {-1, 7, 10, 0, 0},
        {-1, 4, 10, -1, 0},
        {-1, 4, 10, 6, 0},
        {-1, 2, 10, 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickItemByLevel(c.item, c.kind, c.level, c.element), c.expected)
            << c.item << " kind " << c.kind << " level " << c.level << " element " << c.element;
}

TEST_F(LoadedTables, PickItemForAreaAddsTheRollAndTheFloor)
{
    struct Case {
        const char* what;
        AreaItemContext context;
        int32_t baseLevel;   // before 1 + roll + floor
    };
    const Case cases[] = {
        {"definition level", {40, 10, 3, 0.5f, 2, 1}, 40},
        // truncate(float(10 * 20 - 20) * 0.5 + 10.0) + offset: 100 - 3
        {"world level", {255, 10, -3, 0.5f, 2, 1}, 97},
        {"level value 1", {255, 1, -9, 0.0f, 0, 4}, 1},
        {"capped", {255, 32, 10, 1.0f, 30, 0}, 649},
    };
    for (const Case& c : cases)
        for (uint32_t seed : {1u, 77u, 12345u}) {
            plat::srand(seed);
            const int32_t roll = plat::rand() % 5;
            const int32_t level = std::min(c.baseLevel + 1 + roll + c.context.floorNumber, 649);
            plat::srand(seed);
            EXPECT_EQ(PickItemForAreaContext(-1, 4, c.context), 0x00070000 | (c.context.element * 1000 + level))
                << c.what << " seed " << seed;
        }
    plat::srand(5);
    EXPECT_EQ(PickItemForAreaContext(0x00010002, 4, {}), 0x00010002);
}

TEST(RecordLookups, InstalledLookupsAnswerTheAreaCode)
{
    InstallGameRecordLookups();
    // A world's chest table (kind 0 by its element) through the area's look-up is the authored one.
    WorldSettings settings;
    settings.level = 12;
    settings.offset2 = 2;
    for (int32_t element = 0; element < 6; ++element) {
        const uint32_t* table = nullptr;
        const int32_t index = ComputeItemLevelIndex(&table, 0, 50, settings, element, 0);
        ASSERT_EQ(table, GetLevelItemTable(0, element));
        EXPECT_EQ(table[index], static_cast<uint32_t>(PickItemByLevel(-1, 0, index, element)));
    }
    // The single tables answer whatever table kind the world has.
    const uint32_t* single = nullptr;
    ComputeItemLevelIndex(&single, 2, 50, settings, 4, 0);
    EXPECT_EQ(single, GetLevelItemTable(2, 0));
    // Enemy size classes are the records' group sizes; an id no record holds stays unknown.
    EXPECT_EQ(GetEnemySizeClass(0), static_cast<int32_t>(GetEnemyRecord(0)->groupSize));
    EXPECT_EQ(GetEnemySizeClass(307), 0);
    EXPECT_EQ(GetEnemySizeClass(-1), 0);
    SetItemLevelTableLookup(nullptr);
    SetEnemySizeClassLookup(nullptr);
}
