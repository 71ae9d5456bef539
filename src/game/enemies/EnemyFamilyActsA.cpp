// The Act of families E1 to EC.
#include <cmath>

#include "app/Random.h"
#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"

using namespace enemy_act;

namespace {

// Bits 2 and 3: motions 2 and 3 play in the special gait mode.
constexpr uint32_t kSkillGaits = (1u << 2) | (1u << 3);
// Clearing 22 of the 23 mantissa bits leaves two headings per power-of-two range: 1.3 becomes 1.0,
// and 1.7 becomes 1.5.
constexpr int32_t kE1CoarseBits = 22;
// Speed in units a frame; below it, the braking swing ends and the enemy stands.
constexpr float kBrakeSwingStop = 5.0f;

// Builds a circling keep row that uses mode whenSet when flag A is drawn set, and whenClear
// otherwise.
EnemyKeepRow CircleByFlag(int32_t whenSet, int32_t whenClear, float scale, EnemyKeepRow::Draw draw = EnemyKeepRow::kDrawA)
{
    EnemyKeepRow row;
    row.kind = EnemyKeepRow::kCircle;
    row.draw = draw;
    row.modeWhenSet = whenSet;
    row.modeWhenClear = whenClear;
    row.scale = scale;
    return row;
}

} // namespace

void CEnemyE1::Act()
{
    EnemyActTable t;
    t.brake.brake = 0.0f;
    // Ranks up to 2 circle at scale 0.8; higher ranks circle tighter at 0.5.
    t.keep = CircleByFlag(2, 0, rank <= 2 ? 0.8f : 0.5f);
    t.wander.rate = 0.05f;
    t.back.walkShare = 0.6f;
    t.gaitMotions = rank == 2 || rank == 3 ? kSkillGaits : 0;
    t.post = EnemyPostStep::kTurnInPlace;
    // The steps are spelled out so the heading can be coarsened after EnterState has chosen the
    // motion and before SteerState reads headingToTarget.
    EnterState(*this);
    // Walking ranked ones keep to a few fixed directions.
    if (currentMotion == kMotionMove && rank != 0) {
        headingToTarget = Coarsen(headingToTarget, kE1CoarseBits);
    }
    SteerState(*this, t);
    SetMotionMode(*this, t.gaitMotions);
    RunPostStep(*this, t.post);
}

void CEnemyE2::Act()
{
    EnemyActTable t;
    // Rank 2 keeps the default keep-distance row and has no post step.
    if (rank != 2) {
        t.keep = CircleByFlag(2, 0, 0.8f);
        t.post = EnemyPostStep::kTurnInPlace;
    }
    RunStandardAct(*this, t);
}

void CEnemyE3::Act()
{
    EnemyActTable t;
    t.gaitMotions = kSkillGaits;
    RunStandardAct(*this, t);
}

void CEnemyE4::Act()
{
    EnemyActTable t;
    t.keep = CircleByFlag(2, 0, 0.8f);
    t.gaitMotions = kSkillGaits;
    t.post = EnemyPostStep::kTurnInPlace;
    RunStandardAct(*this, t);
}

void CEnemyEA::Act()
{
    EnemyActTable t;
    // Rank 0 keeps distance rather than circling, but still draws both flags on entry. Any rank
    // outside 0 to 3 circles in mode 1 whether flag A is set or clear.
    switch (rank) {
    case 0:
        t.keep.draw = EnemyKeepRow::kDrawAB;
        break;
    case 1:
        t.keep = CircleByFlag(2, 0, 0.8f, EnemyKeepRow::kDrawAB);
        break;
    case 2:
        t.keep = CircleByFlag(2, 0, 0.6f, EnemyKeepRow::kDrawAB);
        break;
    case 3:
        t.keep = CircleByFlag(2, 1, 0.8f, EnemyKeepRow::kDrawAB);
        break;
    default:
        t.keep = CircleByFlag(1, 1, 1.0f, EnemyKeepRow::kDrawAB);
        break;
    }
    t.brake.brake = 0.0f;
    t.wanderTurn = kAnglePi / 4.0f;
    t.wander = { 0.01f, 0.6f, 0.06f, 1.0f };
    t.back = { 0.01f, 0.6f, 0.06f, 0.0f };
    RunStandardAct(*this, t);
}

void CEnemyEB::Act()
{
    RunStandardAct(*this, EnemyActTable {});
}

void CEnemyEC::Act()
{
    // Rank 3 bypasses the table entirely.
    if (rank == 3) {
        ActFacingFirst();
        return;
    }
    EnemyActTable t;
    t.chase.brake = 1.0f;
    RunStandardAct(*this, t);
}

// Rank 3 turns its body first and lets the move heading follow; it brakes with a swing to one side.
void CEnemyEC::ActFacingFirst()
{
    EnterState(*this);
    const bool target = HasTarget();
    const float t = headingToTarget;
    switch (aiState) {
    case kAiIdle:
        if (target) {
            enemy_act::Facing(*this, t, 0.03f, 0.0f, 0.06f, 0.0f);
        }
        break;
    case kAiWander:
        if ((framesInState & 15) == 0) {
            AddRandomTurn(&headingToTarget, kAnglePi / 2.0f);
        }
        enemy_act::Facing(*this, headingToTarget, 0.03f, walkSpeed * 0.5f, 0.06f, 1.0f);
        break;
    case kAiChase:
        if (target) {
            enemy_act::Facing(*this, t, 0.09f, walkSpeed, 0.28f, 1.0f);
        }
        break;
    case kAiReturn:
        enemy_act::Facing(*this, HeadingToHome(), 0.06f, walkSpeed * 0.5f, 0.1f, 1.0f);
        break;
    case kAiBrake: {
        if (framesInState == 0) {
            DrawFlag(*this, kCircleModeA);
            // The swing grows with speed: at full walk speed it is pi/2 to the side picked by flag
            // A, and at half speed pi/4. A zero walk speed gives no swing.
            const float base = target ? t : Facing();
            const float swing = (walkSpeed > 0.0f ? speed / walkSpeed : 0.0f) * (kAnglePi / 2.0f);
            brakeTurnTarget = AngleWrap((enemyFlags & kCircleModeA) != 0 ? base + swing : base - swing);
        }
        // The move heading holds still (rate 0) while the body turns toward the swing target at
        // 0.1, with a target speed of 0.
        enemy_act::Steer(*this, Facing(), 0.0f, brakeTurnTarget, 0.1f, 0.0f, 0.1f, 0.0f);
        // Braking ends on its own: below 5 units a frame the enemy stops dead and goes idle.
        // framesInState is reset so that the next frame counts as idle's first.
        if (speed < kBrakeSwingStop) {
            speed = 0.0f;
            aiState = kAiIdle;
            framesInState = 0;
        }
        break;
    }
    case kAiAttack:
        if (target) {
            enemy_act::Facing(*this, t, 0.24f, 0.0f, 0.3f, 0.0f);
        }
        break;
    case kAiStagger:
    case kAiDying:
        Decelerate(*this, 0.5f);
        break;
    default:
        break;
    }
    // No gait motions are passed, so only the move motion walks; this rank runs no post step.
    SetMotionMode(*this, 0);
}
