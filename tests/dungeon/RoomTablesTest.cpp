// The room animation tables: shape of every table, lookups by pattern and the names that matter.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "area/RoomAnimation.h"

namespace {

// One expected row: exit pattern, rotation, and which of seven shared name arrays the row uses.
struct PatternRow {
    uint8_t pattern;
    float rotation;
    int shape;  // index of the shared name array
};
// The 23 rows every table lists in this order: one exit, two opposite exits, two adjacent, three,
// four, then single exits with 16 and with 32 added.
const PatternRow kRows[23] = {
    {1, kRotationPi, 0},   {2, 0.0f, 0},           {8, -kRotationHalfPi, 0}, {4, kRotationHalfPi, 0},
    {3, 0.0f, 1},          {12, kRotationHalfPi, 1}, {9, -kRotationHalfPi, 2}, {10, 0.0f, 2},
    {6, kRotationHalfPi, 2}, {5, kRotationPi, 2},  {11, 0.0f, 3},          {14, kRotationHalfPi, 3},
    {7, kRotationPi, 3},   {13, -kRotationHalfPi, 3}, {15, 0.0f, 4},       {17, kRotationPi, 5},
    {18, 0.0f, 5},         {24, -kRotationHalfPi, 5}, {20, kRotationHalfPi, 5}, {33, kRotationPi, 6},
    {34, 0.0f, 6},         {40, -kRotationHalfPi, 6}, {36, kRotationHalfPi, 6},
};

// Returns the variant-th name of pattern's record in kind's table for a size class, or null when
// the record or name is missing.
const char* Name(int32_t kind, int32_t size, uint8_t pattern, int32_t variant)
{
    const RoomAnimationRecord* r = FindRoomRecord(GetRoomSetsBySize(kind, size), GetRoomSetCountBySize(kind, size), pattern);
    return r && variant < r->nameCount ? r->names[variant] : nullptr;
}

} // namespace

TEST(RoomTables, EveryWorldAndPlayTableHasTheSamePatternsRotationsAndSharedNames)
{
    // Kinds 0 to 11 and size classes 0 to 2; the end of the test checks just beyond them.
    for (int32_t kind = 0; kind < 12; ++kind) {
        for (int32_t size = 0; size < 3; ++size) {
            for (const RoomAnimationRecord* table : {GetRoomSetsBySize(kind, size), GetPlayRoomSetsBySize(kind, size)}) {
                ASSERT_NE(table, nullptr) << kind << " " << size;
                EXPECT_EQ(GetRoomSetCountBySize(kind, size), 23);
                // The first row of each shape records its name array; later rows must point to
                // that same array, not an equal copy.
                const char* const* shapeNames[7] = {};
                for (int i = 0; i < 23; ++i) {
                    EXPECT_EQ(table[i].pattern, kRows[i].pattern);
                    EXPECT_EQ(table[i].rotation, kRows[i].rotation);
                    EXPECT_GE(table[i].nameCount, 1);
                    EXPECT_LE(table[i].nameCount, 16);
                    if (!shapeNames[kRows[i].shape])
                        shapeNames[kRows[i].shape] = table[i].names;
                    EXPECT_EQ(table[i].names, shapeNames[kRows[i].shape]);
                    // Every name belongs to its set and size class.
                    const char sizeLetter = "sml"[size];
                    for (int32_t k = 0; k < table[i].nameCount; ++k) {
                        EXPECT_EQ(std::strncmp(table[i].names[k], "ANM_sd", 6), 0);
                        EXPECT_EQ(table[i].names[k][7], sizeLetter) << table[i].names[k];
                    }
                }
            }
        }
    }
    // Kinds 12 and -1 and size 3 are out of range: null table, zero count.
    EXPECT_EQ(GetRoomSetsBySize(12, 0), nullptr);
    EXPECT_EQ(GetRoomSetsBySize(-1, 1), nullptr);
    EXPECT_EQ(GetRoomSetCountBySize(12, 1), 0);
    EXPECT_EQ(GetRoomSetsBySize(0, 3), nullptr);
}

TEST(RoomTables, PatternLookupMatchesOnlyTablePatterns)
{
    std::set<int> known;
    for (const PatternRow& r : kRows)
        known.insert(r.pattern);
    const RoomAnimationRecord* table = GetMediumRoomSets(0);
    for (int p = 0; p < 256; ++p) {
        // Every byte value is tried; only the 23 table patterns find a record.
        const RoomAnimationRecord* r = FindRoomRecord(table, 23, static_cast<uint8_t>(p));
        EXPECT_EQ(r != nullptr, known.count(p) == 1) << p;
        if (r) {
            EXPECT_EQ(r->pattern, p);
        }
    }
    EXPECT_EQ(FindRoomRecord(table, 23, 0), nullptr);
    EXPECT_EQ(FindRoomRecord(table, 23, 0x32), nullptr);  // start and goal at once
}

TEST(RoomTables, KindsChooseSetsAndSpecialTables)
{
    // Kind 0, medium, pattern 2, sixth name.
    EXPECT_STREQ(Name(0, 1, 2, 5), "ANM_sd1m0n99");
    // Kind 4 reuses kind 0's medium table but has no special table.
    EXPECT_EQ(GetMediumRoomSets(4), GetMediumRoomSets(0));
    EXPECT_EQ(GetSpecialRoomSets(4), nullptr);
    EXPECT_EQ(GetSpecialRoomSetCount(4), 0);
    EXPECT_STREQ(Name(1, 0, 3, 0), "ANM_sd2s1n00");
    EXPECT_STREQ(Name(2, 2, 15, 0), "ANM_sd3l4n00");
    EXPECT_STREQ(Name(3, 1, 11, 1), "ANM_sd5m3n01");
    EXPECT_STREQ(Name(10, 0, 1, 1), "ANM_sdbs0n60");
    // The sd4 start rooms use the dead-end models.
    EXPECT_STREQ(Name(8, 0, 18, 0), "ANM_sd4s0n00");
    EXPECT_STREQ(Name(9, 1, 17, 0), "ANM_sd4m0n00");
    EXPECT_STREQ(Name(8, 2, 24, 0), "ANM_sd4l0n00");
    EXPECT_STREQ(Name(8, 2, 34, 0), "ANM_sd4l6n00");
    // Six name slots, five of them the plain dead end.
    const RoomAnimationRecord* r = FindRoomRecord(GetSmallRoomSets(0), 23, 1);
    ASSERT_NE(r, nullptr);
    int plain = 0;
    for (int32_t k = 0; k < r->nameCount; ++k)
        plain += std::strcmp(r->names[k], "ANM_sd1s0n00") == 0;
    EXPECT_EQ(r->nameCount, 6);
    EXPECT_EQ(plain, 5);
    EXPECT_EQ(FindRoomRecord(GetSmallRoomSets(1), 23, 18)->nameCount, 3);

    const struct {
        int32_t kind;
        const char* name;
    } specials[] = {{0, "ANM_sd1m0n90"}, {1, "ANM_sd2m0n90"}, {2, "ANM_sd3m0n90"},
                    {3, "ANM_sd5m0n90"}, {8, "ANM_sd4m0n80"}, {10, "ANM_sdbm0n90"}};
    for (const auto& s : specials) {
        const RoomAnimationRecord* t = GetSpecialRoomSets(s.kind);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(GetSpecialRoomSetCount(s.kind), 4);
        const uint8_t patterns[4] = {1, 2, 8, 4};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t[i].pattern, patterns[i]);
            EXPECT_EQ(t[i].nameCount, 1);
            EXPECT_STREQ(t[i].names[0], s.name);
        }
    }
    // The other kinds in range, and 12 beyond them, have none.
    for (int32_t kind : {4, 5, 6, 7, 9, 11, 12})
        EXPECT_EQ(GetSpecialRoomSets(kind), nullptr) << kind;
}

TEST(RoomTables, PlayTablesByKind)
{
    // Kind 0 has its own play table; kind 4 plays kind 0's world table, 11 kind 10's, 9 kind 8's
    // and 8 its own.
    EXPECT_NE(GetPlayRoomSetsBySize(0, 1), GetRoomSetsBySize(0, 1));
    EXPECT_EQ(GetPlayRoomSetsBySize(4, 1), GetRoomSetsBySize(0, 1));
    EXPECT_EQ(GetPlayRoomSetsBySize(11, 2), GetRoomSetsBySize(10, 2));
    EXPECT_EQ(GetPlayRoomSetsBySize(8, 0), GetRoomSetsBySize(8, 0));
    EXPECT_EQ(GetPlayRoomSetsBySize(9, 0), GetRoomSetsBySize(8, 0));
    // The longest play list: the sd2 large corners, sixteen names.
    EXPECT_EQ(FindRoomRecord(GetPlayRoomSetsBySize(1, 2), 23, 10)->nameCount, 16);
    EXPECT_STREQ(FindRoomRecord(GetPlayRoomSetsBySize(10, 1), 23, 3)->names[7], "ANM_sdbm1n99");
}

TEST(RoomTables, SpecialRecordsAndModelNameList)
{
    // Marks 1 to 6 have records, all at variant 14 and size class 1; 0 and 7 have none.
    for (int32_t mark = 1; mark <= 6; ++mark) {
        const SpecialRoomAnimation* s = FindDungeonRoomAnimation(mark);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->mark, mark);
        EXPECT_EQ(s->variant, 14);
        EXPECT_EQ(s->sizeClass, 1);
    }
    EXPECT_STREQ(FindDungeonRoomAnimation(5)->name, "ANM_sd4m0n80");
    EXPECT_EQ(FindDungeonRoomAnimation(0), nullptr);
    EXPECT_EQ(FindDungeonRoomAnimation(7), nullptr);

    const std::vector<const char*> names = ListWorldRoomModelNames();
    // 289 distinct names, each with a size letter its shape lookup agrees with.
    EXPECT_EQ(names.size(), 289u);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const char* n : names) {
        uint8_t pattern = 0, size = 9;
        ASSERT_TRUE(GetRoomModelShape(n, &pattern, &size)) << n;
        // find gives the letter's position in "sml", which must equal the size class.
        EXPECT_EQ(size, std::string("sml").find(n[7])) << n;
    }
    uint8_t pattern = 0, size = 0;
    // Shape lookup ignores case.
    EXPECT_TRUE(GetRoomModelShape("anm_sd1m2n60", &pattern, &size));
    EXPECT_EQ(pattern, 10);
    EXPECT_TRUE(GetRoomModelShape("ANM_sd2l5n00", &pattern, &size));
    EXPECT_EQ(pattern, 18);
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(GetRoomModelShape("ANM_sd4m0n80", &pattern, &size));
    EXPECT_EQ(pattern, 2);
    // A name not in the list fails, though its set, size and shape letters are valid.
    EXPECT_FALSE(GetRoomModelShape("ANM_sd1m0n77", &pattern, &size));
}
