#pragma once
// What an area number stands for: 21 numbers (the same layout as an area event group's parameter
// block) with the three word texts that select the area by text kept beside them.
#include <cstdint>

struct AreaDefinition {
    // 0 area number; 1-3 unused (the texts below); 4 the last town a text match needs; 5, 6, 7 the
    // spawn class, offset 1 and offset 2 (255 keeps); 8 stage flag; 9 variant (3 or 2); 10 field
    // type and 11 sub-kind (255 keeps); 12 zero; 13-20 the world's event block.
    int32_t word[21] = {};
    // The three word texts of a text match; null never matches.
    const char* text[3] = {nullptr, nullptr, nullptr};
};

enum AreaDefinitionWord : int32_t {
    kDefNumber = 0,
    kDefTown = 4,
    kDefSpawnClass = 5,
    kDefOffset1 = 6,
    kDefOffset2 = 7,
    kDefStage = 8,
    kDefVariant = 9,
    kDefFieldType = 10,
    kDefSubKind = 11,
    kDefEventBlock = 13,
};

// Definitions carry no item level: the game's item pick reads it as none.
constexpr int32_t kNoItemLevel = 255;
inline int32_t GetDefinitionItemLevel(const AreaDefinition&) { return kNoItemLevel; }

// The static definition of an area number 1-13, or null.
const AreaDefinition* GetStaticAreaDefinition(int32_t number);
const AreaDefinition* StaticAreaDefinitions(int32_t* count);

// Floors and room budget of a dungeon by the world's size (0-20), with the editor's label.
struct DungeonScaleRow {
    int32_t floors;
    int32_t roomBudget;
    const char* label;
};
constexpr int32_t kDungeonScaleRows = 21;
// Row `size`; row 1 for a size outside 0-20.
const DungeonScaleRow& GetDungeonScaleRow(int32_t size);

// The small rules of a world's type and sub-kind.
int32_t DungeonKindFor(int32_t worldType, bool variant, int32_t dungeonIndex);
int32_t WorldElementFor(int32_t worldType, int32_t subKind);
int32_t FieldModeFor(int32_t worldType, int32_t subKind);
// The food object type of a field by world type (kind 1) or a dungeon by dungeon kind (kind 2).
int32_t FoodTypeFor(int32_t areaKind, int32_t worldType, int32_t dungeonKind);
