// The special EG variants' own AI step: quicker recovery from ailments, the one-frame vanish and
// the transitions of their skirmishing state machine.
#include <algorithm>

#include "app/Angle.h"
#include "app/Random.h"
#include "game/enemies/EnemyFamilyClasses.h"
#include "game/flow/AreaModeCtrl.h"

namespace {

// While vanished the party counts as engaged: no negative radius can enclose anyone.
constexpr float kVanishedBattleRadius = -2.0f;
// Sub-kinds 3 and 4 vanish when they drift more than this from the point remembered when a mark
// first held them.
constexpr float kMarkedWander = 500.0f;
// Attack timeout for these variants, longer than the shared 240.
constexpr int16_t kAttackTimeLimit = 300;
constexpr int16_t kChaseDecisionFrames = 16;
// From this frame on, braking may randomly pick chase, keep distance or idle.
constexpr int16_t kBrakeDecisionFrames = 33;

// Vanish phase 0..3 packed in specialFlags; 0 means no vanish under way.
int32_t VanishPhase(const CEnemyEG& e)
{
    return (e.specialFlags & CEnemyEG::kVanishPhaseMask) >> CEnemyEG::kVanishPhaseShift;
}

void SetVanishPhase(CEnemyEG& e, int32_t phase)
{
    // The phase is masked after shifting, so an out-of-range phase cannot touch other flag bits.
    e.specialFlags = static_cast<uint16_t>((e.specialFlags & ~CEnemyEG::kVanishPhaseMask)
        | ((phase << CEnemyEG::kVanishPhaseShift) & CEnemyEG::kVanishPhaseMask));
}

// The special variants' own state requests: keep distance is never turned into an attack here,
// and an attack that finds no slot idles instead of chasing.
void Request(CEnemyEG& e, int16_t requested)
{
    // Unlike SetAiState, there is no state check and previousAiState is not recorded. An attack
    // request without a chosen attack idles.
    int16_t next = requested;
    if (requested == CEnemy::kAiAttack && !e.ChooseAttack()) {
        next = CEnemy::kAiIdle;
    }
    if (next != e.aiState) {
        e.framesInState = 0;
    }
    e.aiState = next;
}

void RunDownAilments(CEnemyEG& e)
{
    // Takes subKind frames off each running timer per frame for sub-kinds 2..4, never below zero.
    // Sub-kind 3 turns 5 into 2; sub-kind 1 takes nothing.
    const int16_t extra = e.subKind == 1 ? 0 : e.subKind;
    for (int16_t* timer :
        { &e.status.ailmentA, &e.status.ailmentB, &e.status.ailmentC, &e.status.ailmentD }) {
        if (*timer > 0) {
            *timer = static_cast<int16_t>(std::max(*timer - extra, 0));
        }
    }
}

// Phase 1 takes the enemy out of every unit search, phase 2 puts it back a frame later.
void StepVanish(CEnemyEG& e)
{
    // A vanish started by WatchMark is retired on the next frame's step and rejoins the frame
    // after. Phase 3 clears to 0 one step later, so the phase-0 checks in WatchMark wait a frame
    // after rejoining.
    switch (VanishPhase(e)) {
    case 1:
        GetAreaModeCtrl().battleRadius = kVanishedBattleRadius;
        e.Retire(0);
        SetVanishPhase(e, 2);
        break;
    case 2:
        GetAreaModeCtrl().battleRadius = CAreaModeCtrl::kBattleRadius;
        e.Rejoin();
        SetVanishPhase(e, 3);
        break;
    case 3:
        SetVanishPhase(e, 0);
        break;
    default:
        break;
    }
}

// What the mark word did since the last frame decides whether a vanish begins.
void WatchMark(CEnemyEG& e)
{
    const bool marked = e.status.mark != 0;
    // Compares this frame's mark with the bit stored at the end of the previous call.
    const bool wasMarked = (e.specialFlags & CEnemyEG::kMarkSetLastFrame) != 0;
    // The pending flag is set by OnEvent, so this detects damage delivered this frame.
    const bool hit = (e.flags & CActor::kFlagEventPending) != 0
        && (e.lastEvent.kind == kEventDamage || e.lastEvent.kind == kEventSkillDamage);
    // A damage hit while marked starts a vanish for sub-kinds 2..4 whatever the current phase.
    if (e.subKind >= 2 && hit && marked && !e.AilmentAOrD()) {
        SetVanishPhase(e, 1);
    } else if (e.subKind == 2) {
        // Sub-kind 2 vanishes on the frame its mark is lifted.
        if (!marked && wasMarked && VanishPhase(e) == 0) {
            SetVanishPhase(e, 1);
        }
    } else if (e.subKind >= 3) {
        if (marked && wasMarked) {
            // markCounter rises each marked frame only once it has been started at 1.
            if (e.markCounter != 0) {
                ++e.markCounter;
            }
            // The copy gives GetNearestImage an input separate from the array it writes.
            const float point[4]
                = { e.rememberedPoint[0], e.rememberedPoint[1], e.rememberedPoint[2], e.rememberedPoint[3] };
            e.GetNearestImage(e.rememberedPoint, point);
            if (Distance2D(e.position, e.rememberedPoint) > kMarkedWander && VanishPhase(e) == 0) {
                SetVanishPhase(e, 1);
            }
        } else if (marked) {
            // First marked frame: start the counter and remember the current position.
            if (e.markCounter == 0) {
                e.markCounter = 1;
            }
            std::copy(e.position, e.position + 4, e.rememberedPoint);
        } else if (e.markCounter != 0) {
            --e.markCounter;
        }
    }
    e.specialFlags = marked ? static_cast<uint16_t>(e.specialFlags | CEnemyEG::kMarkSetLastFrame)
                            : static_cast<uint16_t>(e.specialFlags & ~CEnemyEG::kMarkSetLastFrame);
}

void Transitions(CEnemyEG& e)
{
    const EnemyAiBlock& ai = e.Ai();
    switch (e.aiState) {
    case CEnemy::kAiIdle:
        ++e.framesInState;
        // A marked idle variant always keeps distance.
        if (e.status.mark != 0) {
            Request(e, CEnemy::kAiKeepDistance);
        } else if (e.HasTarget()) {
            if (e.distanceToTarget > ai.engageRange) {
                Request(e, CEnemy::kAiChase);
            } else if (e.distanceToTarget < ai.keepRange || e.attackCooldown != 0) {
                Request(e, CEnemy::kAiKeepDistance);
            } else {
                Request(e, CEnemy::kAiAttack);
            }
        } else if (e.AcquireTargetByMode()) {
            Request(e, CEnemy::kAiChase);
        } else if ((e.framesInState & 63) == 0 && (MtRandom() & 1) != 0) {
            Request(e, CEnemy::kAiWander);
        }
        break;
    case CEnemy::kAiKeepDistance:
        ++e.framesInState;
        // Keep distance only ever ends in a brake; these variants never attack from it.
        if (!e.HasTarget()
            || (e.distanceToTarget > ai.chaseRange && e.framesInState > kChaseDecisionFrames)) {
            Request(e, CEnemy::kAiBrake);
        }
        break;
    case CEnemy::kAiWander:
        ++e.framesInState;
        if ((e.framesInState & 0xFF) == 0 && (MtRandom() & 3) != 0) {
            Request(e, CEnemy::kAiBrake);
        }
        if (e.AcquireTargetByMode()) {
            Request(e, CEnemy::kAiChase);
        }
        break;
    case CEnemy::kAiChase:
        ++e.framesInState;
        if (!e.HasTarget()) {
            Request(e, CEnemy::kAiBrake);
        } else if (e.distanceToTarget < ai.chaseRange) {
            // Reaching chaseRange idles rather than brakes, unlike the shared chase.
            Request(e, CEnemy::kAiIdle);
        }
        break;
    case CEnemy::kAiReturn:
        ++e.framesInState;
        if (e.distanceFromHome < ai.homeRadius) {
            Request(e, CEnemy::kAiBrake);
        }
        break;
    case CEnemy::kAiBrake:
        ++e.framesInState;
        if (e.speed < 1.0f) {
            e.speed = 0.0f;
            Request(e, CEnemy::kAiIdle);
        }
        // A 1-in-4 draw per frame, then a second draw: 0 chases, 1 keeps distance, 2 or 3 stop and
        // idle. This can override the idle just requested.
        if (e.framesInState >= kBrakeDecisionFrames && (MtRandom() & 3) == 0) {
            const uint32_t choice = MtRandom() & 3;
            if (choice == 0) {
                Request(e, CEnemy::kAiChase);
            } else if (choice == 1) {
                Request(e, CEnemy::kAiKeepDistance);
            } else {
                e.speed = 0.0f;
                Request(e, CEnemy::kAiIdle);
            }
        }
        break;
    case CEnemy::kAiAttack:
        if (e.framesInState == 0) {
            e.enemyFlags &= static_cast<uint16_t>(~CEnemy::kActionDone);
        }
        ++e.framesInState;
        // Losing the target ends the attack without resetting the cooldown.
        if ((e.enemyFlags & CEnemy::kActionDone) != 0 || e.framesInState > kAttackTimeLimit) {
            Request(e, CEnemy::kAiIdle);
            e.enemyFlags &= static_cast<uint16_t>(~CEnemy::kActionDone);
            e.ResetCooldown();
        } else if (!e.HasTarget()) {
            Request(e, CEnemy::kAiIdle);
        }
        break;
    case CEnemy::kAiStagger:
        if (e.framesInState == 0) {
            e.enemyFlags &= static_cast<uint16_t>(~CEnemy::kActionDone);
        }
        ++e.framesInState;
        // Stagger has no timeout here; it ends only when the action reports done.
        if ((e.enemyFlags & CEnemy::kActionDone) != 0) {
            Request(e, CEnemy::kAiIdle);
            e.enemyFlags &= static_cast<uint16_t>(~CEnemy::kActionDone);
        }
        break;
    default:
        ++e.framesInState;
        break;
    }
}

} // namespace

void CEnemyEG::SpecialThink()
{
    // Retargets every frame, unlike the shared fourth-frame check. The order matters: StepVanish
    // acts on a phase WatchMark set the frame before, and Transitions sees ailments already run
    // down.
    AcquireTarget(0);
    if (distanceToTarget > Ai().keepRange) {
        AcquireTargetByMode();
    }
    RunDownAilments(*this);
    StepVanish(*this);
    WatchMark(*this);
    Transitions(*this);
}
