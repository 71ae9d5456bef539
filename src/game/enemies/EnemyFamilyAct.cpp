/*
 * Runs the shared per-frame Act of the enemy families in four steps. EnterState sets the motion
 * and attack bookkeeping for the current AI state. SteerState picks a steering call from the
 * family's EnemyActTable. SetMotionMode writes the motion-mode bits of enemyFlags, and RunPostStep
 * applies an optional facing correction. Every steering call goes through a wrapper that first
 * reports its operation and arguments to g_pEnemySteerProbe when one is set, then forwards to
 * CEnemy. SetMotionMode must come after EnterState, since it reads the motion that EnterState
 * chooses on a state's first frame.
 */
#include "game/enemies/EnemyFamilyAct.h"

#include <array>
#include <bit>
#include <cmath>

#include "app/Random.h"

// While this is null, Report returns at once and the steering wrappers only forward to CEnemy.
IEnemySteerProbe* g_pEnemySteerProbe = nullptr;

namespace {

constexpr int16_t kMotionStaggerA = 8;
constexpr int16_t kMotionDying = 10;
// The facing is swung toward the move heading only when the two differ by more than pi/4.
constexpr float kTurnInPlaceAngle = kAnglePi / 4.0f;
// The swing is this share of the gap, so a gap of 1.0 turns the facing by about 0.0707 that frame.
constexpr float kTurnInPlaceFactor = 0.07073553f;
constexpr float kWanderFaceRate = 0.05f;
constexpr float kDyingDecelerate = 0.5f;
// Once the rush ends or the target is close enough, speed eases toward 0 at this acceleration
// while the enemy keeps turning.
constexpr float kLungeSettleAcceleration = 0.3f;

// Lunges are keyed by enemy id, and FindEnemyLunge returns the first match in this order. A
// negative speed is a share of the walk speed: row 249's -1.5 rushes at 1.5 times walkSpeed. A
// minimum distance of -1 (row 222) means the rush lasts all its frames whatever the distance.
constexpr std::array<EnemyLunge, 9> kLunges = { {
    { 89, 48, 200.0f, 30.0f, 0.08f, 0.3f, false },
    { 104, 32, 200.0f, 40.0f, 0.125f, 0.1f, false },
    { 118, 32, 200.0f, 40.0f, 0.125f, 0.1f, false },
    { 182, 24, 250.0f, 40.0f, 0.16f, 0.1f, true },
    { 188, 32, 200.0f, 40.0f, 0.08f, 0.3f, true },
    { 222, 16, -1.0f, 40.0f, 0.08f, 0.3f, false },
    { 233, 48, 200.0f, 30.0f, 0.08f, 0.3f, false },
    { 249, 32, kLungeKeepRange, -1.5f, 0.08f, 0.3f, true },
    { 271, 32, 200.0f, 40.0f, 0.125f, 0.1f, false },
} };

// Copies the values into the call record in order; unused slots stay zero from the
// value-initialised array.
void Report(const CEnemy& e, EnemySteerCall::Op op, std::initializer_list<float> values)
{
    if (g_pEnemySteerProbe == nullptr) {
        return;
    }
    EnemySteerCall call { op, {} };
    size_t i = 0;
    for (float v : values) {
        call.values[i++] = v;
    }
    g_pEnemySteerProbe->OnSteer(e, call);
}

} // namespace

// Scans the nine entries in order and returns a pointer into static storage, or null when the id
// has no lunge.
const EnemyLunge* FindEnemyLunge(int32_t id)
{
    for (const EnemyLunge& lunge : kLunges) {
        if (lunge.id == id) {
            return &lunge;
        }
    }
    return nullptr;
}

namespace enemy_act {

void Toward(CEnemy& e, float heading, float rate, float speed, float acceleration, float brake)
{
    // Reports before steering, so a probe sees exactly the arguments CEnemy receives.
    Report(e, EnemySteerCall::kToward, { heading, rate, speed, acceleration, brake });
    e.SteerToward(heading, rate, speed, acceleration, brake);
}

void Toward(CEnemy& e, float heading, const EnemySteerRow& row)
{
    // The target speed is the row's share of walkSpeed: walkShare 0.5 with walkSpeed 4 gives 2,
    // and share 0 asks for speed 0 while still turning.
    Toward(e, heading, row.rate, e.walkSpeed * row.walkShare, row.acceleration, row.brake);
}

void Facing(CEnemy& e, float heading, float rate, float speed, float acceleration, float brake)
{
    Report(e, EnemySteerCall::kFacing, { heading, rate, speed, acceleration, brake });
    e.SteerFacing(heading, rate, speed, acceleration, brake);
}

void Steer(CEnemy& e, float moveTarget, float moveRate, float faceTarget, float faceRate, float speed,
           float acceleration, float brake)
{
    Report(e, EnemySteerCall::kSteer, { moveTarget, moveRate, faceTarget, faceRate, speed, acceleration, brake });
    e.Steer(moveTarget, moveRate, faceTarget, faceRate, speed, acceleration, brake);
}

void KeepDistance(CEnemy& e)
{
    Report(e, EnemySteerCall::kKeepDistance, {});
    e.KeepDistance();
}

void Circle(CEnemy& e, int32_t mode, float scale)
{
    Report(e, EnemySteerCall::kCircle, { static_cast<float>(mode), scale });
    e.Circle(mode, scale);
}

// Reported like the other wrappers, but it changes e.speed directly instead of calling a CEnemy
// method.
void Decelerate(CEnemy& e, float k)
{
    Report(e, EnemySteerCall::kDecelerate, { k });
    ApproachValue(&e.speed, 0.0f, k);
}

void DrawFlag(CEnemy& e, uint16_t flag)
{
    // Each call draws a fresh random word, and its bit 0 alone decides whether the flag is set or
    // cleared.
    if ((MtRandom() & 1) != 0) {
        e.enemyFlags |= flag;
    } else {
        e.enemyFlags &= static_cast<uint16_t>(~flag);
    }
}

// Zeroing low mantissa bits snaps the heading's magnitude toward zero onto a coarser grid, keeping
// the sign and exponent. Callers here pass 18 to 22 bits.
float Coarsen(float heading, int32_t bits)
{
    const uint32_t mask = ~((1u << bits) - 1u);
    return std::bit_cast<float>(std::bit_cast<uint32_t>(heading) & mask);
}

// A state's first frame is recognised by framesInState being 0. Any code that changes aiState
// therefore resets framesInState to 0, as CEnemyEC::ActFacingFirst and CEnemyET::Act do.
void EnterState(CEnemy& e)
{
    const bool entry = e.framesInState == 0;
    switch (e.aiState) {
    case CEnemy::kAiIdle:
        if (entry) {
            e.currentMotion = CEnemy::kMotionStand;
        }
        break;
    case CEnemy::kAiKeepDistance:
    case CEnemy::kAiWander:
    case CEnemy::kAiChase:
    case CEnemy::kAiReturn:
        if (entry) {
            e.currentMotion = CEnemy::kMotionMove;
        }
        break;
    case CEnemy::kAiAttack:
        if (entry) {
            e.attackFrame = 0;
        } else {
            // attackFrame counts frames since the attack began: 0 on entry, then 1, 2 and so on
            // while the state lasts.
            ++e.attackFrame;
            if (e.motionEnded != 0) {
                e.enemyFlags |= CEnemy::kActionDone;
            }
        }
        break;
    case CEnemy::kAiStagger:
        if (entry) {
            // Chooses motion 8 or 9 at random, once per stagger.
            e.currentMotion = static_cast<int16_t>(kMotionStaggerA + (MtRandom() & 1));
        }
        if (e.motionEnded != 0) {
            e.enemyFlags |= CEnemy::kActionDone;
        }
        break;
    case CEnemy::kAiDying:
        if (entry) {
            e.currentMotion = kMotionDying;
            // Speed drops to zero at once on entering the dying state, before any deceleration.
            e.speed = 0.0f;
        }
        break;
    default:
        break;
    }
}

void RunKeep(CEnemy& e, const EnemyKeepRow& keep)
{
    // Flags are drawn only on the state's first frame, so the circling direction stays fixed while
    // the state lasts. Circle here reads only flag A; flag B, drawn by kDrawAB, is not read in
    // this function.
    if (e.framesInState == 0 && keep.draw != EnemyKeepRow::kDrawNone) {
        DrawFlag(e, CEnemy::kCircleModeA);
        if (keep.draw == EnemyKeepRow::kDrawAB) {
            DrawFlag(e, CEnemy::kCircleModeB);
        }
    }
    switch (keep.kind) {
    case EnemyKeepRow::kKeepDistance:
        KeepDistance(e);
        break;
    case EnemyKeepRow::kCircle: {
        const bool set = (e.enemyFlags & CEnemy::kCircleModeA) != 0;
        Circle(e, set ? keep.modeWhenSet : keep.modeWhenClear, keep.scale);
        break;
    }
    case EnemyKeepRow::kNothing:
        break;
    }
}

// Without a lunge, steers with the table's attack row. With one, the enemy rushes the target for
// the lunge's first `frames` frames of the state, stopping early once within the minimum distance.
// After that it brakes to speed 0 while still facing the target.
void RunAttack(CEnemy& e, const EnemyActTable& table)
{
    // With no target and no attackWithoutTarget, no steering call is made, so speed and headings
    // stay as they were.
    if (!e.HasTarget() && !table.attackWithoutTarget) {
        return;
    }
    const float t = e.headingToTarget;
    const EnemyLunge* lunge = table.lunge;
    if (lunge == nullptr) {
        Toward(e, t, table.attack);
        return;
    }
    // Snap lunges point both facing and move heading straight at the target on the first frame
    // instead of turning into it.
    if (lunge->snap && e.framesInState == 0) {
        e.Facing() = t;
        e.MoveHeading() = t;
    }
    const float minimum = lunge->minimumDistance == kLungeKeepRange ? e.Ai().keepRange : lunge->minimumDistance;
    // Example for row 89: during frames 0 to 47 it rushes while distanceToTarget exceeds 200; from
    // frame 48, or once within 200, it settles.
    const bool rushing = e.framesInState < lunge->frames && (minimum < 0.0f || e.distanceToTarget > minimum);
    if (rushing) {
        const float speed = lunge->speed < 0.0f ? e.walkSpeed * -lunge->speed : lunge->speed;
        Toward(e, t, lunge->rate, speed, lunge->acceleration, 0.0f);
    } else {
        Toward(e, t, lunge->rate, 0.0f, kLungeSettleAcceleration, 0.0f);
    }
}

void SteerState(CEnemy& e, const EnemyActTable& table)
{
    const bool target = e.HasTarget();
    // Taken by reference so the wander turn writes back into headingToTarget, and the random
    // heading persists between turns.
    float& t = e.headingToTarget;
    switch (e.aiState) {
    case CEnemy::kAiIdle:
        if (target) {
            Toward(e, t, table.idle);
        } else {
            Decelerate(e, table.idleDecelerate);
        }
        break;
    case CEnemy::kAiKeepDistance:
        RunKeep(e, table.keep);
        break;
    case CEnemy::kAiWander:
        // Wandering adds a random turn, sized by wanderTurn, on frames 0, 16, 32 and so on of the
        // state.
        if ((e.framesInState & 15) == 0) {
            AddRandomTurn(&t, table.wanderTurn);
        }
        Toward(e, t, table.wander);
        break;
    case CEnemy::kAiChase:
        // Without a target, a chasing enemy issues no steering call this frame.
        if (target) {
            Toward(e, t, table.chase);
        }
        break;
    case CEnemy::kAiReturn:
        Toward(e, e.HeadingToHome(), table.back);
        break;
    case CEnemy::kAiBrake:
        if (target) {
            Toward(e, t, table.brake);
        } else {
            Decelerate(e, table.brakeDecelerate);
        }
        break;
    case CEnemy::kAiAttack:
        RunAttack(e, table);
        break;
    case CEnemy::kAiStagger:
        // Stagger always decelerates at 0.5, whatever the table says.
        Decelerate(e, kDyingDecelerate);
        break;
    case CEnemy::kAiDying:
        if (table.dyingDecelerates) {
            Decelerate(e, kDyingDecelerate);
        }
        break;
    default:
        break;
    }
}

void SetMotionMode(CEnemy& e, uint32_t gaitMotions)
{
    uint16_t mode = 0;
    // The move motion walks. A motion whose bit is set in gaitMotions takes the special gait:
    // kSkillGaits sets bits 2 and 3, so motions 2 and 3 qualify. Anything else gets mode 0, and
    // only the kMotionModeMask bits of enemyFlags change.
    if (e.currentMotion == CEnemy::kMotionMove) {
        mode = CEnemy::kMotionWalking;
    } else if (e.currentMotion >= 0 && e.currentMotion < 32 && ((gaitMotions >> e.currentMotion) & 1u) != 0) {
        mode = CEnemy::kMotionSpecialGait;
    }
    e.enemyFlags = static_cast<uint16_t>((e.enemyFlags & ~CEnemy::kMotionModeMask) | mode);
}

void RunPostStep(CEnemy& e, EnemyPostStep post)
{
    switch (post) {
    case EnemyPostStep::kNone:
        break;
    case EnemyPostStep::kTurnInPlace:
        e.TurnInPlace();
        break;
    case EnemyPostStep::kFaceMoveHeading:
        if ((e.enemyFlags & CEnemy::kMotionModeMask) == CEnemy::kMotionWalking) {
            // Example: move heading 1.0 and facing 0.2 give d = 0.8, which is above pi/4 (about
            // 0.785), so the facing turns by about 0.057 this frame.
            const float d = std::fabs(AngleWrap(e.MoveHeading() - e.Facing()));
            if (d > kTurnInPlaceAngle) {
                TurnTowardRate(&e.Facing(), e.MoveHeading(), d * kTurnInPlaceFactor);
            }
        }
        break;
    case EnemyPostStep::kFaceWhileWandering:
        if (e.aiState == CEnemy::kAiWander) {
            TurnTowardRate(&e.Facing(), e.MoveHeading(), kWanderFaceRate);
        }
        break;
    }
}

void RunStandardAct(CEnemy& e, const EnemyActTable& table)
{
    // The fixed order is state entry, steering, motion mode, then the post step. Families that
    // need a step in between call the four functions themselves.
    EnterState(e);
    SteerState(e, table);
    SetMotionMode(e, table.gaitMotions);
    RunPostStep(e, table.post);
}

void AdvanceBob(CEnemy& e, int32_t units)
{
    // The int16_t cast wraps modulo 65536, so the phase stays within one turn however many units
    // are added.
    const auto phase = static_cast<int16_t>(RadiansToAngle16(e.bobPhase) + units);
    e.bobPhase = Angle16ToRadians(phase);
}

} // namespace enemy_act
