#include "area/WorldLevels.h"

#include "area/ItemLevelTables.h"
#include "area/StaticTables.h"

int32_t ComputeEnemyLevelIndex(int32_t ids[3], uint8_t typeLevel, const WorldSettings& settings, int32_t tableKind,
                               uint8_t extra, int32_t loaded)
{
    const double x = (static_cast<double>(settings.level) * 20.0 - 20.0) * (static_cast<double>(typeLevel) * 0.01010101) +
                     static_cast<double>(settings.offset1) + static_cast<double>(extra) + 10.0;
    float value = static_cast<float>(x);
    if (value > 647.0f)
        value = 647.0f;
    // Overrides read from a file can push the index below the table; it starts at the first entry.
    if (value < 0.0f)
        value = 0.0f;
    const int32_t index = static_cast<int32_t>(value);
    const int32_t* table = GetEnemyLevelTable(tableKind, loaded);
    for (int32_t k = 0; k < 3; ++k)
        ids[k] = table ? table[index + k] : 0;
    return index;
}

int32_t ComputeItemLevelIndex(const uint32_t** table, int32_t itemCategory, uint8_t typeLevel,
                              const WorldSettings& settings, int32_t tableKind, uint8_t extra)
{
    if (itemCategory < 0 || itemCategory > 6)
        itemCategory = 3;
    const bool single = itemCategory == 2 || itemCategory == 5;
    if (table)
        *table = GetItemLevelTable(itemCategory, single ? 0 : tableKind);
    const double x = (static_cast<double>(typeLevel) * 0.01010101) * (static_cast<double>(settings.level) * 20.0 - 20.0) +
                     static_cast<double>(settings.offset2) + static_cast<double>(extra) + 10.0;
    // Overrides read from a file can push the index out of the table either way; it stays inside.
    if (x >= 645.0)
        return 649;
    if (x <= -4.0)
        return 0;
    return static_cast<int32_t>(x) + 4;
}
