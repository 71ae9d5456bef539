// The field entries of the placement palette and the limits that enable them.
#include "area/FieldLayout.h"
#include "area/FieldObjectDef.h"
#include "area/WorldSettings.h"
#include "editor/PlacementPalette.h"

namespace {

// An entry is enabled only while the field's count stays below its limit, so a field holds at most
// this many of each. With 11 spawn points the button is enabled; with 12 it is disabled.
constexpr int32_t kSpawnPointLimit = 12;
constexpr int32_t kType1Limit = 20;
constexpr int32_t kSubObjectLimit = 30;
constexpr int32_t kBaseObjectLimit = 35;
constexpr int32_t kTreeLimit = 35;
constexpr int32_t kSpawnPointType = 8;
constexpr int32_t kTreeType = 4;

} // namespace

// With 15 part records for one type, only the first 12 become entries, because kIconButtons is 12.
// Each type's entries keep their record order, which RebuildFieldEntries relies on when it fills
// the buttons of that type in turn.
std::vector<PaletteEntry> BuildFieldEntries(int32_t fieldType)
{
    std::vector<PaletteEntry> out;
    out.push_back({ kSpawnPointType, 0, 0, 1, 1 });
    const bool ruins = fieldType == kFieldRuins;
    for (int32_t type = 1; type <= kTreeType; ++type) {
        // Type 4 is the last one in the loop, so breaking here skips only the type 4 parts.
        if (type == kTreeType && ruins)
            break;
        int32_t count = 0;
        // A null table, or a count of 0, gives that type no entries.
        const FieldObjectDef* defs = GetFieldObjectDefs(type, fieldType, &count);
        // One button per part; a table longer than the button row keeps only what can be shown.
        for (int32_t i = 0; defs != nullptr && i < count && i < CPlacementPalette::kIconButtons; ++i)
            out.push_back({ type, i, defs[i].flags, defs[i].sizeX, defs[i].sizeZ });
    }
    if (ruins) {
        for (int32_t k = 0; k < kTreeTemplateCount; ++k) {
            const TreeTemplate* tree = GetTreeTemplate(k);
            // The part count is stored in width, where IsFieldEntryEnabled and the tooltip choice
            // read it.
            out.push_back({ kTreeType, k, kFieldFlagLevelled, tree->partCount, 1 });
        }
    }
    return out;
}

// Types 1 to 3 come back as they are, because FIELD_CATEGORY_TYPE1 to FIELD_CATEGORY_BASE are 1 to
// 3.
int32_t FieldEntryCategory(const PaletteEntry& entry, int32_t fieldType)
{
    if (entry.type == kSpawnPointType)
        return FIELD_CATEGORY_SPAWN;
    if (entry.type == kTreeType)
        return fieldType == kFieldRuins ? FIELD_CATEGORY_TREE_GROUPS : FIELD_CATEGORY_TREES;
    return entry.type;
}

bool IsFieldEntryEnabled(const PaletteEntry& entry, const CFieldLayout& field, int32_t fieldType)
{
    switch (entry.type) {
    case kSpawnPointType:
        return field.CountSpawnPoints() < kSpawnPointLimit;
    case 1:
        return field.CountType1Objects() < kType1Limit;
    case 2:
        return field.CountSubObjects() < kSubObjectLimit;
    case 3:
        return field.CountBaseObjects() < kBaseObjectLimit;
    case kTreeType:
        // A tree group takes as many tree cells as it has parts.
        if (fieldType == kFieldRuins)
            return field.CountTrees() + entry.width <= kTreeLimit;
        return field.CountTrees() < kTreeLimit;
    // Any other type is never limited.
    default:
        return true;
    }
}
