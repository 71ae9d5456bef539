/*
 * Builds the boss's action records and later applies their damage. The Collect functions fill
 * caller arrays with standing players, and BuildFromTargets turns them into a record seeded with
 * MtRandom that is stored on the user. The Queue functions then hand that record to the BOSS task.
 * The Apply functions read the stored record back, reseed the game random from each target's saved
 * state, deal the hit and write the advanced states back, so a second application continues the
 * same sequences. The Safe variants unhide a hidden boss for the duration of the call.
 */
#include "game/boss/BossActions.h"

#include <algorithm>

#include "app/Random.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTables.h"
#include "game/boss/BossTask.h"
#include "game/records/GameRecords.h"
#include "game/skills/ActionTargets.h"
#include "game/units/GameRandom.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"

namespace {

// When set, the reach test is centred on the user's position instead of the target or the given
// point.
constexpr uint32_t kFlagCentreOnUser = 0x2000;
// With a positive radius this halves hits on units other than the primary; in ApplyAttackAt it
// halves every hit.
constexpr uint32_t kFlagHalfForOthers = 0x8000;
// The main-table skill whose record may list a downed target on its own.
constexpr int32_t kReviveSkill = 180;
// A target must have at least one of these kind bits to be aimed at.
constexpr uint32_t kTargetPlayerBits = 0x06;

// Only a live user in state 0 or 1 can build a record.
bool UserCanAct(const CUnit* user)
{
    return IsLiveUnit(user) && (user->state == 0 || user->state == 1);
}

// Appends one player while the record has room.
struct TargetList {
    // Caller-owned arrays with room for kActionTargetMax entries.
    int32_t* types;
    int32_t* ids;
    int32_t count = 0;

    void Add(const CUnit& unit)
    {
        // Players beyond capacity are silently dropped, so count never exceeds kActionTargetMax.
        if (count < kActionTargetMax) {
            types[count] = kTargetTypePlayer;
            ids[count] = ActionTargetId(unit);
            ++count;
        }
    }
};

// With a count of 0 nothing is written, and the user keeps whatever record it already had.
int32_t BuildFromTargets(CUnit* user, int32_t count, const int32_t* types, const int32_t* ids)
{
    if (count > 0) {
        ActionRecord record;
        // The record type is taken from the first entry; every entry added by TargetList is a
        // player.
        BuildTargetActionRecord(record, *user, static_cast<uint8_t>(types[0]), count, ids, MtRandom());
        SetUnitActionRecord(*user, record);
    }
    return count & 0xFF;
}

int16_t ClampToEvent(int32_t damage)
{
    // Example: 40000 becomes 32767 and -50000 becomes -32768 before the narrowing cast.
    return static_cast<int16_t>(std::clamp<int32_t>(damage, -32768, 32767));
}

// One hit on each listed target with its own random state. `everyone` skips the standing test
// (a negative radius); `halveAll` halves every hit, else only those on units other than `primary`
// when `halveOthers` is set.
int32_t HitListedTargets(CBoss* user, CUnit* primary, const SkillRecord& attack, int32_t limit, bool everyone,
                         bool halveOthers, bool halveAll)
{
    // Works on a copy; the final write-back is what keeps the advanced random states.
    ActionRecord record = GetUnitActionRecord(*user);
    // A limit of 1 restricts a radius-0 attack to the first listed target.
    const int32_t count = std::min<int32_t>({ record.targetCount, kActionTargetMax, limit });
    int32_t hits = 0;
    for (int32_t i = 0; i < count; ++i) {
        CUnit* target = FindUnitByTargetType(record.targetIds[i], record.targetType);
        // A skipped target keeps its stored random state untouched.
        if (!IsLiveUnit(target) || (!everyone && target->state != 0)) {
            continue;
        }
        // Seeding from the stored state makes the roll repeatable; the state after the roll is
        // saved so a later application continues from it.
        SeedGameRandom(record.randomStates[i]);
        int32_t damage = user->ComputeDamage(target, attack, 1.0f, -1);
        // Integer halving truncates toward zero: 101 becomes 50, -3 becomes -1.
        if (halveAll || (halveOthers && target != primary)) {
            damage /= 2;
        }
        target->ApplyEvent(user, kEventDamage, ClampToEvent(damage), 0, 0);
        record.randomStates[i] = GetGameRandomState();
        ++hits;
    }
    SetUnitActionRecord(*user, record);
    return hits;
}

bool CanDealDamage(const CBoss* user)
{
    return IsLiveUnit(user) && user->state == 0;
}

} // namespace

ActionRecord GetUnitActionRecord(const CUnit& unit)
{
    // Answers an empty record without allocating when the unit has none.
    return unit.actionRecord ? ReadActionRecord(*unit.actionRecord) : ActionRecord {};
}

void SetUnitActionRecord(CUnit& unit, const ActionRecord& record)
{
    // Storage is allocated on the first write only.
    if (!unit.actionRecord) {
        unit.actionRecord = std::make_unique<UnitActionRecord>();
    }
    WriteActionRecord(*unit.actionRecord, record);
}

int32_t CollectPlayerTargets(CUnit* user, CUnit* target, const SkillRecord& record, int32_t* outTypes,
                             int32_t* outIds)
{
    if (!UserCanAct(user) || !IsLiveUnit(target) || (target->Kind() & kTargetPlayerBits) == 0) {
        return 0;
    }
    TargetList list { outTypes, outIds };
    // The record is matched by address against the main-table entry; a downed target is listed
    // alone unless the user is in state 1.
    if (&record == GetSkillRecord(kReviveSkill) && target->state != 0 && user->state != 1) {
        list.Add(*target);
        return list.count;
    }
    // A radius of 0 lists only the target, and only while it stands.
    if (record.radius == 0.0f) {
        if (target->state == 0) {
            list.Add(*target);
        }
        return list.count;
    }
    const float* centre = (record.flags & kFlagCentreOnUser) != 0 ? user->position : target->position;
    // Walks the player registry in list order; each candidate must stand and share a kind bit with
    // the target.
    for (CUnit* unit = FirstRegisteredUnit(kUnitKindPlayers); unit != nullptr; unit = unit->registryNext) {
        if ((unit->Kind() & target->Kind()) == 0 || unit->state != 0) {
            continue;
        }
        // A negative radius takes every such player regardless of distance.
        if (record.radius < 0.0f || IsWithinReach(*unit, centre, record.radius)) {
            list.Add(*unit);
        }
    }
    return list.count;
}

int32_t CollectPlayersAround(CUnit* user, const float* point, const SkillRecord& record, int32_t* outTypes,
                             int32_t* outIds)
{
    // Unlike CollectPlayerTargets, a radius of 0 lists nobody here, and no kind filter is applied
    // below.
    if (!UserCanAct(user) || record.radius == 0.0f) {
        return 0;
    }
    TargetList list { outTypes, outIds };
    const float* centre = (record.flags & kFlagCentreOnUser) != 0 ? user->position : point;
    for (CUnit* unit = FirstRegisteredUnit(kUnitKindPlayers); unit != nullptr; unit = unit->registryNext) {
        if (unit->state == 0 && (record.radius < 0.0f || IsWithinReach(*unit, centre, record.radius))) {
            list.Add(*unit);
        }
    }
    return list.count;
}

int32_t PrepareActionOnTarget(CUnit* user, CUnit* target, const SkillRecord& record)
{
    int32_t types[kActionTargetMax] = {};
    int32_t ids[kActionTargetMax] = {};
    return BuildFromTargets(user, CollectPlayerTargets(user, target, record, types, ids), types, ids);
}

int32_t PrepareActionAround(CUnit* user, const float* point, const SkillRecord& record)
{
    int32_t types[kActionTargetMax] = {};
    int32_t ids[kActionTargetMax] = {};
    return BuildFromTargets(user, CollectPlayersAround(user, point, record, types, ids), types, ids);
}

int32_t QueueBossActionOnTarget(CUnit* user, CUnit* target, int32_t attackId)
{
    const SkillRecord* attack = GetBossAttackRecord(attackId);
    // An unknown attack id answers 0 and queues nothing.
    const int32_t count = attack != nullptr ? PrepareActionOnTarget(user, target, *attack) : 0;
    if (count != 0) {
        // Queues the record just written by the Prepare call.
        CTaskBoss::QueueAction(*user, GetUnitActionRecord(*user));
    }
    return count;
}

int32_t QueueBossActionAround(CUnit* user, const float* point, int32_t attackId)
{
    const SkillRecord* attack = GetBossAttackRecord(attackId);
    const int32_t count = attack != nullptr ? PrepareActionAround(user, point, *attack) : 0;
    if (count != 0) {
        CTaskBoss::QueueAction(*user, GetUnitActionRecord(*user));
    }
    return count;
}

int32_t ApplyActionDamage(CBoss* user, CUnit* primary, const SkillRecord& attack)
{
    if (!CanDealDamage(user)) {
        return 0;
    }
    const bool halve = (attack.flags & kFlagHalfForOthers) != 0;
    // Positive radius: every standing listed target, with optional halving for those other than
    // the primary.
    if (attack.radius > 0.0f) {
        return HitListedTargets(user, primary, attack, kActionTargetMax, false, halve, false);
    }
    // Negative radius: every live listed target, standing or not, never halved.
    if (attack.radius < 0.0f) {
        return HitListedTargets(user, primary, attack, kActionTargetMax, true, false, false);
    }
    // Radius 0: only the first listed entry can be hit.
    return HitListedTargets(user, primary, attack, 1, false, false, false);
}

// The point is unused; the targets come from the record built earlier.
int32_t ApplyAttackAt(CBoss* user, const float* /*point*/, const SkillRecord& attack)
{
    if (!CanDealDamage(user) || attack.radius == 0.0f) {
        return 0;
    }
    const bool halve = (attack.flags & kFlagHalfForOthers) != 0;
    // With a null primary, halving is all-or-nothing via halveAll.
    return HitListedTargets(user, nullptr, attack, kActionTargetMax, attack.radius < 0.0f, false, halve);
}

namespace {

// A hidden boss still deals its damage: it is unhidden for the call.
template <class Call>
int32_t Unhidden(CBoss* user, Call call)
{
    // Only a live, hidden boss is unhidden, and it is hidden again after the call, whatever the
    // hit count.
    const bool wasHidden = user != nullptr && IsLiveUnit(user) && user->hidden != 0;
    if (wasHidden) {
        user->Unhide();
    }
    const int32_t hits = call();
    if (wasHidden) {
        user->Hide();
    }
    return hits;
}

} // namespace

int32_t ApplyActionDamageSafe(CBoss* user, CUnit* primary, const SkillRecord& attack)
{
    return Unhidden(user, [&] { return ApplyActionDamage(user, primary, attack); });
}

int32_t ApplyAttackAtSafe(CBoss* user, const float* point, const SkillRecord& attack)
{
    return Unhidden(user, [&] { return ApplyAttackAt(user, point, attack); });
}

int32_t ApplyBossAttack(CBoss* user, CUnit* target, int32_t attackId)
{
    const SkillRecord* attack = GetBossAttackRecord(attackId);
    // An unknown id answers 0 hits.
    return attack != nullptr ? ApplyActionDamageSafe(user, target, *attack) : 0;
}

int32_t ApplyBossAttackAt(CBoss* user, const float* point, int32_t attackId)
{
    const SkillRecord* attack = GetBossAttackRecord(attackId);
    return attack != nullptr ? ApplyAttackAtSafe(user, point, *attack) : 0;
}
