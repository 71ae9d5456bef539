#include "app/Angle.h"
#include "app/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPi = kAnglePi;

} // namespace

TEST(Angle16, ConversionsBetweenRadiansAndUnits)
{
    struct Case {
        float radians;
        int16_t units;
    };
    const Case toUnits[] = {
        {kPi / 2, 16384},  {-kPi / 2, -16384}, {0.0f, 0},      {kPi / 4, 8192},
        {-kPi, -32768},    {kPi, -32768},      // +pi is 32768, whose low 16 bits read as -32768
        {1.0f, 10430},     {-1.0f, -10430},    // truncation toward zero
    };
    for (const Case& c : toUnits)
        EXPECT_EQ(RadiansToAngle16(c.radians), c.units) << c.radians;

    // Values the conversion cannot hold give the processor's indefinite integer, whose low bits are 0.
    EXPECT_EQ(RadiansToAngle16(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RadiansToAngle16(1e30f), 0);

    EXPECT_EQ(Angle16ToRadians(-32768), -kPi);
    EXPECT_FLOAT_EQ(Angle16ToRadians(16384), kPi / 2);
    EXPECT_EQ(Angle16ToRadians(0), 0.0f);
}

TEST(Angle16, StepTowardTarget)
{
    struct Case {
        int32_t from, to;
        uint32_t mode, divisor;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 1000, 0, 16, 1000},      // divisor 16 turns the whole way
        {0, 1000, 0, 32, 500},       // larger divisors a fraction of it
        {1000, 0, 0, 16, -1000},     //
        {0, 30, 1, 16, 0},           // mode 1: dead zone below 0x400
        {0, 100, 1, 16, 100},        // mode 1 past the dead zone divides
        {0, 30, 2, 99, 30},          // mode 2: a small rest is done at once
        {0, 100, 2, 32, 50},         //
        {0, 40000, 0, 16, -0x6000},  // 40000 is the short way backwards, and limited
        {32000, -32000, 0, 16, 1536},// across the +-32768 seam the short way is forward
        {5, 5, 0, 16, 0},            //
        {0, 1, 0, 32, 1},            // a quotient of 0 becomes 1
        {0, 1000, 3, 16, 0x3E80},    // other modes use the finer scale unchanged
        {0, 1000, 0, 0, 0x3E80},     // a zero divisor counts as 1 instead of dividing by zero
        {0x10000, 0x103E8, 0, 16, 1000}, // only the low 16 bits count
        {0, 0x8000, 0, 16, 0x6000},  // exactly half a turn goes forward
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleStep16(c.from, c.to, AngleStepControl(c.mode, c.divisor)), c.expected)
            << c.from << " -> " << c.to << " mode " << c.mode << " divisor " << c.divisor;
}

TEST(Angle16, TurnTowardAndTurnStep)
{
    float angle = 0.0f;
    TurnToward(&angle, kPi / 2, AngleStepControl(0, 16));
    EXPECT_FLOAT_EQ(angle, kPi / 2);
    angle = 0.0f;
    TurnToward(&angle, kPi / 2, AngleStepControl(0, 32));
    EXPECT_FLOAT_EQ(angle, kPi / 4);

    // Across the seam the 16-bit wrap lands the result inside [-pi, pi).
    angle = 3.0f;
    TurnToward(&angle, -3.0f, AngleStepControl(0, 16));
    EXPECT_NEAR(angle, -3.0f, 1e-4f);
    angle = kPi - 0.01f;
    TurnToward(&angle, -kPi + 0.01f, AngleStepControl(0, 16));
    EXPECT_GE(angle, -kPi);
    EXPECT_LT(angle, kPi);

    EXPECT_FLOAT_EQ(TurnStep(0.0f, kPi / 2, AngleStepControl(0, 32)), kPi / 4);
    EXPECT_NEAR(TurnStep(3.0f, -3.0f, AngleStepControl(0, 16)), 2 * kPi - 6.0f, 1e-4f);
}

TEST(Angle, HeadingAndDistance)
{
    const float origin[2] = {0, 0};
    const struct {
        float to[2];
        float heading;
    } cases[] = {
        {{1, 0}, kPi / 2},
        {{-1, -1}, -kPi / 4},    // -3pi/4 + pi/2
        {{0, 1}, kPi},           // pi exactly is not wrapped
        {{-1, 0.001f}, -kPi / 2 - 0.001f}, // atan2 near pi, plus pi/2, wraps once
        {{0, -1}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(HeadingTo(origin, c.to), c.heading, 1e-5f) << c.to[0] << "," << c.to[1];

    const float a[2] = {1, 2}, b[2] = {4, 6};
    EXPECT_EQ(Distance2D(a, b), 5.0f);
    EXPECT_EQ(Distance2D(b, b), 0.0f);
}

TEST(Angle, DifferenceAndWrappedAdd)
{
    const struct {
        float a, b, expected;
    } diffs[] = {
        {0.5f, 0.2f, 0.3f},
        {3.0f, -3.0f, 6.0f - 2 * kPi},
        {-3.0f, 3.0f, 2 * kPi - 6.0f},
        {20.0f, 0.0f, 20.0f - 6 * kPi},
        {1e6f, 0.0f, std::remainder(1e6f, 2 * kPi)},
    };
    for (const auto& d : diffs)
        EXPECT_NEAR(AngleDifference(d.a, d.b), d.expected, 1e-3f) << d.a << " - " << d.b;
    // Far outside a turn the answer still lands in range instead of looping for ever.
    const float huge = AngleDifference(1e30f, 0.0f);
    EXPECT_LE(std::fabs(huge), kPi);
    EXPECT_TRUE(std::isnan(AngleDifference(std::numeric_limits<float>::quiet_NaN(), 0.0f)));

    const struct {
        float angle, delta, expected;
    } adds[] = {
        {3.0f, 0.5f, 3.5f - 2 * kPi}, // past pi going up
        {-3.0f, -0.5f, 2 * kPi - 3.5f},
        {1.0f, 0.5f, 1.5f},
        {4.0f, -0.1f, 3.9f},          // corrected only in the direction of the turn
        {-4.0f, 0.1f, -3.9f},
    };
    for (const auto& c : adds) {
        float angle = c.angle;
        AddWrappedAngle(&angle, c.delta);
        EXPECT_NEAR(angle, c.expected, 1e-6f) << c.angle << " + " << c.delta;
    }
}

TEST(Angle, ApproachAndRandomTurn)
{
    float v = 0.0f;
    ApproachValue(&v, 10.0f, 0.25f);
    EXPECT_EQ(v, 2.5f);
    ApproachValue(&v, 2.5f, 100.0f);
    EXPECT_EQ(v, 2.5f);

    SeedMtRandom(7);
    float angle = 3.0f;
    bool moved = false;
    for (int i = 0; i < 1000; ++i) {
        const float before = angle;
        AddRandomTurn(&angle, 1.0f);
        ASSERT_GE(angle, -kPi);
        ASSERT_LE(angle, kPi);
        moved |= angle != before;
    }
    EXPECT_TRUE(moved);
}

TEST(Angle, TurnTowardRate)
{
    const struct {
        float angle, target, rate, expected;
    } cases[] = {
        {2.8f, -3.0f, 0.5f, 3.0416f},   // half of the short way through +pi
        {3.0f, -3.0f, 1.0f, -3.0f},
        {3.0f, -3.0f, 5.0f, -3.0f},     // rates above 1 count as 1
        {0.0f, 1.0f, 0.5f, 0.5f},
        {-0.5f, -1.5f, 0.5f, -1.0f},
        {1.0f, 1.0f, 0.5f, 1.0f},
        {0.0f, 0.0f, -0.5f, kPi / 2},   // turning away: toward the opposite direction
        {0.0f, 0.0f, -1.0f, kPi},
        {0.0f, 0.0f, -9.0f, kPi},       // rates below -1 count as -1
    };
    for (const auto& c : cases) {
        float angle = c.angle;
        TurnTowardRate(&angle, c.target, c.rate);
        EXPECT_NEAR(angle, c.expected, 1e-4f) << c.angle << " -> " << c.target << " at " << c.rate;
    }
}
