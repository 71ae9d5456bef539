/*
 * Runs one frame of an enemy. Update counts down the wake timer and deals with gone, distant and
 * taken enemies before any AI runs; otherwise it runs Think, UpdateReactions, Act, MoveStep,
 * UpdateMotion and AfterUpdate in that order. UpdateFrameStats refreshes derived stats and the
 * crowding flag first. UpdateReactions turns ailments, events, freezes and holds into AI state
 * changes, and it carries the dying, dead and gone sequence. QueueActionRecord sends the enemy's
 * action to the task entry whenever its motion changes, and ReportMoveTime reports how long the
 * enemy has been moving. Update returns true on the exits for a gone, retired, taken or distant
 * downed enemy, and false otherwise.
 */
#include "app/Random.h"
#include "game/MessageSender.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyCrowd.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/EntryTask.h"
#include "game/skills/ActionTargets.h"
#include "game/skills/SkillFreeze.h"
#include "game/units/UnitRegistry.h"
#include "platform/Time.h"

namespace {

constexpr uint16_t kFamilyEnemyControl = 0x7017;
constexpr int16_t kCodeEnemyWakes = 552;
constexpr float kCrowdMargin = 50.0f;
constexpr float kCrowdNear = 5000.0f;
constexpr int32_t kCrowdLimitNear = 5;
constexpr int32_t kCrowdLimitFar = 8;
// A hold longer than 150 frames forces a living enemy into dying.
constexpr int16_t kHoldLimit = 150;
// Dying ends once framesInState passes 90. Dead becomes gone once it passes 30, and the same 30 is
// the fade length.
constexpr int16_t kDyingFrames = 90;
constexpr int16_t kDeadFrames = 30;
constexpr int16_t kFadeOutMode = 2;
constexpr uint32_t kMoveReportMs = 200;
constexpr int16_t kEventRevive = 20;
constexpr int32_t kStaggerLevel = 30;

// Fields 1 to 13 hold the boss battles: no box is left there.
bool InBossField()
{
    const int32_t field = GetAreaModeCtrl().field;
    return field >= 1 && field <= 13;
}

} // namespace

bool CEnemy::Update()
{
    // Each nonzero countdown loses one per frame. With 3, the first two frames set status.mark and
    // the third sets the state to normal and broadcasts the wake. The mark lasts until after Act,
    // so it zeroes speed in UpdateReactions on those frames.
    if (wakeCountdown != 0) {
        if (--wakeCountdown == 0) {
            state = kStateNormal;
            if (g_pGameMessageSender != nullptr) {
                g_pGameMessageSender->BroadcastCodeByte(kFamilyEnemyControl, kCodeEnemyWakes,
                                                        static_cast<int8_t>(idByte));
            }
        } else {
            status.mark = 1;
        }
    }
    // A gone enemy leaves a box outside the boss fields and skips all AI.
    if (state == kStateGone) {
        if (!InBossField()) {
            DropBox();
        }
        ReportMoveTime();
        return true;
    }
    // A distant enemy that is neither retired nor down is reset to a standing idle enemy with no
    // target. The frame still returns false like a normal frame.
    if (IsDistant()) {
        ClearEnemyStatus(statBlock);
        if (RetiredFlag() != 0) {
            ReportMoveTime();
            return true;
        }
        if (state == kStateDown || state == kStateGone) {
            return true;
        }
        DropTarget();
        SetAiState(kAiIdle);
        speed = 0.0f;
        currentMotion = kMotionStand;
        // previousMotion is set to 0 rather than to currentMotion, so the next frame's change test
        // compares against 0.
        previousMotion = 0;
        ReportMoveTime();
        return false;
    }
    UpdateFrameStats();
    UpdateTargetGeometry();
    if ((enemyFlags & kTaken) != 0) {
        RecordDefeat();
        ClearEnemyStatus(statBlock);
        Retire(1);
        ReportMoveTime();
        return true;
    }
    // The order matters here. Reactions can override what Think chose, and Act then runs the
    // resulting state. m_motionChanged is taken before UpdateMotion because UpdateMotion copies
    // currentMotion into previousMotion, and ReportMoveTime reads the flag.
    Think();
    UpdateReactions();
    Act();
    status.mark = 0;
    MoveStep();
    m_motionChanged = currentMotion != previousMotion;
    if (m_motionChanged) {
        QueueActionRecord();
    }
    ReportMoveTime();
    UpdateMotion();
    AfterUpdate();
    return false;
}

// Outside attack, the stored record is sent, or an empty one if none exists yet. An attack with no
// collectable target drops back to idle and sends nothing.
void CEnemy::QueueActionRecord()
{
    if (aiState != kAiAttack) {
        if (g_pTaskEntry != nullptr) {
            g_pTaskEntry->AddEnemyAction(idByte, actionRecord != nullptr ? *actionRecord : UnitActionRecord {});
        }
        return;
    }
    int32_t types[kActionTargetMax] = {};
    int32_t ids[kActionTargetMax] = {};
    int32_t count = 0;
    // Targets are gathered only for a normal, unheld enemy with a chosen record. Otherwise count
    // stays 0 and the attack is abandoned.
    if (state == kStateNormal && !IsHeld() && chosenRecord != nullptr) {
        count = CollectActionTargets(this, attackTarget, *chosenRecord, types, ids);
    }
    if (count == 0) {
        SetAiState(kAiIdle);
        return;
    }
    if (g_pTaskEntry == nullptr) {
        return;
    }
    ActionRecord record;
    BuildTargetActionRecord(record, *this, static_cast<uint8_t>(types[0]), count, ids, MtRandom());
    record.skillId = static_cast<uint16_t>(chosenSkill);
    if (actionRecord == nullptr) {
        actionRecord = std::make_unique<UnitActionRecord>();
    }
    WriteActionRecord(*actionRecord, record);
    g_pTaskEntry->AddEnemyAttackAction(idByte, *actionRecord);
}

void CEnemy::UpdateFrameStats()
{
    RecomputeStats(0);
    // For example, hp 30 of maxHp 120 gives 0.25. A maxHp of 0 or less yields 0 instead of
    // dividing.
    hpRatio = maxHp > 0 ? static_cast<float>(hp) / static_cast<float>(maxHp) : 0.0f;
    walkSpeed = Ai().walkSpeed * status.speedFactor * speedFactor;
    if (attackCooldown > 0) {
        --attackCooldown;
    }
    // Stagger frames do not run down while staggering, so the window starts counting only after
    // the stagger ends.
    if (staggerFrames > 0 && aiState != kAiStagger) {
        --staggerFrames;
    }
    if (IsLiveUnit(referencePlayer)) {
        const float reach = referenceDistance + kCrowdMargin;
        // A referenceDistance of 4000 gives a reach of 4050, which is at most 5000, so the limit
        // is 5. A distance of 6000 gives 6050 and a limit of 8. Without a live reference player,
        // kCrowded keeps its last value.
        const int32_t limit = reach <= kCrowdNear ? kCrowdLimitNear : kCrowdLimitFar;
        enemyFlags = MoreEnemiesNear(*referencePlayer, reach, limit) ? static_cast<uint16_t>(enemyFlags | kCrowded)
                                                                      : static_cast<uint16_t>(enemyFlags & ~kCrowded);
    }
}

void CEnemy::UpdateReactions()
{
    if (HasTarget() && aiState != kAiAttack && distanceToTarget > Ai().sightRange) {
        DropTarget();
        speed = 0.0f;
        SetAiState(kAiIdle);
    }
    // A crowded enemy counts as having no territory, so any distance from home sends idle through
    // chase states back home. This relies on those states lying between kAiIdle and kAiChase.
    const float territory = (enemyFlags & kCrowded) != 0 ? 0.0f : Ai().territoryRadius;
    if (territory < distanceFromHome && aiState >= kAiIdle && aiState <= kAiChase) {
        DropTarget();
        SetAiState(kAiReturn);
    }
    // kUnderAilmentBC tracks the ailment's edges. On entry it is only set. On leaving it is
    // cleared, a target is re-acquired by mode, and the enemy idles.
    if (AilmentBOrC() && (enemyFlags & kUnderAilmentBC) == 0) {
        enemyFlags |= kUnderAilmentBC;
    } else if ((enemyFlags & kUnderAilmentBC) != 0 && !AilmentBOrC()) {
        enemyFlags &= static_cast<uint16_t>(~kUnderAilmentBC);
        AcquireTargetByMode();
        SetAiState(kAiIdle);
    }
    if ((enemyFlags & kUnderAilmentBC) != 0) {
        AcquireTargetByMode();
        // A target that is the enemy itself counts the cooldown down a second time this frame.
        // Keeping distance or chasing then turns into an attack at zero.
        if (target == this) {
            if (attackCooldown > 0) {
                --attackCooldown;
            }
            if ((aiState == kAiKeepDistance || aiState == kAiChase) && attackCooldown == 0) {
                SetAiState(kAiAttack);
            }
        }
    }
    if (status.mark != 0 || AilmentAOrD()) {
        speed = 0.0f;
    }
    if (AilmentAOrD() && aiState < kAiAttack) {
        DropTarget();
        SetAiState(kAiIdle);
    }
    // One pending event is handled per frame, then cleared, with kTookEvent recorded. For damage,
    // an enemy above level 30 staggers only once staggerFrames is 0. For example, level 40 with 5
    // frames left does not stagger.
    if ((flags & kFlagEventPending) != 0) {
        const int16_t v = lastEvent.values[0];
        switch (lastEvent.kind) {
        case kEventDamage:
            if (hp < 1) {
                SetAiState(kAiDying);
            } else if ((Record().level <= kStaggerLevel || staggerFrames == 0) && v > 0 && aiState != kAiAttack &&
                       aiState != kAiStagger) {
                SetAiState(kAiStagger);
            }
            break;
        case kEventSkillDamage:
            if (hp < 1) {
                SetAiState(kAiDying);
            }
            break;
        case kEventRevive:
            // Only a downed enemy whose defeat was not yet counted can revive, so an enemy that
            // already gave experience never returns.
            if ((bookkeeping & kDefeatCounted) == 0 && state == kStateDown) {
                noticeBits &= static_cast<uint8_t>(~kNoticeEnemyControl);
                lastAttacker = nullptr;
                SetHold(false);
                state = kStateNormal;
                SetAiState(kAiIdle);
            }
            break;
        default:
            break;
        }
        flags &= static_cast<uint8_t>(~kFlagEventPending);
        bookkeeping |= kTookEvent;
    }
    if (IsPartySkillFreezeOn() && aiState != kAiStagger && aiState != kAiDying && aiState != kAiDead) {
        speed = 0.0f;
        SetAiState(kAiIdle);
    }
    // This catches any enemy at 0 hp whose state is still below dying.
    if (hp < 1 && aiState < kAiDying) {
        SetAiState(kAiDying);
    }
    if (IsHeld()) {
        ++holdFrames;
        if (aiState < kAiDying && holdFrames > kHoldLimit) {
            SetAiState(kAiDying);
            SetHold(false);
        }
    }
    if (aiState == kAiDying) {
        // On the first dying frame the enemy goes down, its status is cleared and its hold is
        // reset.
        if (framesInState == 0) {
            state = kStateDown;
            ClearEnemyStatus(statBlock);
            ResetHold();
        }
        // The defeat bit guards experience, fade and defeat recording, so they happen once even if
        // this branch runs on later frames.
        if (framesInState > kDyingFrames) {
            SetAiState(kAiDead);
            if (g_pTaskEntry != nullptr) {
                g_pTaskEntry->AddUnitIdOnce(idByte);
            }
            ClearEnemyStatus(statBlock);
            Retire(1);
            if ((bookkeeping & kDefeatCounted) == 0) {
                bookkeeping |= kDefeatCounted;
                AwardExp(Record().level, static_cast<int32_t>(Record().groupSize));
                fadeMode = kFadeOutMode;
                fadeFrames = kDeadFrames;
                RecordDefeat();
            }
        }
    } else if (aiState == kAiDead && framesInState > kDeadFrames) {
        state = kStateGone;
    }
}

void CEnemy::ReportMoveTime()
{
    // The enemy counts as moving above 0.01 speed or in walking mode, but never while distant.
    const bool moving = (speed > 0.01f || (enemyFlags & kMotionModeMask) == kMotionWalking) && !IsDistant();
    const uint32_t now = plat::timeGetTime();
    auto elapsed = [&]() {
        uint32_t dt = now - moveTimerStart;
        if (now < moveTimerStart) {
            // For example, a start of 0xFFFFFF00 and now of 0x100 gives 0x200 by unsigned
            // subtraction, reported as 511.
            --dt; // the wrap is counted one short
        }
        return dt;
    };
    // The timer starts on the first moving frame. While moving, the elapsed time is reported and
    // restarted after more than 200 ms or on a motion change. On stopping, the remaining time is
    // reported once. The value is cast to 16 bits.
    if (moving && moveTimerRunning == 0) {
        moveTimerRunning = 1;
        moveTimerStart = now;
    } else if (moving) {
        const uint32_t dt = elapsed();
        if (dt > kMoveReportMs || m_motionChanged) {
            moveTimerStart = now;
            if (g_pTaskEntry != nullptr) {
                g_pTaskEntry->AddUnitValue(idByte, static_cast<uint16_t>(dt));
            }
        }
    } else if (moveTimerRunning != 0) {
        moveTimerRunning = 0;
        if (g_pTaskEntry != nullptr) {
            g_pTaskEntry->AddUnitValue(idByte, static_cast<uint16_t>(elapsed()));
        }
    }
}
