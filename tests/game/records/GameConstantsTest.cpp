// The shared timing and size values: the durations truncate to one under the round number, and the
// speed factors are single-precision products.
#include <gtest/gtest.h>

#include "game/records/GameConstants.h"

using namespace gameconst;

TEST(GameConstants, DurationsAreTruncatedAtTheDefaultSpeed)
{
    struct Case {
        const char* name;
        int16_t value;
        int16_t expected;
    };
    // The values are compared exactly as int16, so a constant that came out even one frame off
    // fails, for example 4500 where 4499 is expected.
    const Case cases[] = {
        {"SP regeneration", kSpRegenFrames, 4499},        {"HP regeneration", kHpRegenFrames, 4499},
        {"haste", kHasteFrames, 7499},                    {"stat raise", kStatRaiseFrames, 7499},
        {"element raise", kElementRaiseFrames, 7499},     {"SP decay", kSpDecayFrames, 4499},
        {"player ailment A", kPlayerAilmentAFrames, 374}, {"player ailment B", kPlayerAilmentBFrames, 249},
        {"player ailment C", kPlayerAilmentCFrames, 249}, {"poison", kPoisonFrames, 4499},
        {"player ailment D", kPlayerAilmentDFrames, 374}, {"player slow", kPlayerSlowFrames, 749},
        {"player element lower", kPlayerElementLowerFrames, 749},
        {"player stat lower", kPlayerStatLowerFrames, 749},
        {"enemy ailment A", kEnemyAilmentAFrames, 749},   {"enemy ailment B", kEnemyAilmentBFrames, 499},
        {"enemy ailment C", kEnemyAilmentCFrames, 499},   {"enemy ailment D", kEnemyAilmentDFrames, 749},
        {"enemy slow", kEnemySlowFrames, 1499},           {"enemy element lower", kEnemyElementLowerFrames, 1499},
        {"enemy stat lower", kEnemyStatLowerFrames, 1499},
    };
    // The name is printed because the values repeat, and several constants share 4499, 7499 or
    // 749.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(GameConstants, SpeedFactorsAreFloatProducts)
{
    // The status icon compares a factor with the default speed as floats: slow is below it, haste above.
    EXPECT_EQ(kSlowSpeedFactor, 1.2f * 0.5f);
    EXPECT_EQ(kHasteSpeedFactor, 1.2f * 1.75f);
    EXPECT_LT(kSlowSpeedFactor, kDefaultSpeed);
    EXPECT_GT(kHasteSpeedFactor, kDefaultSpeed);
    // The tolerance of 1e-9 is finer than the gap between float 0.6 as a double (0.6000000238) and
    // 0.6 itself, so a double 0.6 would fail.
    EXPECT_NEAR(static_cast<double>(kSlowSpeedFactor), 0.6000000238, 1e-9);
    EXPECT_NEAR(static_cast<double>(kHasteSpeedFactor), 2.1, 1e-6);
    // A few units in the last place are allowed here, because the reciprocal may be computed
    // differently from this division.
    EXPECT_FLOAT_EQ(kInverseDefaultSpeed, 1.0f / 1.2f);
}

TEST(GameConstants, Sizes)
{
    struct Case {
        float value;
        float expected;
    };
    // The spans are expected as exact opposites, for example -8400 and 8400.
    const Case cases[] = {{kActorNearDistance, 7000.0f}, {kFieldSideX, 48000.0f},      {kFieldSideZ, 48000.0f},
                          {kSpanMinorNegative, -8400.0f}, {kSpanMinorPositive, 8400.0f}, {kSpanInnerNegative, -7200.0f},
                          {kSpanInnerPositive, 7200.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected);
}
