/*
 * Runs the shared per-frame AI state machine of CEnemy. ThinkShared bumps framesInState, reads
 * target distance, cooldown, mark and stagger fields, and asks SetAiState for a new state.
 * SetAiState filters each request: an attack or keep-distance request can turn into idle, chase or
 * attack depending on ChooseAttack and range. It restarts framesInState only when the state really
 * changes. Several transitions depend on MtRandom draws, so wander, brake and some attacks are
 * probabilistic.
 */
#include "app/Random.h"
#include "game/enemies/Enemy.h"
#include "game/units/UnitRegistry.h"

namespace {

// Timeout in frames. Keep distance forces an attack after it, attack and stagger fall back to
// idle, and chase and return start their random brake checks.
constexpr int16_t kStateTimeLimit = 240;
// Frames keep distance must last before it may decide to attack.
constexpr int16_t kAttackDecisionFrames = 16;

} // namespace

void CEnemy::SetAiState(int16_t requested)
{
    // An attack request outside kStateNormal is dropped outright, leaving previousAiState and
    // framesInState untouched.
    if (state != kStateNormal && requested == kAiAttack) {
        return;
    }
    previousAiState = aiState;
    int16_t next = requested;
    if (requested == kAiKeepDistance) {
        // Short-circuit means ChooseAttack runs only for variant > 0 with zero cooldown.
        next = variant > 0 && attackCooldown == 0 && ChooseAttack() ? kAiAttack : kAiKeepDistance;
    } else if (requested == kAiAttack) {
        // Without a chosen attack, an enemy farther than chaseRange chases; a nearer one idles.
        if (IsHeld()) {
            next = kAiIdle;
        } else if (ChooseAttack()) {
            next = kAiAttack;
        } else if (distanceToTarget > Ai().chaseRange) {
            next = kAiChase;
        } else {
            next = kAiIdle;
        }
    }
    // Re-requesting the current state keeps the counter running, so timeouts still fire.
    if (next != aiState) {
        framesInState = 0;
    }
    aiState = next;
}

void CEnemy::ThinkShared()
{
    const EnemyAiBlock& ai = Ai();
    // Every fourth frame (counter 1, 5, 9...), outside attack, an enemy with a keepRange
    // retargets. It falls back to AcquireTargetByMode when AcquireTarget(0) leaves the target
    // beyond keepRange.
    if (ai.keepRange != 0.0f && (framesInState & 3) == 1 && aiState != kAiAttack) {
        AcquireTarget(0);
        if (distanceToTarget > ai.keepRange) {
            AcquireTargetByMode();
        }
    }
    switch (aiState) {
    case kAiIdle:
        ++framesInState;
        if (AilmentAOrD()) {
            break;
        }
        // A marked idle enemy only leaves idle to attack, and only while staggerFrames is
        // positive.
        if (status.mark != 0) {
            if (staggerFrames > 0 && attackCooldown == 0 && HasTarget() && distanceToTarget < ai.engageRange &&
                variant != 0) {
                SetAiState(kAiAttack);
            }
        } else if (HasTarget()) {
            if (distanceToTarget > ai.engageRange) {
                if (framesInState > 30) {
                    SetAiState(kAiChase);
                }
            } else if (ai.keepRange != 0.0f && distanceToTarget < 2.0f * ai.keepRange) {
                SetAiState(kAiKeepDistance);
            } else if (attackCooldown == 0) {
                SetAiState(kAiAttack);
            }
        } else if (AcquireTargetByMode()) {
            SetAiState(kAiChase);
        } else if ((framesInState & 63) == 63 && (MtRandom() & 1) != 0) {
            SetAiState(kAiWander);
        }
        break;
    case kAiKeepDistance:
        ++framesInState;
        if (!HasTarget()) {
            SetAiState(kAiBrake);
            break;
        }
        if (distanceToTarget > ai.chaseRange && framesInState > kAttackDecisionFrames) {
            // If none of these hold, cooldown is halved (40 becomes 20) and the enemy brakes.
            if (variant == 0 || attackCooldown == 0 || hpRatio < 0.5f || (MtRandom() & 1) != 0) {
                SetAiState(kAiAttack);
            } else {
                attackCooldown = static_cast<int16_t>(attackCooldown >> 1);
                SetAiState(kAiBrake);
            }
        } else if (framesInState > kStateTimeLimit || (framesInState > 90 && blockedFrames > 90)) {
            SetAiState(kAiAttack);
            if (aiState == kAiAttack) {
                blockedFrames = 0;
            }
        } else if (attackCooldown == 0 && variant != 0 && framesInState > kAttackDecisionFrames) {
            if (status.mark == 0) {
                if (ChooseAttack()) {
                    SetAiState(kAiAttack);
                }
            } else if (staggerFrames != 0) {
                SetAiState(kAiAttack);
            }
        }
        break;
    case kAiWander:
        ++framesInState;
        // Every 256 frames, 3 in 4 brake; a target found below overrides that with chase in the
        // same frame.
        if ((framesInState & 0xFF) == 0 && (MtRandom() & 3) != 0) {
            SetAiState(kAiBrake);
        }
        if (AcquireTargetByMode()) {
            SetAiState(kAiChase);
        }
        break;
    case kAiChase:
        ++framesInState;
        if (!HasTarget() || distanceToTarget < ai.chaseRange) {
            SetAiState(kAiBrake);
        }
        if (framesInState > kStateTimeLimit && (MtRandom() & 7) == 0) {
            SetAiState(kAiBrake);
        }
        break;
    case kAiReturn:
        ++framesInState;
        // Inside homeRadius, the kCrowded flag keeps it returning. After 240 frames, every 32nd
        // frame a coin flip ends the return anyway.
        if (distanceFromHome <= ai.homeRadius && (enemyFlags & kCrowded) == 0) {
            SetAiState(kAiBrake);
        } else if (framesInState > kStateTimeLimit && (framesInState & 31) == 0 && (MtRandom() & 1) != 0) {
            SetAiState(kAiBrake);
        }
        break;
    case kAiBrake:
        ++framesInState;
        if (speed < 1.0f) {
            speed = 0.0f;
            SetAiState(kAiIdle);
        }
        break;
    case kAiAttack:
        // framesInState is 0 only on the first frame here, so a stale kActionDone is cleared once
        // on entry.
        if (framesInState == 0) {
            enemyFlags &= static_cast<uint16_t>(~kActionDone);
        }
        ++framesInState;
        // Attack slots 4 and 5 mark a live target every frame it stays within the chosen record's
        // range.
        if ((attackSlot == 4 || attackSlot == 5) && chosenRecord != nullptr && IsLiveUnit(attackTarget) &&
            distanceToTarget <= chosenRecord->range) {
            attackTarget->ApplyEvent(this, kEventMark);
        }
        if ((enemyFlags & kActionDone) != 0 || framesInState > kStateTimeLimit) {
            SetAiState(kAiIdle);
            // Cleared again after leaving, so the next attack or stagger starts without it.
            enemyFlags &= static_cast<uint16_t>(~kActionDone);
            ResetCooldown();
        }
        break;
    case kAiStagger:
        if (framesInState == 0) {
            enemyFlags &= static_cast<uint16_t>(~kActionDone);
        }
        ++framesInState;
        // Counts stagger frames; idle and keep distance read it while the enemy is marked.
        ++staggerFrames;
        if ((enemyFlags & kActionDone) != 0) {
            enemyFlags &= static_cast<uint16_t>(~kActionDone);
            // Ailment A or D idles. Without keepRange, the enemy attacks if cooldown is zero and a
            // target is found. Otherwise it keeps distance from a random target 0..2 when variant
            // is 0, HP is below half, or a 1-in-4 draw hits.
            if (AilmentAOrD()) {
                SetAiState(kAiIdle);
            } else if (ai.keepRange == 0.0f) {
                SetAiState(attackCooldown == 0 && AcquireTargetByMode() ? kAiAttack : kAiIdle);
            } else if (variant == 0 || hpRatio < 0.5f || (MtRandom() & 3) == 0) {
                AcquireTarget(static_cast<int32_t>(MtRandom() % 3));
                SetAiState(kAiKeepDistance);
            } else {
                SetAiState(kAiIdle);
            }
        } else if (framesInState > kStateTimeLimit) {
            SetAiState(kAiIdle);
        }
        break;
    default:
        // Unlisted states only count frames.
        ++framesInState;
        break;
    }
}
