// The Act of families EP to EZ.
#include <cmath>

#include "app/Random.h"
#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"

using namespace enemy_act;

namespace {

constexpr EnemySteerRow kQuickAttack { 0.125f, 0.0f, 0.3f, 0.0f };
constexpr int16_t kMotionStaggerA = 8;
// Rank-1 ET plays these one-off motions when moving off and when stopping.
constexpr int16_t kMotionStart = 11;
constexpr int16_t kMotionStop = 12;
// Rank-1 ET keeps distance for at most this many frames before switching to braking.
constexpr int16_t kEtKeepFrames = 48;
// Bob phase step, in 16-bit angle units a frame, outside attacks; slow attacks advance by 291,
// about half as much.
constexpr int32_t kBobUnits = 584;
constexpr int32_t kBobAttackUnits = 291;
constexpr int32_t kEuBobId = 249;

// Stagger plays motion 8 alone and counts its first frame as done.
void EnterStaggerFixed(CEnemy& e)
{
    // Setting framesInState to 1 makes the EnterState call that follows skip its first-frame
    // branch, so no random choice between motions 8 and 9 happens. This must therefore run before
    // EnterState.
    if (e.aiState == CEnemy::kAiStagger && e.framesInState == 0) {
        e.currentMotion = kMotionStaggerA;
        e.framesInState = 1;
    }
}

// Outside attacks the hover height swings round `base` by `amplitude`; some attacks keep the
// phase turning slowly; dying brings the body down to the ground.
void Bob(CEnemy& e, bool slowAttack, float amplitude, float base, float settle)
{
    // Outside attacks the height is sin(phase) * amplitude + base; EW's 60 and 100, for example,
    // give a range of 40 to 160. During attacks the height is left as it was.
    if (e.aiState == CEnemy::kAiDying || e.aiState == CEnemy::kAiDead) {
        ApproachValue(&e.hoverHeight, 0.0f, settle);
    } else if (e.aiState == CEnemy::kAiAttack) {
        if (slowAttack) {
            AdvanceBob(e, kBobAttackUnits);
        }
    } else {
        AdvanceBob(e, kBobUnits);
        e.hoverHeight = std::sin(e.bobPhase) * amplitude + base;
    }
}

} // namespace

void CEnemyEP::Act()
{
    EnemyActTable t;
    // Rank 2 wanders with a tenth of the turn rate and a lower acceleration than the other ranks.
    t.wander = rank == 2 ? EnemySteerRow { 0.005f, 0.5f, 0.03f, 1.0f } : EnemySteerRow { 0.05f, 0.5f, 0.05f, 1.0f };
    t.chase.brake = 1.0f;
    t.brake.brake = 0.0f;
    t.attack = kQuickAttack;
    t.lunge = FindEnemyLunge(enemyId);
    RunStandardAct(*this, t);
}

void CEnemyES::Act()
{
    EnemyActTable t;
    if (rank == 2) {
        t.keep.kind = EnemyKeepRow::kCircle;
        t.keep.modeWhenSet = 2;
        t.keep.modeWhenClear = 2;
        t.keep.scale = 0.3f;
    }
    if (rank <= 1) {
        t.wander = { 0.05f, 0.5f, 0.06f, 1.0f };
    } else if (rank == 2) {
        t.wander = { 0.02f, 0.5f, 0.02f, 1.5f };
    } else {
        t.wander = { 0.03f, 0.5f, 0.03f, 1.2f };
    }
    t.chase.brake = 1.0f;
    t.lunge = FindEnemyLunge(enemyId);
    RunStandardAct(*this, t);
}

void CEnemyET::Act()
{
    EnemyActTable t;
    t.wander = { 0.1f, 0.5f, 0.06f, 1.0f };
    t.chase.brake = 1.0f;
    t.brake.brake = 0.0f;
    t.attack = kQuickAttack;
    // EnterStaggerFixed has to precede EnterState; otherwise the random stagger motion would be
    // chosen.
    EnterStaggerFixed(*this);
    EnterState(*this);
    if (rank == 1) {
        // Rank 1 stops through motion 12 and starts through motion 11.
        const bool entry = framesInState == 0;
        switch (aiState) {
        case kAiIdle:
            if (entry) {
                // Entering idle straight from moving plays the stop motion; coming from any other
                // motion, the enemy stands at once.
                currentMotion = previousMotion == kMotionMove ? kMotionStop : static_cast<int16_t>(kMotionStand);
            }
            // previousMotion and motionEnded show when the one-off stop or start motion has
            // finished, which hands over to the stand or move loop.
            if (previousMotion == kMotionStop && motionEnded != 0) {
                currentMotion = kMotionStand;
            }
            break;
        case kAiKeepDistance:
        case kAiWander:
        case kAiChase:
        case kAiReturn:
            if (entry && previousMotion != kMotionMove) {
                currentMotion = kMotionStart;
            }
            if (previousMotion == kMotionStart && motionEnded != 0) {
                currentMotion = kMotionMove;
            }
            break;
        case kAiBrake:
            if (entry) {
                currentMotion = kMotionStop;
            }
            break;
        default:
            break;
        }
        // After 48 frames of keeping distance, the enemy switches to braking and returns at once,
        // so no steering or motion-mode update runs this frame. With framesInState at 0, the next
        // frame enters braking and plays the stop motion.
        if (aiState == kAiKeepDistance && framesInState > kEtKeepFrames) {
            aiState = kAiBrake;
            framesInState = 0;
            return;
        }
    }
    // ET runs no post step.
    SteerState(*this, t);
    SetMotionMode(*this, t.gaitMotions);
}

void CEnemyEU::Act()
{
    EnemyActTable t;
    if (rank <= 1) {
        t.wander = { 0.05f, 0.5f, 0.03f, 1.0f };
    } else if (rank <= 3) {
        t.wander = { 0.02f, 0.5f, 0.03f, 0.8f };
    } else {
        t.wander = { 0.005f, 0.5f, 0.03f, 0.6f };
        t.post = EnemyPostStep::kFaceWhileWandering;
    }
    t.chase.brake = 1.0f;
    t.lunge = FindEnemyLunge(enemyId);
    EnterState(*this);
    // Coarsens by 18 to 21 bits at random each frame, so the grid itself changes from frame to
    // frame. At 21 bits two mantissa bits remain, giving four values per power-of-two range.
    const auto bits = static_cast<int32_t>(18 + (MtRandom() & 3));
    headingToTarget = Coarsen(headingToTarget, bits);
    // Ranks 3 and up keep distance with their own side-step instead of the table's keep row.
    if (aiState == kAiKeepDistance && rank >= 3) {
        KeepWithSideStep();
    } else {
        SteerState(*this, t);
    }
    SetMotionMode(*this, t.gaitMotions);
    RunPostStep(*this, t.post);
    // Only id 249 bobs; its attack slots 0 and 1 keep the phase turning slowly during attacks.
    if (enemyId == kEuBobId) {
        Bob(*this, attackSlot == 0 || attackSlot == 1, 30.0f, 80.0f, 0.08f);
    }
}

// Circling ranks either circle facing the target or, on entering the state, step aside first: a
// trial circle shows which way the enemy would turn, and it jumps further that way.
void CEnemyEU::KeepWithSideStep()
{
    const bool entry = framesInState == 0;
    if (entry) {
        DrawFlag(*this, kCircleModeA);
        DrawFlag(*this, kCircleModeB);
    }
    // When flag A is drawn set, the enemy simply circles in mode 1, and flag B goes unread.
    if ((enemyFlags & kCircleModeA) != 0) {
        enemy_act::Circle(*this, 1, 0.8f);
        return;
    }
    // A trial Circle in mode 2 is run only to learn which way it turns the move heading. Facing,
    // move heading and speed are then restored, so only the sign of `turned` carries over.
    if (entry) {
        const float facing = Facing();
        const float heading = MoveHeading();
        const float kept = speed;
        enemy_act::Circle(*this, 2, 0.8f);
        const float turned = AngleWrap(MoveHeading() - heading);
        Facing() = facing;
        MoveHeading() = heading;
        speed = kept;
        // The magnitude of a random value drawn with both bounds at 0.75 pi; the heading jumps by
        // it in the direction the trial turned.
        const float r = std::fabs(RandomSignedClamped(kAnglePi * 0.75f, kAnglePi * 0.75f));
        MoveHeading() = AngleWrap(MoveHeading() + (turned < 0.0f ? -r : r));
    }
    // Circles in mode 2 every frame, including the entry frame right after the jump.
    enemy_act::Circle(*this, 2, 0.8f);
}

void CEnemyEV::Act()
{
    EnemyActTable t;
    t.keep.draw = EnemyKeepRow::kDrawAB;
    switch (rank) {
    case 0:
        t.wander = { 0.05f, 0.5f, 0.06f, 1.0f };
        break;
    case 2:
        t.wander = { 0.005f, 0.5f, 0.06f, 2.0f };
        break;
    case 3:
        t.wander = { 0.005f, 0.5f, 0.03f, 0.8f };
        break;
    default:
        t.wander = { 0.02f, 0.5f, 0.06f, 1.5f };
        break;
    }
    t.back = { 0.01f, 0.6f, 0.06f, 0.0f };
    t.brake = { 0.08f, 0.0f, 0.2f, 0.0f };
    t.brakeDecelerate = 0.2f;
    t.lunge = FindEnemyLunge(enemyId);
    RunStandardAct(*this, t);
}

void CEnemyEW::Act()
{
    EnemyActTable t;
    t.keep.draw = EnemyKeepRow::kDrawAB;
    t.wanderTurn = kAnglePi;
    t.wander = { 0.004f, 0.5f, 0.06f, 1.0f };
    t.chase = { 0.02f, 1.0f, 0.02f, 1.0f };
    t.back.walkShare = 0.8f;
    EnterStaggerFixed(*this);
    EnterState(*this);
    // Chase's frame count starts at 1 instead of 0 for everything that runs after EnterState.
    if (aiState == kAiChase && framesInState == 0) {
        framesInState = 1;
    }
    const bool bobs = rank <= 1;
    // Ranks 0 and 1 charge at 1.2 times walk speed in attack slot 0 instead of using the table's
    // attack steering.
    if (aiState == kAiAttack && bobs && attackSlot == 0) {
        // The bobbing ranks charge with their first attack.
        if (HasTarget()) {
            Toward(*this, headingToTarget, 0.08f, walkSpeed * 1.2f, 0.2f, 1.0f);
        }
    } else {
        SteerState(*this, t);
    }
    SetMotionMode(*this, t.gaitMotions);
    if (bobs) {
        // Only attack slot 0 keeps the phase turning slowly during attacks.
        Bob(*this, attackSlot == 0, 60.0f, 100.0f, 0.1f);
    }
}

void CEnemyEZ::Act()
{
    // Plays every state with the default rows, no lunge and no post step.
    RunStandardAct(*this, EnemyActTable {});
}
