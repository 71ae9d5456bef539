/*
 * Checks the queue of delayed heals. QueueDelayedEvent holds a heal for a unit, and each
 * UpdateDelayedEvents call counts one frame; the heal arrives through the unit's event handler on
 * the tenth. Two registered units use a CountingHandler, and word0 shows how many heals arrived.
 */
#include <gtest/gtest.h>

#include "UnitsFixture.h"
#include "game/units/DelayedEvents.h"
#include "game/units/UnitRegistry.h"

namespace {

using units_test::CountingHandler;
using units_test::UnitsTest;

class DelayedEventsTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        // Empties the queue, as the last test shows, so no heal from another test arrives here.
        ResetUnitRules();
        record.unitKind = 0x20;
        for (CUnit& unit : units) {
            unit.SetTypeRecord(record);
            unit.eventHandler = CountingHandler;
            RegisterUnit(&unit);
        }
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            UpdateDelayedEvents();
    }

    ObjectTypeRow record {};
    CUnit units[2];
};

TEST_F(DelayedEventsTest, AHealArrivesAfterTenFramesInStateZero)
{
    QueueDelayedEvent(&units[0], 30);
    Frames(9);
    EXPECT_EQ(units[0].word0, 0);
    Frames(1);
    EXPECT_EQ(units[0].word0, 1);
    EXPECT_EQ(units[0].lastEvent.kind, kEventHeal);
    EXPECT_EQ(units[0].lastEvent.values[0], 30);
    Frames(20);
    EXPECT_EQ(units[0].word0, 1) << "delivered once";
}

TEST_F(DelayedEventsTest, AHealIsLostWhenItsUnitLeavesStateZeroOrTheRegistry)
{
    QueueDelayedEvent(&units[0], 30);
    QueueDelayedEvent(&units[1], 30);
    // Leaving state 0 or the registry for a single frame loses the heal, even though both are
    // restored before it is due.
    Frames(5);
    units[0].state = 2;
    UnregisterUnit(&units[1]);
    Frames(1);
    units[0].state = 0;
    RegisterUnit(&units[1]);
    Frames(20);
    EXPECT_EQ(units[0].word0, 0);
    EXPECT_EQ(units[1].word0, 0);
}

TEST_F(DelayedEventsTest, TheSeventeenthEventIsDroppedAndAResetEmptiesTheQueue)
{
    // The queue holds sixteen events, so the seventeenth is dropped.
    for (int i = 0; i < 17; ++i)
        QueueDelayedEvent(&units[0], 1);
    Frames(10);
    EXPECT_EQ(units[0].word0, 16);
    QueueDelayedEvent(&units[1], 1);
    ResetUnitRules();
    Frames(10);
    EXPECT_EQ(units[1].word0, 0);
}

} // namespace
