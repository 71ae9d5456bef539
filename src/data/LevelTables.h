#pragma once
// The item-id and enemy-id tables by level that the start-up loads from the pack. The loot rules
// and the enemy tables of the game read them; a lookup clamps the level to 0..649.
#include <cstdint>

constexpr int kLevelCount = 650;
constexpr int kLevelTableKinds = 6;

struct LoadedLevelTables {
    int32_t breakObject[kLevelTableKinds][kLevelCount];
    int32_t idolSub[kLevelCount];
    int32_t idol[kLevelTableKinds][kLevelCount];
    int32_t special[kLevelTableKinds][kLevelCount];
    int32_t enemy[kLevelTableKinds][kLevelCount];
};

LoadedLevelTables& GetLoadedLevelTables();
