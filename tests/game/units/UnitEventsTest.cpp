/*
 * Checks how CUnit::ApplyEvent records an event, shows a pop-up, sets the mark and passes the
 * event to the unit's handler. Each parameterised case starts with a stale pop-up still showing,
 * so the checks can tell a fresh pop-up from one left alone. The other tests cover units that are
 * not registered and the change that event 13 makes to what a unit takes afterwards.
 */
#include <gtest/gtest.h>

#include "UnitsFixture.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitRegistry.h"

namespace {

using units_test::CountingHandler;
using units_test::UnitsTest;

struct EventCase {
    const char* name;
    uint32_t unitKind;
    int16_t kind;
    uint32_t immunity;
    bool hasHandler;
    bool recorded;
    bool handled;
    uint32_t colour; // the pop-up colour afterwards
};

constexpr uint32_t kLoss = 0x000000FF;
constexpr uint32_t kGain = 0x00D0FF60;

class ApplyEventTest : public UnitsTest, public ::testing::WithParamInterface<EventCase> { };

TEST_P(ApplyEventTest, RecordsShowsAndHands)
{
    const EventCase& c = GetParam();
    ObjectTypeRow record {};
    record.unitKind = c.unitKind;
    CUnit source;
    CUnit unit;
    unit.SetTypeRecord(record);
    unit.eventHandler = c.hasHandler ? CountingHandler : nullptr;
    unit.immunityMask = c.immunity;
    unit.popUp.colour = 0x1234; // a pop-up still showing from before
    unit.popUp.framesLeft = 3;
    unit.popUp.counter = 9;
    RegisterUnit(&unit);

    // The result is true only for handled events, and word0 then reads 1. A recorded event stores
    // its kind, source and first value in lastEvent. A shown pop-up gets a new colour, 12 frames
    // and a zeroed counter, while any other case keeps the stale 3 frames and counter 9.
    bool result = unit.ApplyEvent(&source, c.kind, 40, 2, 3);

    EXPECT_EQ(result, c.handled) << c.name;
    EXPECT_EQ(unit.word0, c.handled ? 1 : 0) << c.name;
    EXPECT_EQ(unit.lastEvent.kind, c.recorded ? c.kind : 0) << c.name;
    EXPECT_EQ(unit.lastEvent.source, c.recorded ? &source : nullptr) << c.name;
    EXPECT_EQ(unit.lastEvent.values[0], c.recorded ? 40 : 0) << c.name;
    EXPECT_EQ(unit.popUp.colour, c.colour) << c.name;
    bool shown = c.colour == kLoss || c.colour == kGain;
    EXPECT_EQ(unit.popUp.framesLeft, shown ? 12 : 3) << c.name;
    EXPECT_EQ(unit.popUp.counter, shown ? 0 : 9) << c.name;
    // Kind 5 sets the mark even though it is neither recorded nor handled.
    EXPECT_EQ(unit.status.mark, c.kind == 5 ? 1 : 0) << c.name;
}

// Immunity is one bit per kind. Kind 3 is blocked by bit 3 but is still recorded with its pop-up,
// and kind 33 reads bit 33 - 32 = 1. Kinds 11 and 33 set the colour to 0 without showing a pop-up.
INSTANTIATE_TEST_SUITE_P(Kinds, ApplyEventTest,
    ::testing::Values(EventCase { "damage", 0x20, 1, 0, true, true, true, kLoss },
        EventCase { "sp loss", 0x07, 4, 0, true, true, true, kLoss },
        EventCase { "heal", 0x07, 7, 0, true, true, true, kGain },
        EventCase { "sp regen", 0x80, 10, 0, true, true, true, kGain },
        EventCase { "touch, no pop-up", 0x8000, 11, 0, true, true, true, 0 },
        EventCase { "mark only", 0x20, 5, 0, true, false, false, 0x1234 },
        EventCase { "ignored", 0x20, 6, 0, true, false, false, 0x1234 },
        EventCase { "no handler", 0x20, 1, 0, false, false, false, 0x1234 },
        EventCase { "immune: recorded with pop-up", 0x20, 3, 1u << 3, true, true, false, kLoss },
        EventCase { "immunity of another kind", 0x20, 3, 1u << 1, true, true, true, kLoss },
        EventCase { "kind 33 reads bit 1", 0x20, 33, 1u << 1, true, true, false, 0 }),
    [](const ::testing::TestParamInfo<EventCase>& info) { return "case" + std::to_string(info.index); });

// A unit that is not registered drops events entirely. After it is unregistered, the event
// recorded while it was registered and its word0 remain.
TEST_F(UnitsTest, EventsToAUnitThatIsNotLiveAreDropped)
{
    ObjectTypeRow record {};
    record.unitKind = 0x20;
    CUnit unit;
    unit.SetTypeRecord(record);
    unit.eventHandler = CountingHandler;
    EXPECT_FALSE(unit.ApplyEvent(nullptr, 1, 10));
    EXPECT_EQ(unit.lastEvent.kind, 0);
    RegisterUnit(&unit);
    EXPECT_TRUE(unit.ApplyEvent(nullptr, 1, 10));
    UnregisterUnit(&unit);
    EXPECT_FALSE(unit.ApplyEvent(nullptr, 7, 10));
    EXPECT_EQ(unit.lastEvent.kind, 1);
    EXPECT_EQ(unit.word0, 1);
}

// After event 13, kinds 0x20, 0x40 and 0x80 stop handling kind 1 and stop taking kind 5's mark,
// while 0x01 and 0x8000 carry on. word0 is 1 for the first group because event 13 itself was
// handled.
TEST_F(UnitsTest, AfterTheItemEventOnlyPlayersAndObjectsTakeMore)
{
    struct Case {
        uint32_t kind;
        bool takesMore;
    };
    for (const Case& c : { Case { 0x20, false }, Case { 0x40, false }, Case { 0x80, false }, Case { 0x01, true },
             Case { 0x8000, true } }) {
        ObjectTypeRow record {};
        record.unitKind = c.kind;
        CUnit unit;
        unit.SetTypeRecord(record);
        unit.eventHandler = CountingHandler;
        RegisterUnit(&unit);
        unit.ApplyEvent(nullptr, 13);
        EXPECT_EQ(unit.ApplyEvent(nullptr, 1, 5), c.takesMore) << std::hex << c.kind;
        unit.ApplyEvent(nullptr, 5);
        EXPECT_EQ(unit.status.mark, c.takesMore ? 1 : 0) << std::hex << c.kind;
        EXPECT_EQ(unit.word0, c.takesMore ? 2 : 1) << std::hex << c.kind;
    }
}

} // namespace
