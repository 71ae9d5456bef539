// The per-action step functions of the e6b1 boss, one call a frame. Each keeps a step number and a
// frame counter; both start at 0 with the action and the counter starts again at each new step.
// "At counter k" reads the counter before this frame's increment.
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

// kRunSpeed is the speed that Accelerate works toward in steps of kRunStep. A chase ends once the
// target is within kCloseRange.
constexpr int32_t kWave = 13;
constexpr uint32_t kTurnRate = 256;
constexpr float kRunSpeed = 10.0f;
constexpr float kRunStep = 2.0f;
constexpr float kCloseRange = 300.0f;
constexpr int32_t kModeStateStrike = 6;
constexpr int32_t kRemnantExpType = 1; // the boss comes alone, like the large enemies

} // namespace

void CBoss12::ActionStep()
{
    // The action, step and counter are saved before the step function runs, so that changes the
    // function makes can be detected afterwards.
    const int16_t action = currentAction;
    const int16_t step = actionStep;
    const int16_t counter = stepCounter;
    switch (action) {
    case kBossActNeutral: NeutralStep(); break;
    case kBoss12ActWave: WaveStep(); break;
    case kBossActMov0: TurnToPointStep(); break;
    case kBossActSeal: SealStep(); break;
    case kBossActDead: DeadStep(); break;
    case kBossActEscape: EscapeStep(); break;
    case kBossActChase: ChaseStep(); break;
    case kBoss12ActBreathU:
    case kBoss12ActBreathD: BreathStep(); break;
    case kBoss12ActSkill: SkillStep(); break;
    case kBoss12ActMagic: MagicStep(); break;
    case kBoss12ActAttack0: AttackStep(); break;
    case kBoss12ActSigilAtk: SigilStep(); break;
    case kBoss12ActRainBomb: RainBombStep(); break;
    // An unknown action falls back to neutral, interruptible and with its motion played, and this
    // frame is not counted.
    default: SetAction(kBossActNeutral, kBossLockInterruptible, 1); return;
    }
    // A new action or step starts its count at 0; otherwise the frame is counted.
    if (currentAction == action && actionStep == step && stepCounter == counter) {
        // A step function that changed the counter itself, as TurnToPointStep does, is not counted
        // again. If the action changed, the counter is left as the step function set it.
        ++stepCounter;
    } else if (currentAction == action && actionStep != step) {
        stepCounter = 0;
    }
}

// A target is kept only while it is live and in state 0. Otherwise the script waits until its
// command is replaced, and the caller must return at once.
bool CBoss12::TargetLost()
{
    if (IsLiveUnit(target) && target->state == 0) {
        return false;
    }
    RunCommand(kCmdWait, kWaitUntilReplaced);
    return true;
}

void CBoss12::ToggleStageFlag()
{
    if (g_pAreaCtrl == nullptr) {
        return;
    }
    // Only a CStageGimmickMulti stage has the flag. On any other stage, or with no area
    // controller, this does nothing.
    if (auto* stage = dynamic_cast<CStageGimmickMulti*>(g_pAreaCtrl->GetStageObject())) {
        stage->ToggleBossFlag();
    }
}

// PlaceModeState sets mode 5 when a held attack starts. This sets strike mode 6 when the attack
// ends, after unhiding the boss and releasing the players.
void CBoss12::EndHeldAttack()
{
    Unhide();
    ReleasePlayers();
    if (modeState) {
        modeState->SetMode(kModeStateStrike);
    }
}

void CBoss12::NeutralStep()
{
    TurnToward(&rotation[2], headingToTarget, kTurnRate);
    // In neutral the boss stands still, with speed 0 and its drift reset to (0, 0, 0, 1).
    speed = 0.0f;
    drift[0] = drift[1] = drift[2] = 0.0f;
    drift[3] = 1.0f;
    // Once StepWait reports the wait over, waitFrames is cleared. The script advances only if a
    // live target is found; otherwise the neutral step tries again next frame.
    if (!StepWait()) {
        return;
    }
    waitFrames = 0;
    CUnit* chosen = SelectTarget(kPolicyNearest, kBossNoDistanceLimit);
    if (IsLiveUnit(chosen)) {
        target = chosen;
        TrackTarget();
        NextScriptStep();
    }
}

void CBoss12::WaveStep()
{
    CModelInstance* wave = effects[0].get();
    if (actionStep == 0) {
        // When nothing is queued, the script moves on and the wave animation never starts.
        if (QueueBossActionAround(this, position, kWave) == 0) {
            NextScriptStep();
            return;
        }
        if (wave != nullptr && effectModelFile != nullptr) {
            wave->SetAnimationByName(effectModelFile, "ANM_xx11wave");
            wave->SetPlayStep(512); // two frames a step
        }
        actionStep = 1;
        return;
    }
    // Without a boss motion the counter stands in for its frame, and the motion ends after frame 59.
    const bool hasMotion = modelInstance != nullptr && modelInstance->IsBound();
    const int32_t frame = hasMotion ? modelInstance->Frame() : stepCounter;
    const bool motionDone = hasMotion ? motionEnded != 0 : stepCounter > 59;
    // The wave hits once, on frame 59. From frame 44 the wave effect is advanced and placed at the
    // boss's position and rotation on every frame.
    if (frame == 59) {
        ApplyBossAttackAt(this, position, kWave);
    }
    bool waveDone = true;
    if (frame >= 44 && wave != nullptr && wave->IsBound()) {
        waveDone = wave->Advance(wave->PlayStep()) != 0;
        if (CSceneNode* node = wave->FindNode("OBJ_xx11wave")) {
            node->SetTransformZYX(plat::Vec3 { position[0], position[1], position[2] },
                                  plat::Vec3 { rotation[0], rotation[1], rotation[2] });
        }
    }
    // The script moves on only when both the boss motion and the wave have finished. An unbound
    // wave counts as finished.
    if (motionDone && waveDone) {
        NextScriptStep();
    }
}

void CBoss12::TurnToPointStep()
{
    // Step 0 only sets up; in the same frame the code falls through into step 1.
    if (actionStep == 0) {
        actionStep = 1;
        stepCounter = 0;
    }
    if (actionStep == 1) {
        ++stepCounter; // this action counts two a frame
        if (stepCounter > 120) {
            actionStep = 2;
            return;
        }
        float aim[4];
        GetOffsetFromNearestPlayer(aim, moveTarget);
        // The aim point is the move target taken as an offset from the nearest player. The heading
        // snaps to it at once rather than turning.
        heading = HeadingTo(playerOffset, aim);
        rotation[2] = heading;
        if (Distance2D(playerOffset, aim) < 100.0f) {
            actionStep = 2;
        }
        return;
    }
    Unhide();
    NextScriptStep();
}

void CBoss12::SealStep()
{
    if (actionStep == 0) {
        // The first seal brings in the second form: record 51 stats, no armour, 9999 HP, the
        // stagger gauge cleared, state 1 and a revival countdown of 30. A seal in the second form
        // instead clears alive and the mode state.
        if (firstForm) {
            if (const BossRecord* record = GetBossRecord(kSecondFormRecord)) {
                SetBossRecord(*record, statBlock);
            }
            ClearArmour();
            hp = kSecondFormHp;
            maxHp = kSecondFormHp;
            const CTaskSkill* skill = GetSkillTask();
            if (skill != nullptr && skill->IsPartySkillRunning()) {
                SetTimelineAbort(1);
            }
            firstForm = 0;
            statBlock.staggerGauge = 0;
            statBlock.staggerCooldown = 0;
            speed = 0.0f;
            state = 1;
            revivalCountdown = kRevivalFrames;
        } else {
            alive = 0;
            modeStateActive = 0;
        }
        actionStep = 1;
        return;
    }
    // At counter 60, in either form, script 2 takes over with a wait of 120.
    if (stepCounter == kSealFrames) {
        SelectScript(kSecondFormScript);
        RunCommand(kCmdWait, 120);
    }
}

void CBoss12::DeadStep()
{
    if (actionStep == 0) {
        // The boss is unregistered before its death effect appears. Experience uses the
        // second-form record's level, or 1 if that record is missing.
        UnregisterUnit(this);
        deathEffect = SpawnDeathEffect();
        const BossRecord* second = GetBossRecord(kSecondFormRecord);
        AwardExp(second != nullptr ? second->level : 1, kRemnantExpType);
        actionStep = 1;
        return;
    }
    const CBossEffectTable* table = GetBossEffectTable();
    // The boss finishes once its death effect has gone, or at once if it has no effect or there is
    // no effect table.
    if (deathEffect == nullptr || table == nullptr || !table->IsAlive(deathEffect)) {
        SetFinished();
    }
}

void CBoss12::EscapeStep()
{
    speed = kRunSpeed;
    // Every 32 counted frames, from counter 0 on, the escape heading is set a quarter turn off the
    // heading to the target. The side is the one away from the arena heading when the two headings
    // are within a quarter turn, and the other side otherwise.
    if (stepCounter % 32 == 0) {
        float x = headingToTarget;
        x += std::fabs(x - headingToArena) < kAnglePi / 2 ? -kAnglePi / 2 : kAnglePi / 2;
        if (x < -kAnglePi) {
            x += kAngleTwoPi;
        }
        if (!IsInsideArena(playerOffset)) {
            x = headingToArena;
        }
        TurnToward(&heading, x, kTurnRate);
    }
    // A stun or a status mark keeps the boss's speed at 0, but it still turns.
    const bool held = stunned || status.mark != 0;
    if (actionStep == 0) {
        target = SelectTarget(kPolicyNearest, kBossNoDistanceLimit);
        if (TargetLost()) {
            return;
        }
        TrackTarget();
        if (held) {
            speed = 0.0f;
        }
        actionStep = 1;
    } else if (stepCounter == 300) {
        NextScriptStep();
        return;
    } else {
        Accelerate(kRunSpeed, kRunStep);
        if (held) {
            speed = 0.0f;
        }
        // Passing the heading as both desired and current makes the deviation zero, so only the
        // wall probes change the heading.
        heading = AvoidWalls(heading, heading);
    }
    rotation[2] = heading;
}

void CBoss12::ChaseStep()
{
    const bool held = stunned || status.mark != 0;
    if (actionStep == 0) {
        // The target policy is a random value from 0 to 5.
        target = SelectTarget(static_cast<int32_t>(MtRandom() % 6), kBossNoDistanceLimit);
        if (TargetLost()) {
            return;
        }
        TrackTarget();
        // A near target is faced by turning from the current facing. A far target is approached
        // along a heading steered around walls.
        if (distanceToTarget < kCloseRange) {
            heading = rotation[2];
            TurnToward(&heading, headingToTarget, kTurnRate);
        } else {
            heading = AvoidWalls(headingToTarget, heading);
        }
        if (held) {
            speed = 0.0f;
        }
        actionStep = 1;
    } else if (distanceToTarget < kCloseRange || stepCounter > 300) {
        Unhide();
        NextScriptStep();
        return;
    } else {
        Accelerate(kRunSpeed, kRunStep);
        if (held) {
            speed = 0.0f;
        }
        if (IsLiveUnit(target)) {
            TrackTarget();
            heading = AvoidWalls(headingToTarget, heading);
        }
        // If the boss leaves the arena, the chase stops with a move-to-arena command instead of
        // resuming the script.
        if (!IsInsideArena(playerOffset)) {
            Unhide();
            RunCommand(kCmdMoveToArena, 500);
            return;
        }
    }
    rotation[2] = heading;
}
