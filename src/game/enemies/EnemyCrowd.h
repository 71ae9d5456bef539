#pragma once
// Whether a player is crowded by enemies: the registry's count of enemies and the boss near it,
// taken only as far as the limit needs.
#include <cstdint>

class CUnit;

// More than `limit` registered enemies or the boss, in any state, strictly within `reach` of the
// player (wrapped distance): the answer of CountUnitsNear(player, enemies and boss, reach, any
// state) > limit, stopping soon after the count passes the limit.
bool MoreEnemiesNear(const CUnit& player, float reach, int32_t limit);
