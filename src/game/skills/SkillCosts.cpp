/*
 * Checks and pays a skill's SP cost, and reports how much of a skill's status is already running
 * on a unit. Timers are read straight from the status block, and buff or debuff strength from the
 * unit's stat modifiers.
 */
#include "game/skills/SkillCosts.h"

#include "game/records/GameRecords.h"
#include "game/units/Unit.h"

namespace {

// The modifier each of the six debuffs 163-168 and buffs 181-186 sets; 169-174 and 187-192 set 8-13.
constexpr int32_t kFirstSixModifiers[6] = { 0, 1, 2, 4, 5, 6 };

// Offsets 0-5 map through the table, which skips modifier 3; offsets 6-11 map to 8-13. E.g. id 166
// gives offset 3 and modifier 4; id 171 gives offset 8 and modifier 10.
int32_t ModifierOf(int32_t id, int32_t first)
{
    const int32_t offset = id - first;
    return offset < 6 ? kFirstSixModifiers[offset] : 8 + (offset - 6);
}

int32_t SpeedTimerAbove(const CUnit& unit, float factor)
{
    return unit.status.speedFactor > factor ? unit.status.speedTimer : 0;
}

} // namespace

bool CanPaySkillCost(const CUnit& unit, int32_t id)
{
    const SkillRecord* record = GetSkillRecord(id);
    return record != nullptr && unit.sp >= record->spCost;
}

bool PaySkillCost(CUnit& unit, const SkillRecord& record)
{
    if (unit.sp < record.spCost) {
        return false;
    }
    unit.sp = static_cast<int16_t>(unit.sp - record.spCost);
    return true;
}

int32_t GetSkillStatusValue(const CUnit& unit, int32_t id)
{
    // Null modifiers answer 0 even for the timer ids, which never read them.
    const int16_t* modifiers = unit.GetStatModifiers();
    if (modifiers == nullptr) {
        return 0;
    }
    const StatusBlock& s = unit.status;
    switch (id) {
    case 156:
        return s.poisonTimer;
    case 157:
        return s.ailmentD;
    case 158:
        return SpeedTimerAbove(unit, 0.0f);
    case 159:
        return s.ailmentC;
    case 160:
        return s.ailmentA;
    case 161:
        return s.ailmentB;
    case 162:
        return s.spDecayTimer;
    case 175:
        return s.hpRegenTimer;
    case 176:
        return s.spRegenTimer;
    case 177:
        return SpeedTimerAbove(unit, 1.0f);
    default:
        break;
    }
    if (id >= 163 && id <= 174) {
        const int16_t value = modifiers[ModifierOf(id, 163)];
        // A debuff returns its modifier unchanged, so the result is negative.
        return value < 0 ? value : 0;
    }
    if (id >= 181 && id <= 192) {
        const int16_t value = modifiers[ModifierOf(id, 181)];
        return value > 0 ? value : 0;
    }
    return 0;
}
