// One hit of a skill: the hit roll, immunities, the base and element damage, then the stagger
// gauge, the special chances and the absorb heal (DamageStagger.cpp, DamageChances.cpp).
#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>

#include "game/players/CharacterRecord.h"
#include "game/skills/ActionTimeline.h"
#include "game/units/CombatRules.h"
#include "game/units/DamageParts.h"
#include "game/units/DelayedEvents.h"
#include "game/units/GameRandom.h"
#include "game/units/Unit.h"
#include "game/units/UnitRegistry.h"

namespace damage {
// ComputeHit calls the first two only when its roll argument is nonzero, and RecordHit whenever
// the final damage is positive.
void ApplyStagger(CUnit& attacker, CUnit& defender, const HitInputs& in, bool physical, uint32_t immune, int32_t damage);
int32_t ApplySpecialChances(CUnit& attacker, CUnit& defender, int32_t damage);
void RecordHit(CUnit& attacker, CUnit& defender, int32_t damage);
} // namespace damage

namespace damage {

namespace {

// This is the bound passed to GameRandom; ComputeHit takes the draw modulo 101, which gives a roll
// of 0 to 100.
constexpr uint32_t kRollRange = 0x7FFFFFFF;
// A raw roll below kMissBelow always misses, and one at kSureFrom or above always hits at 100 with
// no accuracy applied; a roll under kHitFloor after adjustment also misses.
constexpr int32_t kMissBelow = 5;
constexpr int32_t kSureFrom = 95;
constexpr int32_t kHitFloor = 50;
// Element k's stat sits at index 8 + k, for k from 0 to 5, in attack and defence stats alike.
constexpr int32_t kElementStatFirst = 8;
constexpr int32_t kElementCount = 6;
// A defender element stat at this value or above turns part of that element's damage into the
// absorb heal.
constexpr int16_t kAbsorbingElement = 999;

// Units that are neither player, enemy nor boss hit with these and always roll 100.
constexpr int16_t kFixedAttackStats[kRecordStatCount] = { 0, 0, 999, 0, 0, 0, 999 };

// The stat whose lowering below the record's value lifts each immunity bit.
int32_t PairedStat(uint32_t bit)
{
    // Physical and magic immunity pair with defence stats 1 and 5. An element bit 0x04 << k pairs
    // with stat 8 + k: for example, 0x10 has four trailing zeros and gives 8 + 4 - 2 = 10.
    if (bit == kImmunePhysical)
        return 1;
    if (bit == kImmuneMagic)
        return 5;
    return kElementStatFirst + std::countr_zero(bit) - 2;
}

// The immunities of the record that meet the skill and still hold.
uint32_t ImmunitySet(const CUnit& defender, uint32_t skillFlags)
{
    const CombatRecord* record = CombatRecordOf(defender);
    const int16_t* stats = CombatStats(defender);
    // A unit without a record or stats, such as a player, has no immunities, and neither does a
    // record carrying the kImmuneNone bit.
    if (record == nullptr || stats == nullptr || (record->immunity & kImmuneNone) != 0)
        return 0;
    uint32_t set = 0;
    for (uint32_t bit = 0x01; bit <= 0x80; bit <<= 1) {
        if ((record->immunity & skillFlags & bit) == 0)
            continue;
        int32_t paired = PairedStat(bit);
        // An immunity holds only while the current stat is at least the record's value.
        if (stats[paired] >= record->stats[paired])
            set |= bit;
    }
    return set;
}

// The roll after accuracy and evasion; -1 for a miss.
int32_t HitRoll(int32_t roll, const HitInputs& in, bool physical, int32_t accuracyBonus)
{
    if (roll < kMissBelow)
        return -1;
    if (roll >= kSureFrom)
        return 100;
    // Accuracy is attack stat 2 or 6 and evasion is defence stat 3 or 7. Example: roll 60,
    // accuracy 100, evasion 60 and bonus 0 give 60 + (100 - 40) / 10 = 66.
    int32_t accuracy = in.attackStats[physical ? 2 : 6];
    int32_t evasion = in.defendStats[physical ? 3 : 7];
    roll += (accuracy - (evasion * 2) / 3 + accuracyBonus) / 10;
    if (roll < kHitFloor)
        return -1;
    return std::min(roll, 100);
}

} // namespace

int32_t Wrap32(int64_t value)
{
    // This keeps the low 32 bits as two's complement: 2^32 + 5 becomes 5, and 2^31 becomes
    // INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t BaseDamage(const HitInputs& in, int32_t defence, int32_t rollDivisor)
{
    // Example: power 20 plus attack 80 gives 100, squared to 10000; divided by 2 * defence 50 that
    // is 100, and roll 80 over divisor 100 leaves 80.
    int64_t power = std::max<int64_t>(1, int64_t { in.skill->power } + in.attackStats[in.attackStat]);
    int32_t squared = Wrap32(power * power);
    // A defence of zero or less counts as 1, so the division never sees zero.
    int32_t divided = squared / (2 * std::max(1, defence));
    int32_t scaled = Wrap32(int64_t { divided } * in.roll) / rollDivisor;
    return std::max(1, scaled);
}

int32_t ElementDamage(const HitInputs& in, int32_t* absorb)
{
    int32_t sum = 0;
    for (int32_t k = 0; k < kElementCount; ++k) {
        // Skill flag bit 0x04 << k turns on element k, and skill value k is that element's power.
        if ((in.skill->flags & (0x04u << k)) == 0)
            continue;
        int32_t part = 0;
        int32_t power = in.skill->values[k];
        int32_t defence = in.defendStats[kElementStatFirst + k];
        if (power != 0) {
            // Example: power 50 with attack 50 gives x = 10, defence 20 gives y = 2, and the part
            // is 100 / 4 = 25.
            int32_t x = std::max(1, (power + in.attackStats[kElementStatFirst + k]) / 10);
            int32_t y = std::max(1, defence / 10);
            part = x * x / (2 * y);
        }
        // An absorbing element adds a tenth of its part to the absorb total, at least 1 even when
        // its power is zero, and the part still counts toward the sum.
        if (defence >= kAbsorbingElement)
            *absorb += std::max(part / 10, 1);
        sum = Wrap32(int64_t { sum } + part);
    }
    return sum;
}

int32_t ScaleDamage(int32_t sum, int32_t rate, float multiplier, bool capFirst)
{
    // Example: sum 200 at rate 150 gives 300, and a multiplier of 1.5 then gives 450.
    int32_t rated = Wrap32(int64_t { sum } * rate) / 100;
    // With capFirst the cap applies only before the multiplier, so a multiplier above 1 can still
    // push the result past it.
    if (capFirst)
        rated = std::min(rated, kDamageCap);
    float value = static_cast<float>(rated) * multiplier;
    if (!capFirst && value >= static_cast<float>(kDamageCap))
        return kDamageCap;
    // A multiplier from a record or a client may push the product outside the integers.
    if (!(value > static_cast<float>(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

const int16_t* CombatStats(const CUnit& unit)
{
    // While a party skill's hit is applied, the party's summed stats (A then B, one block) stand
    // in for the player's own.
    if (unit.IsPlayer() && IsTimelineHitActive() != 0 && GetPartyStatsA() != nullptr)
        return GetPartyStatsA();
    if (unit.IsPlayer())
        return unit.PlayerRecord() != nullptr ? unit.PlayerRecord()->effectiveStats : nullptr;
    if (unit.IsEnemy() || unit.IsBoss())
        return unit.Stats() != nullptr ? unit.Stats()->stats : nullptr;
    return nullptr;
}

const CombatRecord* CombatRecordOf(const CUnit& unit)
{
    if (unit.IsEnemy() && unit.EnemyType() != nullptr)
        return unit.EnemyType();
    if (unit.IsBoss() && unit.BossType() != nullptr)
        return unit.BossType();
    // Players get no record, so they have no immunities and the stagger code skips them.
    return nullptr;
}

} // namespace damage

int32_t CUnit::ComputeDamage(CUnit* defender, const SkillRecord& skill, float multiplier, int32_t rollArgument)
{
    // The attacker may be in state 0 or 1, the defender only in state 0; -1 means no hit.
    if (!IsLiveUnit(this) || (state != 0 && state != 1) || !IsLiveUnit(defender) || defender->state != 0)
        return -1;
    return damage::ComputeHit(*this, *defender, skill, multiplier, rollArgument);
}

int32_t damage::ComputeHit(CUnit& attacker, CUnit& defender, const SkillRecord& skill, float multiplier,
                           int32_t rollArgument)
{
    bool fighter = attacker.IsPlayer() || attacker.IsEnemy() || attacker.IsBoss();
    HitInputs in;
    in.skill = &skill;
    in.defendStats = CombatStats(defender);
    // Other attackers use the fixed table, and their roll stays 100, so accuracy and evasion never
    // change their hit.
    in.attackStats = fighter ? CombatStats(attacker) : kFixedAttackStats;
    if (in.defendStats == nullptr || in.attackStats == nullptr)
        return -1;
    bool physical = (skill.flags & kSkillPhysical) != 0;
    // A skill with both flags counts as physical; a skill with neither flag never hits.
    if (!physical && (skill.flags & kSkillMagic) == 0)
        return -1;
    // A roll argument of 0 fixes the roll at 100 and skips stagger, specials and absorb. A
    // negative argument draws a roll from 0 to 100, and a positive one is used as given.
    bool effects = rollArgument != 0;
    int32_t roll = 100;
    if (fighter && rollArgument < 0)
        roll = static_cast<int32_t>(GameRandom(kRollRange) % 101);
    else if (fighter && rollArgument > 0)
        roll = rollArgument;
    // The skill's second value serves as the accuracy bonus.
    in.roll = HitRoll(roll, in, physical, skill.secondValue);
    if (in.roll < 0)
        return -1;
    uint32_t immune = ImmunitySet(defender, skill.flags);
    uint32_t ignored = physical ? kImmuneMagic : kImmunePhysical;
    // Only the other attack type's immunity bit is let through here; any other immunity ends the
    // hit at 0.
    if ((immune & ~ignored) != 0)
        return 0;
    in.attackStat = physical ? 0 : 4;
    in.multiplier = multiplier;
    int32_t absorb = 0;
    // The defence stat is 1 for physical and 5 for magic, the same stats PairedStat uses for these
    // immunities.
    int32_t base = BaseDamage(in, in.defendStats[physical ? 1 : 5], 100);
    int32_t sum = Wrap32(int64_t { base } + ElementDamage(in, &absorb));
    // Here the cap applies after the multiplier, while the boss's stagger amount caps before it.
    int32_t damage = ScaleDamage(sum, skill.percent, multiplier, false);
    // Stagger sees the damage before the specials and the guard change it.
    if (effects)
        ApplyStagger(attacker, defender, in, physical, immune, damage);
    if (effects && physical && skill.specialsOff == 0)
        damage = ApplySpecialChances(attacker, defender, damage);
    // The absorbed total goes back to the defender as a heal through the delayed queue.
    if (effects && absorb > 0)
        QueueDelayedEvent(&defender, absorb);
    // A hit that is guarded or comes to zero records no attacker.
    if (damage > 0)
        RecordHit(attacker, defender, damage);
    return damage;
}

int32_t CUnit::ComputeSkillDamage(CUnit* defender, int32_t skillId, float multiplier, int32_t roll)
{
    const SkillRecord* skill = GetSkillRecord(skillId);
    // An unknown skill id gives -1, like any other failed hit.
    return skill != nullptr ? ComputeDamage(defender, *skill, multiplier, roll) : -1;
}

void CUnit::AddAttacker(CUnit* unit)
{
    // A unit that is already listed is not added twice.
    if (unit == nullptr || IsAttacker(unit))
        return;
    // The first null slot takes the unit; when every slot is taken, the unit is not recorded.
    for (CUnit*& slot : attackers) {
        if (slot == nullptr) {
            slot = unit;
            return;
        }
    }
}

bool CUnit::IsAttacker(const CUnit* unit) const
{
    // A free slot is null, and null is nobody's attacker.
    return unit != nullptr && std::find(std::begin(attackers), std::end(attackers), unit) != std::end(attackers);
}
