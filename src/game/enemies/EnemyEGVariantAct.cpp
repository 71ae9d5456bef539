// How the special EG variants move: they skirmish around their target at their own speeds,
// sidestepping by a pattern, and break off when an ally's mark reaches them.
#include <algorithm>

#include "app/Angle.h"
#include "app/Random.h"
#include "game/enemies/EnemyFamilyAct.h"
#include "game/enemies/EnemyFamilyClasses.h"

namespace {

using enemy_act::Decelerate;

constexpr float kNearSkirmish = 1200.0f;
constexpr float kPatternZeroSpread = 0.9424779f; // 3pi/10

float Percent(int16_t p)
{
    return static_cast<float>(p) / 100.0f;
}

// Unlike the ordinary families the special variants keep the special gait for the whole attack.
void SetSpecialMotionMode(CEnemy& e)
{
    uint16_t mode = 0;
    if (e.currentMotion == CEnemy::kMotionMove) {
        mode = CEnemy::kMotionWalking;
    } else if (e.aiState == CEnemy::kAiAttack) {
        mode = CEnemy::kMotionSpecialGait;
    }
    e.enemyFlags = static_cast<uint16_t>((e.enemyFlags & ~CEnemy::kMotionModeMask) | mode);
}

// Keep distance while an ally's mark holds the enemy: sub-kinds 3 and 4 back off less the longer
// the mark has held them and the farther they already are.
float MarkedRetreat(CEnemyEG& e)
{
    const float b = Percent(e.speedPercentB);
    if (e.subKind < 3) {
        return std::min(b, 2.5f) - 2.5f;
    }
    const float f = e.distanceToTarget * 0.002f;
    // The counter is at least 1 once the mark has been seen; a vanish started by a hit can leave
    // it at 0, which must not divide.
    const float counter = static_cast<float>(std::max(e.markCounter, 1));
    const float g = f < 1.0f ? f * f * (1.0f / 30.0f) / counter + 2.5f
                             : 2.5f - static_cast<float>(e.markCounter) * f * (1.0f / 30.0f);
    e.closeness = RandomSigned(0.1f) + std::max(1.0f - f, 0.7f);
    return b - g;
}

void ActStagger(CEnemyEG& e)
{
    if (e.AilmentAOrD() || e.status.mark != 0) {
        Decelerate(e, 0.5f);
        return;
    }
    switch (e.subKind) {
    case 1:
        Decelerate(e, 0.5f);
        break;
    case 2:
        e.Skirmish(-0.8f);
        break;
    default:
        e.closeness = 0.8f;
        e.Skirmish(std::min(Percent(e.speedPercentB), 3.0f) - 1.5f);
        if (e.framesInState == 0 && (e.specialFlags & CEnemyEG::kVanishPhaseMask) == 0) {
            e.specialFlags |= static_cast<uint16_t>(1 << CEnemyEG::kVanishPhaseShift);
        }
        break;
    }
}

} // namespace

void CEnemyEG::SpecialAct()
{
    enemy_act::EnterState(*this);
    SetSpecialMotionMode(*this);
    const float walk = walkSpeed;
    switch (aiState) {
    case kAiIdle:
        if (HasTarget()) {
            enemy_act::Toward(*this, headingToTarget, 0.125f, 0.0f, 0.2f, 1.0f);
        } else {
            Decelerate(*this, 0.3f);
        }
        break;
    case kAiKeepDistance:
        if (status.mark != 0) {
            Skirmish(MarkedRetreat(*this));
        } else {
            Skirmish(Percent(speedPercentA));
        }
        break;
    case kAiWander:
        if ((framesInState & 15) == 0) {
            AddRandomTurn(&headingToTarget, kAnglePi / 2.0f);
        }
        enemy_act::Toward(*this, headingToTarget, 0.05f, walk * 0.5f, 0.02f, 1.0f);
        break;
    case kAiChase:
        if (HasTarget()) {
            enemy_act::Toward(*this, headingToTarget, 0.0625f, walk, 0.03f, 1.0f);
        }
        break;
    case kAiReturn:
        enemy_act::Steer(*this, HeadingToHome(), 0.05f, MoveHeading(), 0.2f, targetSpeed, acceleration, 1.0f);
        break;
    case kAiBrake:
        if (HasTarget()) {
            enemy_act::Toward(*this, headingToTarget, 0.125f, 0.0f, 0.05f, 1.0f);
        } else {
            Decelerate(*this, 0.3f);
        }
        break;
    case kAiAttack:
        Skirmish(std::min(Percent(speedPercentA), 1.6f) - 1.6f);
        break;
    case kAiStagger:
        ActStagger(*this);
        break;
    case kAiDying:
        Decelerate(*this, 0.5f);
        break;
    default:
        break;
    }
}

void CEnemyEG::Skirmish(float x)
{
    const float c = closeness;
    const float base = AngleWrap(headingToTarget + kAnglePi);
    float h = base;
    if (pattern == 0) {
        h = base + RandomSigned((1.0f - c) * kPatternZeroSpread);
    } else if (pattern == 1) {
        h = base + RandomSignedClamped((1.0f - c) * kAnglePi, (1.0f - c) * kAnglePi / 10.0f);
    }
    if ((framesInState & 3) == 2) {
        moveTargetHeading = h;
    }

    float l = 0.0f;
    if (jitter != 0) {
        const float o = RandomSigned(0.1f) + 0.1f;
        const float swing = distanceToTarget < kNearSkirmish ? o : o * 0.1f;
        l = c * 0.2f - (RandomSigned(o * c) + swing);
    } else {
        l = 1.5f * RandomSigned((1.0f - c) * 0.2f);
    }
    if (status.mark != 0) {
        l *= 0.25f;
    }
    if ((framesInState & 3) == 1) {
        moveRate = l;
    }

    const float walk = walkSpeed;
    if (subKind == 1) {
        targetSpeed = x >= 0.0f ? walk + x * walk * c : walk + (1.1f - c) * walk * x;
        acceleration = c * 0.1f;
    } else {
        targetSpeed = walk * (1.0f + c * c * x);
        acceleration = c * c;
    }
    enemy_act::Steer(
        *this, moveTargetHeading, moveRate, MoveHeading(), 0.2f, targetSpeed, acceleration, 1.0f);
}
