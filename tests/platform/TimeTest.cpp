/*
 * Checks millisecond readings and Elapsed across the 32-bit wrap with an installed test clock, and
 * that the real clock is used again once the scope ends.
 */
#include "platform/Time.h"

#include <gtest/gtest.h>

TEST(Time, IntervalsAcrossTheWrap)
{
    plat::TestClock clock;
    plat::ScopedClock installed(&clock);
    const uint32_t start = plat::TimeMs();
    EXPECT_EQ(start, 0xFFFFF000u);

    const struct {
        uint32_t advance;
        uint32_t elapsed;
    } steps[] = {{0x800, 0x800}, {0x800, 0x1000}, {0x10, 0x1010}, {1000, 0x1010 + 1000}};
    for (const auto& s : steps) {
        clock.Advance(s.advance);
        EXPECT_EQ(plat::Elapsed(plat::TimeMs(), start), s.elapsed);
    }
    // After the wrap the reading is smaller than the start, yet the interval is right.
    EXPECT_LT(plat::GetTickCount(), start);
    EXPECT_GE(plat::Elapsed(plat::timeGetTime(), start), 0x1000u);
    clock.Set(5);
    // Reading 5 against a start of 0xFFFFFFFB: five steps up to the wrap plus five after it give
    // 10.
    EXPECT_EQ(plat::Elapsed(plat::TimeMs(), 0xFFFFFFFBu), 10u);
}

TEST(Time, RealClockMovesForward)
{
    const uint32_t a = plat::TimeMs();
    plat::TestClock clock(123);
    {
        plat::ScopedClock installed(&clock);
        EXPECT_EQ(plat::TimeMs(), 123u);
    }
    const uint32_t b = plat::TimeMs();
    EXPECT_LT(plat::Elapsed(b, a), 60000u);
}
