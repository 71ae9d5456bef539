#pragma once
// Angle arithmetic in radians (kept in [-pi, pi]) and in 16-bit angle units (65,536 a turn,
// +-32,768 = +-pi), planar distance and turning toward a target at a limited rate. Points are two
// floats: component 0, then component 1.
#include <cstdint>

constexpr float kAnglePi = 3.1415927f;
constexpr float kAngleTwoPi = 6.2831855f;

// The heading from `from` to `to`: atan2(dy, dx) + pi/2, wrapped once into [-pi, pi].
float HeadingTo(const float* from, const float* to);
float Distance2D(const float* a, const float* b);
// a - b brought into [-pi, pi].
float AngleDifference(float a, float b);
// angle += delta with one correction in the direction of the turn.
void AddWrappedAngle(float* angle, float delta);
// angle += RandomSigned(max), wrapped once each way.
void AddRandomTurn(float* angle, float max);
// value moves the fraction `factor` of the way to `target`.
void ApproachValue(float* value, float target, float factor);

int16_t RadiansToAngle16(float radians);
float Angle16ToRadians(int16_t angle);

// The control word of AngleStep16: mode in bits 16-19, divisor in bits 0-15.
// Mode 0 divides the turn, mode 1 adds a dead zone, mode 2 finishes small turns at once.
constexpr uint32_t AngleStepControl(uint32_t mode, uint32_t divisor)
{
    return ((mode & 0xFu) << 16) | (divisor & 0xFFFFu);
}

// The step, in 16-bit units, that turns `from` toward `to` the short way (limited to 0x6000). Only
// the low 16 bits of `from` and `to` count. A divisor of 0 counts as 1.
int32_t AngleStep16(int32_t from, int32_t to, uint32_t control);
// AngleStep16 on two angles in radians, answered in radians.
float TurnStep(float a, float b, uint32_t control);
// Turns the angle by AngleStep16 toward the target; the result stays in [-pi, pi).
void TurnToward(float* angle, float target, uint32_t control);
// Turns the angle by the fraction `rate` (-1..1) of the short way to the target; a negative rate
// turns toward the opposite direction.
void TurnTowardRate(float* angle, float target, float rate);
