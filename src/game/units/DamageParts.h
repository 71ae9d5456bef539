#pragma once
// What the steps of one hit share (Damage.cpp, DamageStagger.cpp, DamageChances.cpp). Internal to
// the units.
#include <algorithm>
#include <cstdint>

#include "game/records/GameRecords.h"

class CUnit;

namespace damage {

// The stats an attacker or defender fights with; null for a unit that cannot take part.
const int16_t* CombatStats(const CUnit& unit);
// The record of an enemy or the boss; null for the others.
const CombatRecord* CombatRecordOf(const CUnit& unit);

// The part of a hit that does not depend on the defence stat: the squared power is divided by
// 2 * defence and scaled by the roll over `rollDivisor`, then the element sum and the rate follow.
struct HitInputs {
    const SkillRecord* skill = nullptr;
    const int16_t* attackStats = nullptr;
    const int16_t* defendStats = nullptr;
    int32_t attackStat = 0; // 0 physical, 4 magic
    int32_t roll = 100;
    float multiplier = 1.0f;
};

// Arithmetic the clients do in 32 bits: computed wide, then wrapped, never left to overflow.
int32_t Wrap32(int64_t value);
// max(1, (max(1, power + attack)^2 / (2 * max(1, defence))) * roll / rollDivisor).
int32_t BaseDamage(const HitInputs& in, int32_t defence, int32_t rollDivisor);
// The sum of the element parts; `absorb` grows for every element the defender absorbs.
int32_t ElementDamage(const HitInputs& in, int32_t* absorb);
// (sum * rate / 100) * multiplier truncated; the cap of 9999 before or after the multiplier.
int32_t ScaleDamage(int32_t sum, int32_t rate, float multiplier, bool capFirst);

inline constexpr int32_t kDamageCap = 9999;

// One hit of `skill` by the attacker on the defender once both are known to take part: the roll,
// immunities, base and element damage, then stagger, specials, absorb and the hit's bookkeeping.
int32_t ComputeHit(CUnit& attacker, CUnit& defender, const SkillRecord& skill, float multiplier, int32_t roll);

// An event carries 16-bit values: larger amounts are held at the bounds, never wrapped.
inline int16_t EventValue(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace damage
