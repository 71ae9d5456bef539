// The attacks of the e6b1 boss: breaths, skill and magic attacks, the close attack, the sigil and
// the rain of bombs. Each lists its targets in an action record when it starts.
#include <cmath>

#include "app/Angle.h"
#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "area/StageGimmicks.h"
#include "game/boss/Boss12.h"
#include "game/boss/BossActions.h"
#include "game/boss/BossTask.h"
#include "game/flow/ClientManager.h"
#include "game/flow/MotherTask.h"
#include "game/players/Player.h"
#include "game/skills/ActionTargets.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillTask.h"
#include "game/skills/ActionTimeline.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "model/BossEffect.h"
#include "model/BossModeState.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"
#include "model/AnimationStream.h"

namespace {

// Attack numbers given to the boss-action queue and the attack calls. BreathStep picks 79 for the
// upward breath action and 80 for the downward one.
constexpr int32_t kUpwardBreath = 79;
constexpr int32_t kDownwardBreath = 80;
constexpr int32_t kCloseAttack = 81;
constexpr int32_t kBomb = 82;
constexpr int32_t kGreatBomb = 83;
constexpr uint32_t kTurnRate = 256;
constexpr float kAttackReach = 400.0f;
constexpr int16_t kHoldValue = 0x7FFF;
constexpr int16_t kEventHold = 5;
constexpr int16_t kEventSpecialSkill = 13;
// MagicStep looks up the wait length of kMagicAttacks[i] at kMagicLengths[i], so these two arrays
// must keep the same order and size.
constexpr int32_t kSkillAttacks[3] = { 169, 162, 160 };
constexpr int32_t kMagicAttacks[3] = { 196, 200, 204 };
constexpr int16_t kMagicLengths[3] = { 90, 120, 150 };

// Returns the mother task's frame counter, or 0 when there is no mother task. MagicStep uses it in
// place of the random generator to pick its spell.
int32_t FlowFrame()
{
    return g_pTaskMother != nullptr ? g_pTaskMother->frameCounter : 0;
}

// Looks up the first target in the unit's current action record by the record's target type. It is
// null when the record lists no targets, so callers must accept a null target.
CUnit* FirstListedTarget(const CUnit& user)
{
    const ActionRecord record = GetUnitActionRecord(user);
    if (record.targetCount == 0) {
        return nullptr;
    }
    return FindUnitByTargetType(record.targetIds[0], record.targetType);
}

// True when any active client slot holds a live player unit in state 0. RainBombStep queues bombs
// only in that case.
bool AnyStandingPlayer()
{
    const CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        if (player != nullptr && IsLiveUnit(player->unit) && player->unit->state == 0) {
            return true;
        }
    }
    return false;
}

// The mode state's strike point: over the target, 200 above the ground, turned to the boss's
// heading to it and 1000 out along that heading.
void PlaceModeStateAtTarget(CBoss12& boss)
{
    const float at[4] = { boss.targetPosition[0], boss.targetPosition[1], 200.0f, 1.0f };
    const float angles[3] = { 0.0f, 0.0f, boss.headingToTarget };
    const float offset[3] = { 1000.0f, 0.0f, 0.0f };
    boss.PlaceModeState(at, angles, offset);
}

// The skill named in the boss's action record, which is queued for the party.
void QueueSkillRecord(CBoss12& boss, int32_t skillId)
{
    // The targets already in the boss's action record are kept. Only the skill id changes, cut to
    // 16 bits, before the record is stored back and queued.
    ActionRecord record = GetUnitActionRecord(boss);
    record.skillId = static_cast<uint16_t>(skillId);
    SetUnitActionRecord(boss, record);
    CTaskBoss::QueueAction(boss, record);
}

} // namespace

void CBoss12::BreathStep()
{
    // Both breath actions share this function, and the current action sets the timing. The upward
    // breath hits at counter 160 and moves on after 168; the downward breath hits at 80 and moves
    // on after 96.
    const bool upward = currentAction == kBoss12ActBreathU;
    const int32_t attack = upward ? kUpwardBreath : kDownwardBreath;
    switch (actionStep) {
    case 0: {
        target = SelectTarget(kPolicyNearest, kBossNoDistanceLimit);
        if (TargetLost()) {
            return;
        }
        TrackTarget();
        // A zero result means nothing was queued. The script then moves on before the stage flag
        // is toggled or any player is held.
        if (QueueBossActionAround(this, targetPosition, attack) == 0) {
            NextScriptStep();
            return;
        }
        // This toggle is paired with the one in the last step, so a breath that starts leaves the
        // stage flag as it found it.
        ToggleStageFlag();
        effectHandle = -1;
        HoldPlayers();
        PlaceModeStateAtTarget(*this);
        actionStep = 1;
        return;
    }
    case 1:
        if (stepCounter == (upward ? 160 : 80)) {
            ApplyBossAttackAt(this, targetPosition, attack);
        }
        if (stepCounter > (upward ? 168 : 96) || (target == nullptr && stepCounter > 200)) {
            actionStep = 2;
        }
        return;
    // Steps 2 and 3 are fixed pauses to counters 40 and 15. The last pause restores the flag, then
    // EndHeldAttack unhides the boss, releases the players and sets the strike mode.
    case 2:
        if (stepCounter == 40) {
            actionStep = 3;
        }
        return;
    default:
        if (stepCounter == 15) {
            ToggleStageFlag();
            EndHeldAttack();
            NextScriptStep();
        }
        return;
    }
}

void CBoss12::SkillStep()
{
    // The boss turns toward its target at kTurnRate on every frame of the skill attack, whatever
    // the step.
    TurnToward(&rotation[2], headingToTarget, kTurnRate);
    switch (actionStep) {
    case 0: {
        // The target policy is a random value from 0 to 3, taken from the low two bits of
        // MtRandom.
        target = SelectTarget(static_cast<int32_t>(MtRandom() & 3), kBossNoDistanceLimit);
        if (TargetLost()) {
            return;
        }
        TrackTarget();
        const int32_t r = static_cast<int32_t>(MtRandom());
        // r may be negative, which puts r % 3 between -2 and 0, so std::abs keeps the index
        // between 0 and 2. For example, r = -7 gives -1, index 1, skill 162.
        skillId = kSkillAttacks[std::abs(r % 3)];
        const SkillRecord* skill = GetSkillRecord(skillId);
        // A missing skill record or a failed preparation skips the attack before the flag is
        // toggled or any player is held.
        if (skill == nullptr || PrepareActionOnTarget(this, target, *skill) == 0) {
            NextScriptStep();
            return;
        }
        QueueSkillRecord(*this, skillId);
        ToggleStageFlag();
        effectHandle = -1;
        PlaceModeStateAtTarget(*this);
        HoldPlayers();
        actionStep = 1;
        return;
    }
    case 1:
        if (stepCounter > 44) {
            actionStep = 2;
        }
        return;
    case 2:
        if (stepCounter == 15) {
            Unhide();
            // The skill's target is read back from the record queued in step 0, and it is null if
            // that record lists no targets.
            StartSkillForced(this, FirstListedTarget(*this), skillId, false);
            actionStep = 3;
        }
        return;
    case 3:
        if (stepCounter == 50) {
            actionStep = 4;
        }
        return;
    default:
        if (stepCounter == 15) {
            EndHeldAttack();
            ToggleStageFlag();
            NextScriptStep();
        }
        return;
    }
}

void CBoss12::MagicStep()
{
    TurnToward(&rotation[2], headingToTarget, kTurnRate);
    switch (actionStep) {
    case 0: {
        target = SelectTarget(static_cast<int32_t>(MtRandom() & 3), kBossNoDistanceLimit);
        if (TargetLost()) {
            return;
        }
        TrackTarget();
        // The spell follows the mother task's frame count. Frame 1001 gives 1001 % 3 = 2, so skill
        // 204 is used, and step 2 then waits until counter 150.
        skillId = kMagicAttacks[std::abs(FlowFrame() % 3)];
        const SkillRecord* skill = GetSkillRecord(skillId);
        if (skill == nullptr || PrepareActionOnTarget(this, target, *skill) == 0) {
            NextScriptStep();
            return;
        }
        QueueSkillRecord(*this, skillId);
        ToggleStageFlag();
        effectHandle = -1;
        PlaceModeStateAtTarget(*this);
        HoldPlayers();
        actionStep = 1;
        return;
    }
    case 1:
        if (stepCounter == 45) {
            // The skill starts at counter 45 against the first target of the queued record.
            StartSkillWithRecord(this, FirstListedTarget(*this), skillId, true);
            actionStep = 2;
        }
        return;
    case 2: {
        // If skillId matches no magic id, the first length (90) is used.
        int16_t length = kMagicLengths[0];
        for (int i = 0; i < 3; ++i) {
            if (kMagicAttacks[i] == skillId) {
                length = kMagicLengths[i];
            }
        }
        if (stepCounter == length) {
            actionStep = 3;
        }
        return;
    }
    default:
        if (stepCounter == 15) {
            ToggleStageFlag();
            EndHeldAttack();
            NextScriptStep();
        }
        return;
    }
}

void CBoss12::AttackStep()
{
    switch (actionStep) {
    case 0:
        // Only targets within kAttackReach (400) are chosen for the close attack.
        target = SelectTarget(kPolicyNearest, kAttackReach);
        if (TargetLost()) {
            return;
        }
        TrackTarget();
        if (QueueBossActionOnTarget(this, target, kCloseAttack) == 0) {
            NextScriptStep();
            return;
        }
        // The hold event goes out at the start and again on every frame of step 1 while the target
        // lives. This keeps the target held through the hit at counter 30 until the step ends at
        // counter 60.
        target->ApplyEvent(this, kEventHold, kHoldValue, 0, 0);
        actionStep = 1;
        return;
    case 1:
        if (IsLiveUnit(target)) {
            target->ApplyEvent(this, kEventHold, kHoldValue, 0, 0);
        }
        if (stepCounter == 30) {
            ApplyBossAttack(this, target, kCloseAttack);
        }
        if (stepCounter == 60) {
            actionStep = 2;
        }
        return;
    case 2:
        if (stepCounter == 40) {
            actionStep = 3;
        }
        return;
    default:
        if (stepCounter == 15) {
            NextScriptStep();
        }
        return;
    }
}

void CBoss12::SigilStep()
{
    switch (actionStep) {
    case 0: {
        target = SelectTarget(kPolicyNearest, kBossNoDistanceLimit);
        if (TargetLost()) {
            return;
        }
        TrackTarget();
        // The sigil builds its own action record: one target, whose type comes from the target's
        // kind, and one random state from MtRandom. The record is stored on the boss and queued.
        const int32_t id = ActionTargetId(*target);
        ActionRecord record;
        BuildTargetActionRecord(record, *this, static_cast<uint8_t>(KindToTargetType(target->Kind())), 1, &id,
                                MtRandom());
        SetUnitActionRecord(*this, record);
        CTaskBoss::QueueAction(*this, record);
        HoldPlayers();
        actionStep = 1;
        return;
    }
    case 1:
        if (stepCounter == 20) {
            actionStep = 2;
        }
        return;
    // This last step runs once. It releases the players, unhides the boss and sends the
    // special-skill event to the target if the target is still live and in state 0, then resumes
    // the script.
    default:
        ReleasePlayers();
        Unhide();
        if (IsLiveUnit(target) && target->state == 0) {
            target->ApplyEvent(this, kEventSpecialSkill, 0, 0, 0);
        }
        NextScriptStep();
        return;
    }
}

void CBoss12::RainBombStep()
{
    switch (actionStep) {
    case 0:
        // When no player is standing, or the queue fails, the script moves on and no bomb falls.
        if (AnyStandingPlayer() && QueueBossActionAround(this, position, kBomb) != 0) {
            actionStep = 1;
        } else {
            NextScriptStep();
        }
        return;
    case 1:
        // Three bombs fall around the boss's own position at counters 60, 65 and 70. Step 2 then
        // drops great bombs at counters 1 and 10, and the last step waits until counter 50.
        if (stepCounter == 60 || stepCounter == 65 || stepCounter == 70) {
            ApplyBossAttackAt(this, position, kBomb);
        }
        if (stepCounter == 80) {
            actionStep = 2;
        }
        return;
    case 2:
        if (stepCounter == 1 || stepCounter == 10) {
            ApplyBossAttackAt(this, position, kGreatBomb);
        }
        if (stepCounter == 10) {
            actionStep = 3;
        }
        return;
    default:
        if (stepCounter == 50) {
            NextScriptStep();
        }
        return;
    }
}
