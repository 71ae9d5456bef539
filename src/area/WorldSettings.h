#pragma once
// The settings block of a world, and the attribute part of an area word, which has the same layout:
// twelve 32-bit words, of which the first three are the word's text, id and sort value.
#include <cstdint>

// The kinds of world, as a world's field type holds them. A labyrinth world has no field: it is two
// dungeons.
enum FieldType : int32_t {
    kFieldGrassland = 0,
    kFieldRuins = 1,
    kFieldForest = 2,
    kFieldMarsh = 3,
    kFieldLabyrinth = 4,
    kFieldVolcano = 5,
    kFieldGlacier = 6,
    kFieldDesert = 7,
    kFieldCanyon = 8,
    kFieldCoast = 9,
    kFieldWasteland = 10,
    kFieldFloatingIsland = 11,
};
constexpr int32_t kFieldTypeCount = 12;

// Field types index per-type tables; a value read from a file or a word may be anything.
constexpr bool IsFieldType(int32_t type) { return type >= 0 && type < kFieldTypeCount; }

// Override values that leave a setting as it is.
constexpr int32_t kKeepValue = 255;
constexpr int32_t kKeepSize = 0;

struct WorldSettings {
    uint32_t unused[3] = {0, 0, 0};
    int32_t fieldType = kFieldGrassland;    // a FieldType
    int32_t size = 1;         // 1-10 drawn; a word may set 1-20
    int32_t subKind = 0;
    int32_t hills = 0;        // 0-2
    int32_t density = 0;      // 0-2
    int32_t level = 1;        // 1-32
    int32_t offset1 = 0;      // added to the enemy level index
    int32_t offset2 = 0;      // added to the item level index
    int32_t spawnClass = 0;   // 0-2

    bool operator==(const WorldSettings&) const = default;
};

// Copies the source's field type and the fields from the sub-kind on unless they hold 255, and its
// size unless it holds 0; the first three words are never copied.
inline void MergeWordAttributes(WorldSettings& dst, const WorldSettings& src)
{
    if (src.fieldType != kKeepValue)
        dst.fieldType = src.fieldType;
    if (src.size != kKeepSize)
        dst.size = src.size;
    int32_t WorldSettings::*const kRest[] = {&WorldSettings::subKind, &WorldSettings::hills, &WorldSettings::density,
                                             &WorldSettings::level,   &WorldSettings::offset1, &WorldSettings::offset2,
                                             &WorldSettings::spawnClass};
    for (auto field : kRest)
        if (src.*field != kKeepValue)
            dst.*field = src.*field;
}
