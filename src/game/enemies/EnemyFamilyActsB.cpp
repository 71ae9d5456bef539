// The Act and after-update hooks of families ED to EL.
#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"

using namespace enemy_act;

namespace {

// Turns toward the target faster in attacks than the default attack row (0.125 against 0.08).
constexpr EnemySteerRow kQuickAttack { 0.125f, 0.0f, 0.3f, 0.0f };
// Brakes more softly than the default: acceleration 0.2 instead of 0.3, with no turn brake.
constexpr EnemySteerRow kSoftBrake { 0.08f, 0.0f, 0.2f, 0.0f };
constexpr float kSoftBrakeDecelerate = 0.2f;

bool IsDying(const CEnemy& e)
{
    // Counts the dead state as well as dying, so the hover height keeps easing after death.
    return e.aiState == CEnemy::kAiDying || e.aiState == CEnemy::kAiDead;
}

} // namespace

void CEnemyED::Act()
{
    EnemyActTable t;
    t.chase.brake = 1.0f;
    // Ranks 2 and 4 circle (mode 1 when flag A is set, 2 when clear) and replace every steering
    // row. Their attack row equals their brake row.
    if (rank == 2 || rank == 4) {
        t.idle = { 0.08f, 0.0f, 0.3f, 0.0f };
        t.keep.kind = EnemyKeepRow::kCircle;
        t.keep.draw = EnemyKeepRow::kDrawA;
        t.keep.modeWhenSet = 1;
        t.keep.modeWhenClear = 2;
        t.keep.scale = 0.8f;
        t.wander = { 0.004f, 0.6f, 0.2f, 1.0f };
        t.chase = { 0.0625f, 1.0f, 0.3f, 1.0f };
        t.back = { 0.04f, 0.6f, 0.3f, 1.0f };
        t.brake = { 0.125f, 0.0f, 0.3f, 0.0f };
        t.attack = t.brake;
    }
    // Null for ids without a lunge, which leaves the attack row in use.
    t.lunge = FindEnemyLunge(enemyId);
    // Rank 0 plays motion 0 in the special gait mode.
    t.gaitMotions = rank == 0 ? 1u : 0u;
    RunStandardAct(*this, t);
}

void CEnemyED::AfterUpdate()
{
    if (rank != 3) {
        return;
    }
    // Rank 3 eases toward -50 while dying or dead, and back toward 0 otherwise, at different
    // rates.
    if (IsDying(*this)) {
        ApproachValue(&hoverHeight, -50.0f, 0.08f);
    } else {
        ApproachValue(&hoverHeight, 0.0f, 0.2f);
    }
}

void CEnemyEE::Act()
{
    EnemyActTable t;
    t.brake = kSoftBrake;
    t.brakeDecelerate = kSoftBrakeDecelerate;
    if (rank == 2) {
        t.keep.kind = EnemyKeepRow::kCircle;
        t.keep.draw = EnemyKeepRow::kDrawA;
        t.keep.modeWhenSet = 2;
        t.keep.modeWhenClear = 1;
        t.keep.scale = 0.5f;
    }
    // Higher ranks turn more slowly while wandering; ranks above 1 also halve the wander turn
    // brake.
    if (rank == 0) {
        t.wander = { 0.05f, 0.5f, 0.03f, 1.0f };
    } else if (rank == 1) {
        t.wander = { 0.02f, 0.5f, 0.03f, 1.0f };
    } else {
        t.wander = { 0.005f, 0.5f, 0.03f, 0.5f };
    }
    t.back = { 0.01f, 0.6f, 0.06f, 0.0f };
    t.lunge = FindEnemyLunge(enemyId);
    RunStandardAct(*this, t);
}

void CEnemyEF::Act()
{
    EnemyActTable t;
    t.keep.draw = EnemyKeepRow::kDrawAB;
    t.wander = { 0.01f, 0.6f, 0.06f, 1.0f };
    t.back = { 0.01f, 0.6f, 0.06f, 0.0f };
    t.brake = kSoftBrake;
    t.brakeDecelerate = kSoftBrakeDecelerate;
    t.lunge = FindEnemyLunge(enemyId);
    RunStandardAct(*this, t);
}

void CEnemyEF::AfterUpdate()
{
    if (rank != 2) {
        return;
    }
    // Rank 2 sinks toward -300 during the first 50 frames of attacks in slots 2 and 3, then rises
    // back toward 0.
    const bool casting = aiState == kAiAttack && (attackSlot == 2 || attackSlot == 3) && framesInState < 50;
    if (casting) {
        ApproachValue(&hoverHeight, -300.0f, 0.04f);
    } else {
        ApproachValue(&hoverHeight, 0.0f, 0.1f);
    }
}

void CEnemyEH::Act()
{
    RunStandardAct(*this, EnemyActTable {});
}

void CEnemyEI::Act()
{
    EnemyActTable t;
    t.keep.draw = EnemyKeepRow::kDrawAB;
    t.wander = { 0.02f, 0.5f, 0.06f, 1.0f };
    t.chase = { 0.03f, 1.0f, 0.03f, 1.0f };
    t.back = { 0.02f, 0.5f, 0.06f, 0.0f };
    t.brake = kSoftBrake;
    t.brakeDecelerate = kSoftBrakeDecelerate;
    t.attack = kQuickAttack;
    t.lunge = FindEnemyLunge(enemyId);
    RunStandardAct(*this, t);
}

void CEnemyEK::Act()
{
    EnemyActTable t;
    t.keep.draw = EnemyKeepRow::kDrawAB;
    // Ranks up to 2 turn ten times faster while wandering than higher ranks.
    t.wander.rate = rank <= 2 ? 0.1f : 0.01f;
    t.chase.brake = 1.0f;
    t.brake.brake = 0.0f;
    t.attack = kQuickAttack;
    t.lunge = FindEnemyLunge(enemyId);
    RunStandardAct(*this, t);
}

void CEnemyEL::Act()
{
    EnemyActTable t;
    t.idle = { 0.08f, 0.0f, 0.3f, 0.0f };
    t.brake = t.idle;
    // A dying EL keeps its speed, because SteerState decelerates dying enemies only when
    // dyingDecelerates is set.
    t.dyingDecelerates = false;
    if (rank == 2 || rank == 4) {
        t.keep.kind = EnemyKeepRow::kCircle;
        t.keep.modeWhenSet = 1;
        t.keep.modeWhenClear = 1;
        t.keep.scale = 0.3f;
        t.wanderTurn = kAnglePi / 4.0f;
        t.wander = { 0.01f, 0.5f, 0.06f, 1.0f };
        t.back = { 0.01f, 0.5f, 0.06f, 0.0f };
        // These ranks run their attack steering even without a target, toward whatever
        // headingToTarget holds.
        t.attackWithoutTarget = true;
    } else {
        t.wander = { 0.02f, 0.5f, 0.03f, 1.0f };
        t.chase.brake = 1.0f;
        t.back = { 0.03f, 0.6f, 0.3f, 1.0f };
        // The other ranks turn their facing toward the move heading while wandering.
        t.post = EnemyPostStep::kFaceWhileWandering;
    }
    RunStandardAct(*this, t);
}
