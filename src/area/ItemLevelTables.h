#pragma once
// The item-id-by-level tables of the game's loot data, from which a world picks the items of its
// chests and idols. The tables belong to the game's static records; the game installs the look-up at
// start-up, and the area code only chooses the table and the level index.
#include <cstdint>

constexpr int32_t kItemLevelEntries = 650;

// Returns the 650-entry table of an item category (0-6) for a world's table kind (0-6; ignored for
// the single tables of categories 2 and 5), or null when there is none.
using ItemLevelTableFn = const uint32_t* (*)(int32_t itemCategory, int32_t tableKind);
void SetItemLevelTableLookup(ItemLevelTableFn fn);
// The installed look-up's answer; null while none is installed.
const uint32_t* GetItemLevelTable(int32_t itemCategory, int32_t tableKind);
