/*
 * Lands one skill hit on its main target, or on every listed target of an area skill, rolling each
 * target's damage from the random state the action record keeps for it. HitOne is the single
 * damage path: it seeds the game random from the target's state, asks the user for the damage,
 * stores the advanced state back and delivers the damage as an event.
 */
#include "game/skills/SkillHits.h"

#include "game/records/GameRecords.h"
#include "game/skills/ActionTargets.h"
#include "game/units/GameRandom.h"
#include "game/units/Unit.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"

namespace {

constexpr int32_t kSureRoll = 100;

void HitOne(CUnit& user, CUnit& unit, uint32_t& randomState, const SkillRecord& record, float multiplier,
            int32_t roll, int16_t skillId)
{
    // Each target draws from its own stored state, so a hit on one target does not shift another's
    // rolls.
    SeedGameRandom(randomState);
    const int32_t damage = user.ComputeDamage(&unit, record, multiplier, roll);
    randomState = GetGameRandomState();
    unit.ApplyEvent(&user, kEventDamage, static_cast<int16_t>(damage), skillId);
}

} // namespace

int32_t ApplyHitToTarget(CUnit* user, CUnit* target, ActionRecord& action, uint32_t targetKind,
                         const SkillRecord& record, int16_t* bonus)
{
    (void)targetKind;
    if (!IsLiveUnit(user) || (user->state != 0 && user->state != 1)) {
        return 0;
    }
    const auto skillId = static_cast<int16_t>(action.skillId);
    auto hitMain = [&](CUnit& unit, uint32_t& state) {
        float multiplier = 1.0f;
        int32_t roll = -1;
        // E.g. with bonus 1, the first main hit uses multiplier 2 and roll 100 and sets bonus to
        // -1; later main hits keep multiplier 2 with roll -1. A bonus of 0 or null gives
        // multiplier 1 and roll -1.
        if (bonus != nullptr && *bonus != 0) {
            multiplier = 2.0f;
            if (*bonus == 1) {
                roll = kSureRoll;
                *bonus = -1;
            }
        }
        HitOne(*user, unit, state, record, multiplier, roll, skillId);
    };
    // Without a radius only the given target is hit, using the first random state, and it must be
    // live and in state 0.
    if (record.radius <= 0.0f) {
        if (!IsLiveUnit(target) || target->state != 0) {
            return 0;
        }
        hitMain(*target, action.randomStates[0]);
        return 1;
    }
    int32_t hits = 0;
    const int32_t count = action.targetCount < kActionTargetMax ? action.targetCount : kActionTargetMax;
    // Every listed unit that is live and in state 0 counts as one hit; the main target is hit here
    // only if it is among the listed ids.
    for (int32_t i = 0; i < count; ++i) {
        CUnit* unit = FindUnitByTargetType(action.targetIds[i], action.targetType);
        if (!IsLiveUnit(unit) || unit->state != 0) {
            continue;
        }
        if (unit == target) {
            hitMain(*unit, action.randomStates[i]);
        } else {
            const float multiplier = (record.flags & kSkillHalfSecondary) != 0 ? 0.5f : 1.0f;
            HitOne(*user, *unit, action.randomStates[i], record, multiplier, -1, skillId);
        }
        ++hits;
    }
    return hits;
}
