#pragma once
// The combat and growth rules that are not tied to one attacking unit: whether a status effect takes
// hold, how much EXP a defeat is worth, what one level adds, and the two gauges the rules feed.
// The per-unit half (damage, attackers, EXP awards, level changes) is declared with CUnit.
#include <cstdint>

#include "game/PlayerControlSender.h"

struct CharacterRecord;
class CUnit;

inline constexpr int32_t kMaxLevel = 99;
inline constexpr int32_t kExpPerLevel = 1000;
inline constexpr int32_t kPartySkillGaugeMax = 100;
// Defeat types that change an award.
inline constexpr int32_t kExpTypeBonus = 1; // 13 tenths
inline constexpr int32_t kExpTypeHalf = 4;

// True when the effect takes hold on the unit; false when the unit resists it, is not live, or is
// neither a player, an enemy nor the boss.
bool ResistsEffect(CUnit* unit, int32_t effectId);
// The hit a damage trap's effect (a skill id) deals to the player who opened the chest, times
// `factor`: the fixed stats and sure roll of a placed object against the player's defence. -1 when
// the player is not a live, standing player or the effect has no record or no hit.
int32_t ComputeTrapDamage(CUnit& chest, CUnit* player, int32_t effectId, float factor);
// EXP a winner of `winnerLevel` earns for a defeat of `loserLevel`.
int32_t ComputeExpAward(int32_t winnerLevel, int32_t loserLevel, int32_t type);
// What one level adds to a character of this weapon category, form, temperament and affinity.
// Values outside their tables count as the nearest value inside.
void ComputeLevelGains(LevelGains& out, const CharacterRecord& record);

// The client manager's shared party-skill value, kept within 0..100 here.
void AddPartySkillGauge(int32_t amount);
// The character gauge of the player in party slot `slot` (0..2); nothing outside.
void LowerCharacterGauge(int32_t slot, int32_t amount);

// Whether an enemy id is the first variant of its family (that variant never staggers). The actor
// manager installs its look-up; while none is installed every enemy may stagger.
inline bool (*g_pIsFamilyBaseVariant)(int32_t enemyId) = nullptr;
