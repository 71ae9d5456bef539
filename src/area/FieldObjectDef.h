#pragma once
// Definitions of the objects that stand on a field: one list per object type and world type, read by
// the layout generator, the play field and the editor.
#include <cstdint>

// Flag bits of a definition.
constexpr int32_t kFieldFlagLevelled = 2;     // the ground under it is flattened, it stands at 0
constexpr int32_t kFieldFlagLake = 4;         // lakes; levels the ground under sub-objects too
constexpr int32_t kFieldFlagNotSteep = 8;     // keeps off hills and steep ground

struct FieldObjectDef {
    const char* animName;  // may be empty
    const char* clumpName;
    int32_t category;      // 0-3
    int32_t sizeX;         // extent in layout cells
    int32_t sizeZ;
    int32_t value;         // 0-2
    int32_t flags;
};

// The definition list of an object type (0, 1, 2, 3, 4 or 7) for a field type (the world type);
// count 0 and null for anything else.
const FieldObjectDef* GetFieldObjectDefs(int32_t objectType, int32_t worldType, int32_t* count);

// A wall of a ruins field: its width in cells and the type-4 definitions (of the ruins) it is built
// from, left to right.
struct TreeTemplate {
    uint8_t partCount;
    uint8_t parts[7];
    float icon[4];
};
constexpr int32_t kTreeTemplateCount = 9;
// One of the nine wall templates, or null for any other index.
const TreeTemplate* GetTreeTemplate(int32_t index);
