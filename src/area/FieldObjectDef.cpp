/*
 * Maps an object type and a world type to that pair's definition list in the area tables, and
 * serves the nine ruins wall templates by index.
 */
#include "area/FieldObjectDef.h"

#include "area/AreaTables.h"
#include "area/WorldSettings.h"

const FieldObjectDef* GetFieldObjectDefs(int32_t objectType, int32_t worldType, int32_t* count)
{
    int32_t slot = -1;
    switch (objectType) {
    // Object types 0-4 use their own slot in the table, and type 7 uses slot 5.
    case 0: case 1: case 2: case 3: case 4: slot = objectType; break;
    case 7: slot = 5; break;
    default: break;
    }
    // Types 5, 6 and 8, and any world type that is not a field type, give count 0 and null. The
    // count pointer itself may be null.
    if (slot < 0 || !IsFieldType(worldType)) {
        if (count)
            *count = 0;
        return nullptr;
    }
    const areatables::FieldObjectDefList& list = areatables::kFieldObjectDefs[slot][worldType];
    if (count)
        *count = list.count;
    return list.records;
}

namespace {

// Widths 5, 5, 5, 4, 4, 4, 3, 3, 3; the icon rectangles are the editor's, one row of 9 icons.
const TreeTemplate kTreeTemplates[kTreeTemplateCount] = {
    {5, {0, 2, 2, 3, 4, 0, 0}, {0.0f, 0.0f, 40.0f, 8.0f}},
    {5, {1, 3, 2, 2, 4, 0, 0}, {0.0f, 8.0f, 40.0f, 16.0f}},
    {5, {1, 3, 2, 3, 4, 0, 0}, {0.0f, 16.0f, 40.0f, 24.0f}},
    {4, {0, 2, 2, 4, 0, 0, 0}, {0.0f, 24.0f, 32.0f, 32.0f}},
    {4, {1, 3, 2, 4, 0, 0, 0}, {0.0f, 32.0f, 32.0f, 40.0f}},
    {4, {1, 2, 3, 4, 0, 0, 0}, {0.0f, 40.0f, 32.0f, 48.0f}},
    {3, {0, 2, 4, 0, 0, 0, 0}, {0.0f, 48.0f, 24.0f, 56.0f}},
    {3, {1, 3, 4, 0, 0, 0, 0}, {0.0f, 56.0f, 24.0f, 64.0f}},
    {3, {1, 2, 4, 0, 0, 0, 0}, {0.0f, 64.0f, 24.0f, 72.0f}},
};

} // namespace

const TreeTemplate* GetTreeTemplate(int32_t index)
{
    // A null result lets callers such as ReadRecord reject an out-of-range wall variant.
    if (index < 0 || index >= kTreeTemplateCount)
        return nullptr;
    return &kTreeTemplates[index];
}
