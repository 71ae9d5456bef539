/*
 * Checks the status icon CUnit chooses, when RecomputeStats chooses it, the flag word sent to
 * clients and the byte layout of the status snapshot. The icon and flag tests bind a fixture
 * CharacterRecord to a CPlayerUnit and set ailments, timers and stat modifiers on the unit or the
 * record. They then read back statusIcon, ComputeClientFlags or the bytes written by
 * CopyStatusSnapshot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "UnitsFixture.h"
#include "game/records/GameRecords.h"
#include "game/players/CharacterRecord.h"
#include "game/records/GameConstants.h"
#include "game/units/PlayerUnit.h"
#include "platform/ByteReader.h"

namespace {

using units_test::UnitsTest;

// The slow and haste factors the skills set: single-precision products, compared with 1.2 as floats.
constexpr float kSlowFactor = gameconst::kSlowSpeedFactor;
constexpr float kHasteFactor = gameconst::kHasteSpeedFactor;

// Each case carries a setter for the unit and its record, the icon showing before the choice, and
// the icon expected after it.
struct IconCase {
    const char* name;
    std::function<void(CUnit&, CharacterRecord&)> set;
    int32_t shownBefore;
    int32_t expected;
};

class IconTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        record.unitKind = 7;
        unit.SetPlayerRecord(record);
    }
    CharacterRecord record;
    CPlayerUnit unit;
};

TEST_F(IconTest, ChoosesByPriorityAndKeepsTheShownIcon)
{
    // When several conditions are active, priority decides between them. D beats A, B beats
    // poison, HP regeneration beats SP decay, and a lowered stat beats a raised one. The exception
    // is when the icon already shown is still among the active ones, in which case it is kept.
    // Speed and modifier icons need their timers running. State 2 shows nothing even over a shown
    // icon, while state 1 still chooses.
    const std::vector<IconCase> cases = {
        { "nothing", [](CUnit&, CharacterRecord&) {}, 5, -1 },
        { "D before A", [](CUnit& u, CharacterRecord&) { u.status.ailmentA = 9; u.status.ailmentD = 9; }, -1, 1 },
        { "A shown stays", [](CUnit& u, CharacterRecord&) { u.status.ailmentA = 9; u.status.ailmentD = 9; }, 5, 5 },
        { "B", [](CUnit& u, CharacterRecord&) { u.status.ailmentB = 9; u.status.poisonTimer = 9; }, -1, 4 },
        { "C", [](CUnit& u, CharacterRecord&) { u.status.ailmentC = -2; }, -1, 3 },
        { "slow", [](CUnit& u, CharacterRecord&) { u.status.speedTimer = 9; u.status.speedFactor = kSlowFactor; }, -1, 2 },
        { "haste", [](CUnit& u, CharacterRecord&) { u.status.speedTimer = 9; u.status.speedFactor = kHasteFactor; }, -1,
            22 },
        { "speed factor without its timer", [](CUnit& u, CharacterRecord&) { u.status.speedFactor = kSlowFactor; }, -1,
            -1 },
        { "raised stat 0",
            [](CUnit&, CharacterRecord& r) {
                r.statModifiers[0] = 5;
                r.modifierTimers[0] = 9;
            },
            -1, 23 },
        { "lowered element 13",
            [](CUnit&, CharacterRecord& r) {
                r.statModifiers[13] = -5;
                r.modifierTimers[13] = 9;
            },
            -1, 18 },
        { "lowered stat 2 before raised stat 4",
            [](CUnit&, CharacterRecord& r) {
                r.statModifiers[4] = 5;
                r.modifierTimers[4] = 9;
                r.statModifiers[2] = -5;
                r.modifierTimers[2] = 9;
            },
            -1, 9 },
        { "untimed modifier 3 shows nothing",
            [](CUnit&, CharacterRecord& r) {
                r.statModifiers[3] = 5;
                r.modifierTimers[3] = 9;
            },
            -1, -1 },
        { "modifier with its timer run out",
            [](CUnit&, CharacterRecord& r) { r.statModifiers[1] = 5; }, -1, -1 },
        { "HP regeneration", [](CUnit& u, CharacterRecord&) { u.status.hpRegenTimer = 9; u.status.spDecayTimer = 9; },
            -1, 20 },
        { "SP regeneration", [](CUnit& u, CharacterRecord&) { u.status.spRegenTimer = 9; }, -1, 21 },
        { "poison", [](CUnit& u, CharacterRecord&) { u.status.poisonTimer = 9; u.status.spDecayTimer = 9; }, -1, 0 },
        { "SP decay shown stays below poison", [](CUnit& u, CharacterRecord&) { u.status.poisonTimer = 9; u.status.spDecayTimer = 9; },
            6, 6 },
        { "state 1 still chooses", [](CUnit& u, CharacterRecord&) { u.state = 1; u.status.ailmentA = 9; }, -1, 5 },
        { "state 2 shows none", [](CUnit& u, CharacterRecord&) { u.state = 2; u.status.ailmentA = 9; }, 5, -1 },
    };
    // The record is rebound before each setter, and statusIcon is preset to the case's shown icon
    // so the kept-icon cases can be told apart.
    for (const IconCase& c : cases) {
        unit.SetPlayerRecord(record);
        c.set(unit, record);
        unit.statusIcon = c.shownBefore;
        unit.ChooseStatusIcon();
        EXPECT_EQ(unit.statusIcon, c.expected) << c.name;
    }
}

TEST_F(UnitsTest, TheIconIsNotChosenInTownNorInModesAbove0)
{
    ObjectTypeRow record {};
    record.unitKind = 0x8000; // a placed object: no stats, only the icon and flags
    CUnit unit;
    unit.SetTypeRecord(record);
    unit.status.ailmentD = 9;
    struct Case {
        int32_t areaKind;
        int32_t mode;
        int32_t icon;
    };
    // The icon is chosen only when the area kind is not 0 and the mode is 0 or below. Otherwise
    // the preset 7 is left, and when the icon is chosen ailmentD gives 1.
    for (const Case& c : { Case { 0, -1, 7 }, Case { 0, 0, 7 }, Case { 1, 1, 7 }, Case { 1, -1, 1 }, Case { 2, 0, 1 } }) {
        modes->kind = c.areaKind;
        unit.statusIcon = 7;
        unit.RecomputeStats(c.mode);
        EXPECT_EQ(unit.statusIcon, c.icon) << c.areaKind << " " << c.mode;
    }
}

TEST_F(IconTest, TheFlagWordCountsModifiersAndShowsTimersAndState)
{
    record.statModifiers[0] = 3;
    record.statModifiers[3] = 1; // untimed modifiers count too
    record.statModifiers[9] = -2;
    unit.status.spRegenTimer = 1;
    unit.status.ailmentC = -1;
    unit.status.speedTimer = 4;
    unit.state = 13;
    // The low nibble counts raised modifiers: indices 0 and 3 give 2. The next nibble counts
    // lowered ones: index 9 gives 1. The timers, the ailment and the state fill the higher bits.
    EXPECT_EQ(unit.ComputeClientFlags(), 0x2u | (0x1u << 4) | (1u << 16) | (1u << 20) | (1u << 24) | (5u << 25));

    // Sixteen does not fit in four bits: the counts keep their low four bits.
    for (int i = 0; i < 16; ++i)
        record.statModifiers[i] = -1;
    unit.status = StatusBlock {};
    unit.state = 0;
    // With status reset and state 0, nothing else sets a bit, so the whole word is 0.
    EXPECT_EQ(unit.ComputeClientFlags(), 0u);

    unit.clientFlags = 0x01FF00A5u;
    // EqualFlagsHigh compares only bits 16 to 24, so a difference in bit 16 fails while the low
    // sixteen bits are ignored. EqualFlagsLow compares only the low sixteen bits.
    EXPECT_TRUE(unit.EqualFlagsHigh(0xFFFF0000u)); // bits 25 and up are not compared
    EXPECT_TRUE(unit.EqualFlagsHigh(0x01FF0000u));
    EXPECT_FALSE(unit.EqualFlagsHigh(0x01FE00A5u));
    EXPECT_TRUE(unit.EqualFlagsLow(0xFF0000A5u));
    EXPECT_FALSE(unit.EqualFlagsLow(0x01FF00A4u));
}

TEST_F(IconTest, TheStatusSnapshotIsWrittenFieldByFieldLittleEndian)
{
    unit.state = 1;
    unit.status.mark = 0x0102;
    unit.status.chances[0] = 3;
    unit.status.chances[4] = -2;
    unit.status.spRegenTimer = 0x1234;
    unit.status.speedTimer = 749;
    unit.status.speedFactor = 0.5f;
    record.statModifiers[0] = -5;
    record.statModifiers[15] = 0x0A0B;
    record.modifierTimers[1] = 300;
    unit.hp = 100;
    unit.sp = -1;
    unit.maxHp = 0x7FFF;
    unit.maxSp = 2;
    unit.statusIcon = 22;

    plat::ByteWriter out;
    // Fields go out low byte first as 16-bit values in this order: state, mark, five chances, nine
    // timers. Then come the speed factor as a 32-bit float, sixteen modifiers and sixteen modifier
    // timers. Last come HP, SP, their maxima, and the icon in four bytes.
    unit.CopyStatusSnapshot(out);

    std::vector<uint8_t> expected = {
        0x01, 0x00, // state
        0x02, 0x01, // mark
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFF, // chances
        0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xED, 0x02, // nine timers
        0x00, 0x00, 0x00, 0x3F, // speed factor 0.5f
    };
    // Modifier 0 holds -5 and modifier 15 holds 0x0A0B. Modifier timer 1, set to 300, sits at
    // bytes 2 and 3 of the timer block.
    std::vector<uint8_t> modifiers(32, 0);
    modifiers[0] = 0xFB;
    modifiers[1] = 0xFF;
    modifiers[30] = 0x0B;
    modifiers[31] = 0x0A;
    std::vector<uint8_t> timers(32, 0);
    timers[2] = 0x2C;
    timers[3] = 0x01;
    expected.insert(expected.end(), modifiers.begin(), modifiers.end());
    expected.insert(expected.end(), timers.begin(), timers.end());
    for (uint8_t b : { 0x64, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0x00, 0x16, 0x00, 0x00, 0x00 })
        expected.push_back(b);
    // The size check ties the expected layout to kStatusSnapshotBytes before the bytes are
    // compared.
    ASSERT_EQ(expected.size(), kStatusSnapshotBytes);
    EXPECT_EQ(out.Bytes(), expected);
}

} // namespace
