#include <cmath>

#include "app/Angle.h"
#include "game/enemies/Enemy.h"

namespace {

// The trial turn rate that measures how sharp the coming turn is.
constexpr float kBrakeProbeRate = 0.3f;
// How fast a walking enemy slows and swings round, per radian off its facing.
constexpr float kTurnInPlaceRate = 0.07073553f;

} // namespace

void CEnemy::Steer(float moveTarget, float moveRate, float faceTarget, float faceRate, float targetSpeed,
                   float acceleration, float turnBrake)
{
    if (turnBrake != 0.0f) {
        // A sharp turn lowers the target speed by the share of it the trial turn covers.
        float trial = MoveHeading();
        TurnTowardRate(&trial, moveTarget, moveRate < 0.0f ? -kBrakeProbeRate : kBrakeProbeRate);
        const float d = std::fabs(AngleWrap(trial - MoveHeading()));
        targetSpeed -= d / (turnBrake * kAnglePi) * targetSpeed;
        if (targetSpeed < 0.0f) {
            targetSpeed = 0.0f;
        }
    }
    if (acceleration != 0.0f) {
        ApproachValue(&speed, targetSpeed, acceleration);
    }
    if (moveRate != 0.0f) {
        TurnTowardRate(&MoveHeading(), moveTarget, moveRate);
    }
    if (faceRate != 0.0f) {
        TurnTowardRate(&Facing(), faceTarget, faceRate);
    }
}

void CEnemy::SteerToward(float target, float rate, float targetSpeed, float acceleration, float turnBrake)
{
    Steer(target, rate, target, rate, targetSpeed, acceleration, turnBrake);
}

void CEnemy::SteerFacing(float target, float rate, float targetSpeed, float acceleration, float turnBrake)
{
    Steer(Facing(), rate, target, rate, targetSpeed, acceleration, turnBrake);
}

void CEnemy::TurnInPlace()
{
    if ((enemyFlags & kMotionModeMask) != kMotionWalking) {
        return;
    }
    const float d = std::fabs(AngleWrap(MoveHeading() - Facing()));
    if (d > kAnglePi / 4.0f) {
        const float k = d * kTurnInPlaceRate;
        ApproachValue(&speed, 0.0f, k);
        TurnTowardRate(&Facing(), MoveHeading(), k);
    }
}
