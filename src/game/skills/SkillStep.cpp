/*
 * Steps a skill instance once per frame. Step refreshes the user's position and motion, cancels or
 * ends the instance when the user or target is no longer fit, and advances a weapon skill's effect
 * animation. Dispatch then picks a path from the status flag, the skill's kind and its id: status,
 * cure, heal, spell schedule, basic attack or party timeline. Every path keys its work on the
 * instance's frame counter and delay and settles the instance through End or SetResult; once
 * Result is non-zero, later Step calls return it at once. Hits go through ApplyHitToTarget with
 * the instance's bonus counter, status rolls draw from per-target random states kept in the action
 * record, and ComputeSkillDelay derives the delay from the players' round trips.
 */
#include <algorithm>

#include "app/services/NetServices.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/skills/ActionTargets.h"
#include "game/skills/SkillHits.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillRules.h"
#include "game/skills/SkillSchedule.h"
#include "game/skills/SkillStatus.h"
#include "game/skills/SkillTask.h"
#include "game/units/PlayerUnit.h"
#include "game/units/CombatRules.h"
#include "game/units/GameRandom.h"
#include "game/units/Unit.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "model/ModelInstance.h"

namespace {

// Physical skills timed by animation, other than the basic attack, end at this frame, or at once
// for an enemy user.
constexpr int32_t kKindZeroFrames = 450;
constexpr int32_t kHeldFrames = 20;
constexpr int32_t kAnimHit = 1, kAnimHit2 = 3, kAnimSpLoss = 2, kAnimSpLoss2 = 4, kAnimHoldOn = 5, kAnimHoldOff = 6;

bool Standing(const CUnit* unit)
{
    return IsLiveUnit(unit) && unit->state == 0;
}

// The units the record lists, in order; the first only for a skill without radius.
template <typename F>
void ForEachTarget(CSkillInstance& self, F&& each)
{
    // Units are looked up by id and target type. A unit that is missing or not standing is skipped
    // but keeps its index, so random state i stays tied to list entry i.
    const int32_t count = self.record->radius > 0.0f ? std::min<int32_t>(self.action.targetCount, kActionTargetMax) : 1;
    for (int32_t i = 0; i < count; ++i) {
        CUnit* unit = FindUnitByTargetType(self.action.targetIds[i], self.action.targetType);
        if (Standing(unit))
            each(*unit, i);
    }
}

void PayFloored(CUnit& user, const SkillRecord& record)
{
    // SP 30 against a cost of 50 leaves 0.
    user.sp = static_cast<int16_t>(std::max(user.sp - record.spCost, 0));
}

int32_t HealAmount(int32_t id, const CUnit& target)
{
    switch (id) {
    case 150:
    case 153:
        return 150;
    case 151:
    case 154:
        return 400;
    case 152:
    case 155:
        return target.maxHp;
    default:
        return 800;
    }
}

} // namespace

void CSkillInstance::FinishTimeline()
{
    SetResult(kSkillDone);
    // A relayed instance leaves its user alone, and the result is set even when the user is gone.
    if (IsLiveUnit(user) && Mode() != kSkillModeRelayed) {
        SetHoldTick(false);
        FreeUser();
    }
    if (CTaskSkill* task = GetSkillTask()) {
        task->SetPartySkillRunning(false);
        task->partySkillId = 0;
    }
}

void CSkillInstance::ApplyTimelineHit(CUnit& initiator, const SkillRecord& working)
{
    ApplyHitToTarget(&initiator, target, action, targetKind, working, &bonus);
}

namespace {

// Event 5 holds the target and the units of its group within the skill's radius of it; once the
// target is gone, the units of its kind around the aim point.
void HoldTargets(CSkillInstance& self)
{
    // Step copies aimPoint from the target on every frame the target lives, so aimPoint still
    // marks where the target last stood.
    const bool present = IsLiveUnit(self.target);
    const uint32_t kind = present ? self.target->Kind() : self.targetKind;
    const float* centre = present ? self.target->position : self.aimPoint;
    if (present)
        self.target->ApplyEvent(self.user, kEventMark);
    uint32_t group = 0;
    if ((kind & kUnitKindPlayers) != 0)
        group = kUnitKindPlayers;
    else if ((kind & kUnitKindEnemiesAndBoss) != 0)
        group = kUnitKindEnemiesAndBoss;
    else
        return;
    for (CUnit* unit = FirstRegisteredUnit(group); unit != nullptr; unit = unit->registryNext) {
        if (unit != self.target && (unit->Kind() & kind) != 0 && IsWithinReach(*unit, centre, self.record->radius))
            unit->ApplyEvent(self.user, kEventMark);
    }
}

// Every listed target that stands, none of them the main one.
void ApplyHitToAll(CSkillInstance& self)
{
    SkillRecord all = *self.record;
    // The radius is raised on a copy, so the shared record keeps its own radius.
    all.radius = std::max(all.radius, 1.0f);
    ApplyHitToTarget(self.user, nullptr, self.action, self.targetKind, all, &self.bonus);
}

void Hit(CSkillInstance& self)
{
    if (Standing(self.target))
        ApplyHitToTarget(self.user, self.target, self.action, self.targetKind, *self.record, &self.bonus);
    else
        ApplyHitToAll(self);
}

void ApplyHealSkill(CSkillInstance& self)
{
    ForEachTarget(self, [&](CUnit& unit, int32_t) {
        unit.ApplyEvent(self.user, kEventHeal, static_cast<int16_t>(HealAmount(self.skillId, unit)),
                        static_cast<int16_t>(self.skillId));
    });
}

void ApplyStatusToTargets(CSkillInstance& self)
{
    const bool forced = (self.flags & CSkillInstance::kFlagForced) != 0;
    // Relayed 156 and 162 always take hold, as does a forced instance.
    const bool sure = self.Mode() == kSkillModeRelayed && (self.skillId == 156 || self.skillId == 162);
    ForEachTarget(self, [&](CUnit& unit, int32_t i) {
        // The roll draws from the target's own stream, which keeps its place for the next roll.
        uint32_t& stream = self.action.randomStates[i];
        SeedGameRandom(stream);
        // When the skill is forced or sure, ResistsEffect is skipped, so no draw is made and the
        // stream is saved unchanged.
        const bool takes = forced || sure || ResistsEffect(&unit, self.skillId);
        stream = GetGameRandomState();
        if (takes)
            ApplyStatusSkill(self.user, &unit, self.skillId);
    });
}

// The status path: statuses at frame 0, a player user held for 20 frames.
void StepStatus(CSkillInstance& self)
{
    if (self.frame == 0) {
        ApplyStatusToTargets(self);
        // Only a player's own buff is paid for, at frame 0; debuffs cost nothing on this path.
        if (self.user->IsPlayer() && self.Mode() == kSkillModeOwn && (self.recordFlags & kSkillBuff) != 0)
            PayFloored(*self.user, *self.record);
    }
    // A non-player user ends at frame 0, and a player is held until frame 20.
    if (!self.user->IsPlayer() || self.frame >= kHeldFrames)
        self.End();
}

void StepCure(CSkillInstance& self)
{
    if (self.frame == 0) {
        if (self.skillId == 180)
            ApplyReviveSkill(self.target);
        else
            ApplyCureSkill(self.target, self.skillId);
        if (self.user->IsPlayer() && self.Mode() == kSkillModeOwn)
            PayFloored(*self.user, *self.record);
    }
    // A player user is held until frame 20. A revived player gets its HP at frame 0 but stands
    // again only when the instance ends.
    if (self.user->IsPlayer() && self.frame < kHeldFrames)
        return;
    if (self.skillId == 180 && IsLiveUnit(self.target) && self.target->IsPlayer()) {
        auto* revived = static_cast<CPlayerUnit*>(self.target);
        revived->actionState = 2;
        revived->state = 0;
        revived->collider.Register();
    }
    self.End();
}

void StepHeal(CSkillInstance& self)
{
    // A relayed heal acts at frame 0, and any other heal at GetHealFrame, e.g. frame 65 with delay
    // 10.
    const bool now = self.Mode() == kSkillModeRelayed ? self.frame == 0 : self.frame == GetHealFrame(self.delay);
    if (!now)
        return;
    ApplyHealSkill(self);
    if (self.Mode() == kSkillModeOwn)
        PayFloored(*self.user, *self.record);
    self.End();
}

void StepSpell(CSkillInstance& self)
{
    SkillSchedule schedule;
    // The answer is not needed, because every id from 193 to 294 belongs to a family.
    GetSpellSchedule(self.skillId, self.delay, schedule);
    if (self.frame == 0) {
        self.level = GetSpellLevel(self.skillId);
        if (!IsLiveUnit(self.target)) {
            self.End();
            return;
        }
    }
    // Only strikes set aimFrame. At that frame the aim point takes the target's position, and a
    // target gone by then ends the instance.
    if (self.frame == schedule.aimFrame) {
        if (!IsLiveUnit(self.target)) {
            self.End();
            return;
        }
        std::copy_n(self.target->position, 4, self.aimPoint);
    }
    if (self.frame == schedule.freeFrame)
        self.FreeUser();
    // Equal entries each land a hit, so a level 3 burst hits three times in one frame.
    for (int32_t at : schedule.hits)
        if (at == self.frame)
            Hit(self);
    if (self.frame >= schedule.endFrame)
        self.End();
}

void StepBasicAttack(CSkillInstance& self)
{
    int32_t at = 0;
    // Non-player users, and players without a record, hit at frame 0. Class 1, variant 0 and delay
    // 2 hit at frame 11.
    if (self.user->IsPlayer() && self.user->PlayerRecord() != nullptr)
        at = GetBasicAttackFrame(self.user->PlayerRecord()->weaponClass, self.action.variant, self.delay);
    if (self.frame < at)
        return;
    Hit(self);
    self.End();
}

void Dispatch(CSkillInstance& self)
{
    if ((self.flags & CSkillInstance::kFlagStatusPath) != 0) {
        StepStatus(self);
        return;
    }
    const int32_t id = self.skillId;
    const int32_t kind = GetSkillKind(id);
    // Kind 0 skills other than 1 only wait here for their end.
    if (kind == 0) {
        if (id == 1)
            StepBasicAttack(self);
        else if (self.user->Kind() == kUnitKindEnemy || self.frame >= kKindZeroFrames)
            self.End();
        return;
    }
    // Skills without the magic bit that are not kind 0 are done on their first step with no effect
    // and no End, so the user is not freed here.
    if ((self.recordFlags & kSkillMagic) == 0) {
        self.SetResult(kSkillDone);
        return;
    }
    if ((id >= 150 && id <= 155) || id == 295)
        StepHeal(self);
    else if (id >= 178 && id <= 180)
        StepCure(self);
    else if (id >= 193 && id <= 294)
        StepSpell(self);
    else if (IsPartySkill(id))
        UpdateActionTimeline(self);
    else
        self.End();
}

} // namespace

int32_t CSkillInstance::Step()
{
    if (Result() != 0)
        return Result();
    // A user that is gone, or in a state other than 0 or 1, cancels the instance; a basic attack
    // also resets the user's action.
    if (!IsLiveUnit(user) || (user->state != 0 && user->state != 1)) {
        if (IsLiveUnit(user) && skillId == 1) {
            user->actionId = 0;
            user->subAction = 0;
        }
        SetResult(kSkillCancelled);
        return Result();
    }
    std::copy_n(user->position, 4, userPosition);
    std::copy_n(user->moveVectors[0], 4, userMotion);
    // A fallen user cannot finish a blow; a spell already cast goes on.
    if (Mode() != kSkillModeRelayed && (recordFlags & kSkillPhysical) != 0 && user->state != 0) {
        SetResult(kSkillCancelled);
        return Result();
    }
    // Exempt instances go on when the target falls or vanishes: keeps-running skills, the revive,
    // effect animations and the basic attack.
    const bool exempt = (recordFlags & kSkillKeepsRunning) != 0 || skillId == 180 || effect != nullptr || skillId == 1;
    if (IsLiveUnit(target)) {
        if (target->state != 0 && !exempt) {
            End();
            return Result();
        }
        std::copy_n(target->position, 4, aimPoint);
    } else if (target != nullptr) {
        if (!exempt) {
            End();
            return Result();
        }
        // The pointer is dropped so later frames treat the target as absent rather than test it
        // again.
        target = nullptr;
    }
    // The effect animation's notes land the hits; the skill ends with the animation.
    if (effect != nullptr && AdvanceEffect())
        End();
    if (Result() == 0)
        Dispatch(*this);
    if (HoldTick())
        HoldTargets(*this);
    // Incrementing last makes the first Dispatch see frame 0, which every path keys its one-time
    // work on.
    ++frame;
    return Result();
}

void CSkillInstance::OnAnimEvent(int32_t type)
{
    switch (type) {
    case kAnimHit:
    case kAnimHit2:
        Hit(*this);
        break;
    // SP-loss notes reach only a live target, as event 2 or 4 with value 1.
    case kAnimSpLoss:
    case kAnimSpLoss2:
        if (IsLiveUnit(target))
            target->ApplyEvent(user, static_cast<int16_t>(type), 1);
        break;
    case kAnimHoldOn:
        SetHoldTick(true);
        break;
    case kAnimHoldOff:
        SetHoldTick(false);
        break;
    default:
        break;
    }
}

int32_t ComputeSkillDelay()
{
    // Half the smallest round trip of the active players, in frames of the SKILL task.
    CClientManager& clients = GetClientManager();
    int32_t least = -1;
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        if (player == nullptr)
            continue;
        const int32_t rtt = player->roundTrip;
        if (rtt >= 0 && (least < 0 || rtt < least))
            least = rtt;
    }
    // No active player, or a smallest round trip of 0, gives no delay.
    if (least <= 0)
        return 0;
    // Milliseconds per frame come by integer division, then the frame count is halved: a 33 ms
    // frame and a 200 ms round trip give 6, halved to 3.
    return (least / static_cast<int32_t>(1000 / CTaskSkill::kFps)) >> 1;
}
