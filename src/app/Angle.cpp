#include "app/Angle.h"

#include "app/Random.h"

#include <cmath>

namespace {

constexpr double kPiD = static_cast<double>(kAnglePi);

float WrapOnce(float a)
{
    if (a > kAnglePi)
        a -= kAngleTwoPi;
    if (a < -kAnglePi)
        a += kAngleTwoPi;
    return a;
}

// Truncates toward zero like the processor's conversion: values it cannot hold (and NaN) become
// the integer-indefinite value 0x80000000 instead of undefined behaviour.
int32_t TruncateToInt32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

float HeadingTo(const float* from, const float* to)
{
    const float heading = std::atan2(to[1] - from[1], to[0] - from[0]) + kAnglePi / 2.0f;
    return WrapOnce(heading);
}

float Distance2D(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    return std::sqrt(dx * dx + dy * dy);
}

float AngleDifference(float a, float b)
{
    float d = a - b;
    if (!std::isfinite(d))
        return d;
    // Far outside one turn, stepping by 2 pi would stop moving the value; reduce it first.
    if (std::fabs(d) > 64.0f * kAnglePi)
        d = static_cast<float>(std::remainder(static_cast<double>(d), static_cast<double>(kAngleTwoPi)));
    while (d > kAnglePi)
        d -= kAngleTwoPi;
    while (d < -kAnglePi)
        d += kAngleTwoPi;
    return d;
}

void AddWrappedAngle(float* angle, float delta)
{
    *angle += delta;
    if (delta > 0.0f) {
        if (*angle > kAnglePi)
            *angle -= kAngleTwoPi;
    } else if (*angle < -kAnglePi) {
        *angle += kAngleTwoPi;
    }
}

void AddRandomTurn(float* angle, float max) { *angle = WrapOnce(*angle + RandomSigned(max)); }

void ApproachValue(float* value, float target, float factor)
{
    if (target != *value)
        *value += (target - *value) * factor;
}

int16_t RadiansToAngle16(float radians)
{
    // In double so that pi/2 lands on 16384 exactly.
    const double units = (static_cast<double>(radians) + kPiD) * 32768.0 / kPiD - 32768.0;
    return static_cast<int16_t>(static_cast<uint16_t>(TruncateToInt32(units)));
}

float Angle16ToRadians(int16_t angle) { return static_cast<float>(angle * kPiD / 32768.0); }

int32_t AngleStep16(int32_t from, int32_t to, uint32_t control)
{
    const int32_t d = static_cast<int16_t>(to) - static_cast<int16_t>(from);
    if (d == 0)
        return 0;
    // A whole turn is 0x100000 in this finer scale.
    int32_t f = (d & 0xFFFF) * 16;
    bool negative = false;
    if (f > 0x80000) {
        f = 0x100000 - f;
        negative = true;
    }
    const uint32_t mode = (control >> 16) & 0xFu;
    uint32_t divisor = control & 0xFFFFu;
    if (divisor == 0)
        divisor = 1;
    auto divide = [&] {
        f = static_cast<int32_t>(static_cast<uint32_t>(f) / divisor);
        if (f == 0)
            f = 1;
    };
    switch (mode) {
    case 0:
        divide();
        break;
    case 1:
        if (f < 0x400)
            return 0;
        divide();
        break;
    case 2:
        if (f < 0x400)
            f /= 16;
        else
            divide();
        break;
    default:
        break;
    }
    if (f > 0x6000)
        f = 0x6000;
    return negative ? -f : f;
}

float TurnStep(float a, float b, uint32_t control)
{
    const int32_t step = AngleStep16(RadiansToAngle16(a), RadiansToAngle16(b), control);
    return Angle16ToRadians(static_cast<int16_t>(step));
}

void TurnToward(float* angle, float target, uint32_t control)
{
    const int16_t a16 = RadiansToAngle16(*angle);
    const int32_t step = AngleStep16(a16, RadiansToAngle16(target), control);
    *angle = Angle16ToRadians(static_cast<int16_t>(static_cast<uint16_t>(a16 + step)));
}

namespace {

// The difference e = target - current taken the short way round (both within one turn).
float ShortWay(float e)
{
    if (e > kAnglePi)
        e = -(kAngleTwoPi - e);
    if (e < -kAnglePi)
        e += kAngleTwoPi;
    return e;
}

} // namespace

void TurnTowardRate(float* angle, float target, float rate)
{
    if (rate > 1.0f)
        rate = 1.0f;
    if (rate < -1.0f)
        rate = -1.0f;
    if (rate < 0.0f) {
        // Turn away: move toward the opposite direction, then settle there through the r = 1 path.
        const float goal = WrapOnce(target + kAnglePi);
        const float moved = WrapOnce(*angle + -rate * ShortWay(goal - *angle));
        target = moved;
        rate = 1.0f;
    }
    float current = *angle;
    if (current < 0.0f)
        current += kAngleTwoPi;
    if (target < 0.0f)
        target += kAngleTwoPi;
    const float e = target - current;
    if (e == 0.0f)
        return;
    *angle = WrapOnce(current + rate * ShortWay(e));
}
