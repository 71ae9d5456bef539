#pragma once
// The enemy and item level indices of a world: where in the level tables its enemies and loot start,
// from the world's settings, the area's level for the world's field type and an extra level (the
// floor number in dungeons).
#include <cstdint>

#include "area/WorldSettings.h"

// The enemy level index: (level * 20 - 20) * (typeLevel * 0.01010101) + offset 1 + extra + 10 as a
// single-precision float, kept within 0-647; the three ids are the entries from that index on in
// the table of `tableKind` (the loaded set when `loaded` is non-zero).
int32_t ComputeEnemyLevelIndex(int32_t ids[3], uint8_t typeLevel, const WorldSettings& settings, int32_t tableKind,
                               uint8_t extra, int32_t loaded);

// Chooses the item table of a category (a category above 6 counts as 3; 2 and 5 are single tables,
// the others follow the table kind) and returns the item level index,
// trunc((typeLevel * 0.01010101) * (level * 20 - 20) + offset 2 + extra + 10) + 4 within 0-649.
// The table is null while the game has not installed its item tables.
int32_t ComputeItemLevelIndex(const uint32_t** table, int32_t itemCategory, uint8_t typeLevel,
                              const WorldSettings& settings, int32_t tableKind, uint8_t extra);
