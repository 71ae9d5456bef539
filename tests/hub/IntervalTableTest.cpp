// The hub's interval timers on the wrapping clock, and the client id lists.
#include <gtest/gtest.h>

#include "net/link/IntervalTable.h"
#include "platform/Time.h"

TEST(IntervalTableTest, ArmRefusals)
{
    plat::TestClock clock;
    plat::ScopedClock scoped(&clock);
    CIntervalTable table;
    // A count of 0xFFFF is refused.
    EXPECT_FALSE(table.Init(0xFFFF));
    ASSERT_TRUE(table.Init(2));
    // A period of 0 is refused, slot 2 is out of range for a count of 2, and an already armed slot
    // cannot be armed again.
    EXPECT_FALSE(table.Arm(0, 0, 1));
    EXPECT_FALSE(table.Arm(2, 100, 1));
    EXPECT_TRUE(table.Arm(0, 100, 1));
    EXPECT_FALSE(table.Arm(0, 100, 1));
    EXPECT_FALSE(table.IsDue(1)) << "disarmed";
    EXPECT_FALSE(table.IsDue(7)) << "beyond the count";
}

TEST(IntervalTableTest, NothingFiresEarlyAcrossTheWrap)
{
    // Due times just past the wrap look smaller than the current time to an unsigned comparison.
    plat::TestClock clock(0xFFFFFF00u);
    plat::ScopedClock scoped(&clock);
    CIntervalTable table;
    ASSERT_TRUE(table.Init(1));
    ASSERT_TRUE(table.Arm(0, 1000, 0));
    // Steps 256 and 999 lie past the 32-bit wrap, but every step short of the 1000 ms period still
    // reads as not due.
    for (uint32_t step : { 1u, 255u, 256u, 999u }) {
        clock.Set(0xFFFFFF00u + step);
        table.Sample();
        EXPECT_FALSE(table.IsDue(0)) << step;
    }
    clock.Set(0xFFFFFF00u + 1000u);
    table.Sample();
    EXPECT_TRUE(table.IsDue(0));
    EXPECT_FALSE(table.IsDue(0)) << "armed again for the next period";
}

TEST(IntervalTableTest, FixedRateKeepsItsGridRestartMoves)
{
    plat::TestClock clock(0xFFFFF000u);
    plat::ScopedClock scoped(&clock);
    CIntervalTable table;
    ASSERT_TRUE(table.Init(2));
    // A third argument of 1 gives fixed rate, and 0 schedules from the sampled time.
    ASSERT_TRUE(table.Arm(0, 1000, 1));
    ASSERT_TRUE(table.Arm(1, 1000, 0));
    clock.Advance(1300);
    table.Sample();
    EXPECT_TRUE(table.IsDue(0));
    EXPECT_TRUE(table.IsDue(1));
    EXPECT_EQ(table.DueTime(0), 0xFFFFF000u + 2000u) << "fixed rate: previous due + period";
    EXPECT_EQ(table.DueTime(1), 0xFFFFF000u + 2300u) << "otherwise now + period";

    // `Restart` computes the last sampled time plus the period. With no new sample, that is still
    // 1300 + 1000 = 2300.
    table.Restart(1);
    EXPECT_EQ(table.DueTime(1), 0xFFFFF000u + 2300u);
    clock.Advance(500);
    table.Sample();
    table.Restart(1);
    // After sampling at 1800, `Restart` gives 1800 + 1000 = 2800.
    EXPECT_EQ(table.DueTime(1), 0xFFFFF000u + 2800u);
    table.Disarm(1);
    EXPECT_FALSE(table.IsArmed(1));
    table.Restart(1);
    EXPECT_FALSE(table.IsArmed(1)) << "restart leaves a disarmed slot alone";
}

TEST(ClientIdListTest, AppendsWithinCapacity)
{
    uint16_t ids[3] = {};
    CClientIdList list;
    // Before `Init` the list has no storage, so `Append` fails.
    list.Clear();
    EXPECT_FALSE(list.Append(1));
    list.Init(ids, 3);
    EXPECT_TRUE(list.Append(4));
    EXPECT_TRUE(list.Append(2));
    EXPECT_TRUE(list.Append(0));
    // A fourth id does not fit the capacity of 3.
    EXPECT_FALSE(list.Append(1));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(ids[0], 4);
    EXPECT_EQ(ids[2], 0);
    // `Restart` empties the count but keeps the array, so the next id overwrites `ids[0]`.
    list.Restart();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Append(9));
    EXPECT_EQ(ids[0], 9);
    list.Init(nullptr, 5);
    EXPECT_EQ(list.Capacity(), 3) << "an empty array is not taken";
}
