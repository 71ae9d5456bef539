#pragma once
// The success of the item-taking action on standing enemies: each source still standing takes the
// event, the loot is rolled and every taken enemy leaves its child behind. The player-control
// family sends the result.
#include <cstdint>
#include <span>

class CLootRoll;

// The active player of `key` takes items from the enemies `ids` (already chosen by the share roll)
// with loot kind `lootKind`. False when no source is left (the caller refuses the event); true
// with the roll's result and each entry's child id filled in, and `lootLevel` kept as the
// character's loot level in the character store.
bool TakeEnemyItems(uint16_t key, uint16_t lootKind, uint16_t lootLevel, std::span<const int16_t> ids, CLootRoll& roll);
