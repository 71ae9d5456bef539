/*
 * Builds the fixed definitions of area numbers 1-13 and the small lookup rules for dungeon scale,
 * dungeon kind, world element, field mode and food type. Each static definition sets only its
 * number, stage flag 1, variant 3 and field type 10; every other word stays 0 and every text null,
 * so no text match can select it. The rule functions return a fallback value for inputs outside
 * their cases instead of failing.
 */
#include "area/AreaDefinition.h"

namespace {

constexpr AreaDefinition MakeStaticDefinition(int32_t number)
{
    AreaDefinition d;
    d.word[kDefNumber] = number;
    d.word[kDefStage] = 1;
    d.word[kDefVariant] = 3;
    d.word[kDefFieldType] = 10;
    return d;
}

// Areas 1-13 are the numbered stages; no text selects them, the party's field number does.
constexpr AreaDefinition kStaticDefinitions[13] = {
    MakeStaticDefinition(1),  MakeStaticDefinition(2),  MakeStaticDefinition(3),  MakeStaticDefinition(4),
    MakeStaticDefinition(5),  MakeStaticDefinition(6),  MakeStaticDefinition(7),  MakeStaticDefinition(8),
    MakeStaticDefinition(9),  MakeStaticDefinition(10), MakeStaticDefinition(11), MakeStaticDefinition(12),
    MakeStaticDefinition(13),
};

// The editor shows each size by its label (code page 932: "～" is 0x81 0x60).
constexpr DungeonScaleRow kScale[kDungeonScaleRows] = {
    {2, 5, ""},
    {2, 5, "2LVs#ofRooms5\x81\x60"},
    {2, 7, "2LVs#ofRooms7\x81\x60"},
    {3, 7, "3LVs#ofRooms7\x81\x60"},
    {3, 9, "3LVs#ofRooms9\x81\x60"},
    {4, 7, "4LVs#ofRooms7\x81\x60"},
    {4, 9, "4LVs#ofRooms9\x81\x60"},
    {4, 11, "4LVs#ofRooms11\x81\x60"},
    {5, 7, "5LVs#ofRooms7\x81\x60"},
    {5, 9, "5LVs#ofRooms9\x81\x60"},
    {5, 11, "5LVs#ofRooms11\x81\x60"},
    {6, 5, "6LVs#ofRooms5\x81\x60"},
    {6, 7, "6LVs#ofRooms7\x81\x60"},
    {7, 7, "7LVs#ofRooms7\x81\x60"},
    {7, 9, "7LVs#ofRooms9\x81\x60"},
    {8, 7, "8LVs#ofRooms7\x81\x60"},
    {8, 9, "8LVs#ofRooms9\x81\x60"},
    {9, 7, "9LVs#ofRooms7\x81\x60"},
    {9, 11, "9LVs#ofRooms11\x81\x60"},
    {10, 9, "10LVs#ofRooms9\x81\x60"},
    {10, 11, "10LVs#ofRooms11\x81\x60"},
};

} // namespace

// Linear search of the 13 entries; a number outside 1-13, such as 0 or 14, gives null.
const AreaDefinition* GetStaticAreaDefinition(int32_t number)
{
    for (const AreaDefinition& d : kStaticDefinitions)
        if (d.word[kDefNumber] == number)
            return &d;
    return nullptr;
}

// The count is always 13, and the returned array lives for the whole program.
const AreaDefinition* StaticAreaDefinitions(int32_t* count)
{
    *count = int32_t(sizeof kStaticDefinitions / sizeof kStaticDefinitions[0]);
    return kStaticDefinitions;
}

// A size outside 0-20, such as -1 or 25, gets row 1: 2 floors, room budget 5. Row 0 has the same
// numbers but an empty label.
const DungeonScaleRow& GetDungeonScaleRow(int32_t size)
{
    if (size < 0 || size >= kDungeonScaleRows)
        return kScale[1];
    return kScale[size];
}

// Each case is a pair in which variant picks the second number. Type 4 with dungeon index 0 gives
// 8 (9 with variant); any other index falls to the pair 2/6. Types 7, 10 and those above 11 take
// the default, 0 or 4.
int32_t DungeonKindFor(int32_t worldType, bool variant, int32_t dungeonIndex)
{
    switch (worldType) {
    case 0: case 9: return variant ? 6 : 2;
    case 1: case 5: case 6: return variant ? 5 : 1;
    case 2: case 3: case 8: return variant ? 7 : 3;
    case 4:
        if (dungeonIndex == 0)
            return variant ? 9 : 8;
        return variant ? 6 : 2;
    case 11: return variant ? 11 : 10;
    default: return variant ? 4 : 0;
    }
}

int32_t WorldElementFor(int32_t t, int32_t s)
{
    switch (t) {
    case 4: return s > 5 ? 4 : 3;
    case 5: case 6: return 1;
    case 7: return 0;
    case 8: return s < 6 ? 5 : 4;
    // Type 9 with sub-kind 3 gives 3, with 5 gives 1, and with 6 gives 4.
    case 9: return s < 4 ? 3 : (s <= 5 ? 1 : 4);
    case 10: return s < 4 ? 3 : (s <= 5 ? 5 : 4);
    case 11: return 4;
    default: return 2;
    }
}

int32_t FieldModeFor(int32_t t, int32_t s)
{
    if ((t >= 0 && t <= 3) || t == 11)
        return s == 3 ? 1 : 0;
    if (t == 4 || (t >= 7 && t <= 10)) {
        if (s == 3)
            return 1;
        if (s == 4 || s == 5)
            return 2;
        if (s == 6 || s == 7)
            return 3;
        return 0;
    }
    // Sub-kinds 0-3 give 4; any other value, negative ones included, gives 5.
    if (t == 5 || t == 6)
        return (s >= 0 && s <= 3) ? 4 : 5;
    return 0;
}

// An area kind other than 1 or 2, or a type or kind outside 0-11, yields 23, the same value as
// field type 0.
int32_t FoodTypeFor(int32_t areaKind, int32_t t, int32_t k)
{
    if (areaKind == 1) {
        static constexpr int32_t kByType[12] = {23, 24, 25, 26, 33, 27, 28, 29, 30, 31, 32, 32};
        return (t >= 0 && t < 12) ? kByType[t] : 23;
    }
    if (areaKind == 2) {
        static constexpr int32_t kByKind[12] = {34, 35, 36, 37, 34, 35, 36, 37, 33, 33, 34, 34};
        return (k >= 0 && k < 12) ? kByKind[k] : 23;
    }
    return 23;
}
