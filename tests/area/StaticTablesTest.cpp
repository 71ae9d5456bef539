/*
 * Checks the level and skill tables through their lookup functions. Enemy level tables come per
 * kind and source: source 0 is the built-in data, and source 1 reads the shared loaded tables.
 * Step skills own short step lists laid end to end. Step hit frames are looked up by kind, index,
 * variant and position. The loaded-table test edits the shared object returned by
 * GetLoadedLevelTables in place and copies a saved value back at its end, so later tests see the
 * tables unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/LevelTables.h"
#include "area/StaticTables.h"

namespace {

// Kind 6 is the one kind whose two sources give the same pointer. Kind 7 and kind -1 give null for
// either source.
TEST(StaticTables, EnemyLevelTableSets)
{
    EXPECT_EQ(GetEnemyLevelTable(6, 0), GetEnemyLevelTable(6, 1));
    EXPECT_EQ(GetEnemyLevelTable(7, 0), nullptr);
    EXPECT_EQ(GetEnemyLevelTable(7, 1), nullptr);
    EXPECT_EQ(GetEnemyLevelTable(-1, 0), nullptr);
    for (int32_t kind = 0; kind < 6; ++kind) {
        // Kinds 0 to 5 have separate loaded tables. While nothing has written to them, every entry
        // holds 111.
        EXPECT_NE(GetEnemyLevelTable(kind, 0), GetEnemyLevelTable(kind, 1));
        for (int32_t i = 0; i < kEnemyLevelEntries; ++i)
            ASSERT_EQ(GetEnemyLevelTable(kind, 1)[i], 111) << kind << " " << i;
    }
    // An entry lookup is the table pointer plus the index. 649 is the last index that resolves,
    // and 650 is rejected with null.
    EXPECT_EQ(GetEnemyLevelEntry(0, 649, 0), GetEnemyLevelTable(0, 0) + 649);
    EXPECT_EQ(GetEnemyLevelEntry(0, 650, 0), nullptr);
}

TEST(StaticTables, BuiltInKindZeroBeginsAndEndsAsTheGameHasIt)
{
    // The twelve leading and ten trailing entries of kind 0 are pinned. A change anywhere in the
    // built-in data near either end shows up here.
    const int32_t* t = GetEnemyLevelTable(0, 0);
    const std::vector<int32_t> begin = {132, 189, 132, 272, 1, 189, 132, 272, 1, 80, 189, 272};
    const std::vector<int32_t> end = {268, 195, 47, 94, 268, 47, 94, 248, 195, 94};
    EXPECT_EQ(std::vector<int32_t>(t, t + 12), begin);
    EXPECT_EQ(std::vector<int32_t>(t + 640, t + 650), end);
    for (int32_t kind = 0; kind < 7; ++kind) {
        const int32_t* table = GetEnemyLevelTable(kind, 0);
        // Every entry of kinds 0 to 5 lies in 1..303. Only kind 6 may reach 305.
        const int32_t top = kind == 6 ? 305 : 303;
        for (int32_t i = 0; i < kEnemyLevelEntries; ++i) {
            ASSERT_GE(table[i], 1) << kind << " " << i;
            ASSERT_LE(table[i], top) << kind << " " << i;
        }
    }
}

TEST(StaticTables, LoadedKindsAreTheStartUpsEnemyList)
{
    LoadedLevelTables& tables = GetLoadedLevelTables();
    // The assignment copies the whole structure, so the restore at the end undoes both writes even
    // if an expectation fails in between.
    const LoadedLevelTables saved = tables;
    tables.enemy[0][0] = 1;
    tables.enemy[5][649] = 300;
    EXPECT_EQ(GetEnemyLevelTable(0, 1)[0], 1);
    EXPECT_EQ(*GetEnemyLevelEntry(5, 649, 1), 300);
    // Source 0 never reads the loaded tables, so its first entry keeps its built-in value.
    EXPECT_NE(GetEnemyLevelTable(0, 0)[0], 1);
    tables = saved;
}

TEST(StaticTables, SkillStepLists)
{
    // Step skills are exactly 304 through 339. For 340, null is returned, and the two null
    // out-pointers are accepted on that path.
    EXPECT_FALSE(IsStepSkill(303));
    EXPECT_TRUE(IsStepSkill(304));
    EXPECT_TRUE(IsStepSkill(339));
    EXPECT_FALSE(IsStepSkill(340));
    EXPECT_EQ(GetSkillStepTable(340, nullptr, nullptr), nullptr);

    uint16_t count = 0, length = 0;
    // The step count and the list length come back through the two pointers. The returned pointer
    // is the first step of the list.
    const SkillStep* s = GetSkillStepTable(304, &count, &length);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(length, 140);
    // The fields run kind, index, value, frameOffset. The first step of skill 304 starts 20 frames
    // early, at offset -20.
    const SkillStep expected[3] = {{13, 2, 8, -20}, {12, 2, 1, 30}, {14, 2, 8, 70}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i].kind, expected[i].kind);
        EXPECT_EQ(s[i].index, expected[i].index);
        EXPECT_EQ(s[i].value, expected[i].value);
        EXPECT_EQ(s[i].frameOffset, expected[i].frameOffset);
    }
    for (int32_t id = 314; id <= 321; ++id) {
        s = GetSkillStepTable(id, &count, &length);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(length, 47);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s[i].kind, 2);
            EXPECT_EQ(s[i].value, 13);
        }
    }
    // The lists lie one after another in id order.
    const SkillStep* previous = nullptr;
    uint16_t previousCount = 0;
    // Each list starts right where the previous one ends. For example, if 304 has three steps,
    // then 305 begins at the pointer for 304 plus 3.
    for (int32_t id = 304; id < 340; ++id) {
        s = GetSkillStepTable(id, &count, &length);
        EXPECT_GE(count, 3);
        EXPECT_LE(count, 5);
        EXPECT_GE(length, 47);
        EXPECT_LE(length, 480);
        if (previous) {
            EXPECT_EQ(s, previous + previousCount);
        }
        previous = s;
        previousCount = count;
    }
}

TEST(StaticTables, StepHitFrames)
{
    struct Case {
        // A result of -1 means no hit frame. Examples are an empty row, an index such as 1, 7 or 8
        // for kind 12, a position past the end (position 8 gives 75 but 9 gives -1), a negative
        // position, and the kinds 11 and 16.
        int32_t kind, index, variant, n, expected;
    } cases[] = {
        {13, 4, 1, 0, -1},  // row 5 is empty
        {12, 2, 2, 8, 75},  {12, 2, 1, 0, 50},  {12, 2, 1, 8, 90},   {12, 2, 2, 9, -1},  {12, 7, 2, 0, -1},
        {13, 2, 2, 1, 55},  {13, 2, 0, 3, 109}, {13, 3, 0, 2, 31},   {13, 7, 1, 3, 160}, {13, 6, 2, 0, -1}, {13, 5, 2, 0, 35},
        {14, 3, 2, 0, -1},  {14, 4, 2, 1, 40},  {14, 4, 1, 3, 60},   {14, 2, 1, 3, 60},  {15, 2, 2, 0, -1},
        {15, 3, 2, 0, 36},  {15, 7, 5, 0, 36},  {15, 7, 5, 1, -1},   {11, 2, 2, 0, -1},  {16, 2, 2, 0, -1},
        {12, 1, 2, 0, -1},  {12, 8, 2, 0, -1},  {12, 2, 2, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStepHitFrame(c.kind, c.index, c.variant, c.n), c.expected)
            << c.kind << " " << c.index << " " << c.variant << " " << c.n;
}

TEST(StaticTables, KindIdKeyMatchesBoth)
{
    KindIdKey key{3, 70000};
    // A match needs both the kind and the id to be equal. Changing either one alone fails.
    EXPECT_TRUE(key.Matches(3, 70000));
    EXPECT_FALSE(key.Matches(4, 70000));
    EXPECT_FALSE(key.Matches(3, 70001));
}

} // namespace
