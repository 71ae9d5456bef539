/*
 * Tests for boss effects, the table that holds them, and the boss mode state. A CBossEffect moves
 * through numbered phases one Step at a time and clears alive when its life ends. A
 * CBossEffectTable is installed globally with SetBossEffectTable so that AddBossEffect and
 * GetBossEffect reach it. Each table Update steps the effects, deletes those that died on an
 * earlier update, and moves a fade of two values toward 1 and 0. The CBossModeState tests map each
 * mode given to SetMode onto the stored mode and flag bits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/BossEffect.h"
#include "model/BossModeState.h"

namespace {

// A table installed as the current one for the length of a test.
class BossEffectTableTest : public ::testing::Test {
protected:
    // The global functions act on whichever table is installed, so each fixture test installs its
    // own.
    void SetUp() override { SetBossEffectTable(&table); }
    void TearDown() override
    {
        // Clear deletes any effects still in slots before the table is uninstalled, so no test
        // leaves effects behind.
        table.Clear();
        SetBossEffectTable(nullptr);
    }
    // The returned slot is the new effect's index, or -1 when it was refused; x tells the effects
    // apart in later checks.
    int32_t AddAt(float x)
    {
        const plat::Vec4 a{x, 0, 0, 1};
        return AddBossEffect(a, nullptr, 1.0);
    }
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            table.Update();
    }

    CBossEffectTable table;
};

TEST(CBossEffect, PhasesLastTheirStepsAndTheLifeEndsOnThe160thStep)
{
    const plat::Vec4 a{1, 2, 3, 4};
    CBossEffect effect(a, nullptr, 2.5f);
    struct Case {
        int steps;  // in total, from a new effect
        int32_t phase;
        int32_t count;
        uint8_t alive;
    };
    const Case cases[] = {
        {1, 2, 0, 1},     // phase 1 ends at once
        {36, 2, 35, 1},   // the last step of phase 2
        {37, 3, 0, 1},
        {98, 4, 0, 1},    // 1 + 36 + 61
        {119, 5, 0, 1},   // + 21
        {159, 5, 40, 1},  // + 40: still alive
        {160, 5, 41, 0},
    };
    // done carries over between cases, so each case steps only the difference from the previous
    // total.
    int done = 0;
    for (const Case& c : cases) {
        for (; done < c.steps; ++done)
            effect.Step();
        EXPECT_EQ(effect.phase, c.phase) << c.steps;
        EXPECT_EQ(effect.count, c.count) << c.steps;
        EXPECT_EQ(effect.alive, c.alive) << c.steps;
    }
}

TEST(CBossEffect, PointBIsZeroWhenNoneIsGiven)
{
    const plat::Vec4 a{1, 2, 3, 4}, b{5, 6, 7, 8};
    CBossEffect withB(a, &b, 0.5f), withoutB(a, nullptr, 0.5f);
    EXPECT_EQ(withB.pointB.z, 7.0f);
    // Without a second point, pointB is all zeros, including w.
    EXPECT_EQ(withoutB.pointB.x, 0.0f);
    EXPECT_EQ(withoutB.pointB.w, 0.0f);
    EXPECT_EQ(withoutB.positionA.w, 4.0f);
    EXPECT_EQ(withoutB.phase, 1);
    EXPECT_EQ(withoutB.alive, 1);
}

TEST_F(BossEffectTableTest, AnEffectLivesThrough159UpdatesAndIsFreedByThe161st)
{
    const plat::Vec4 a{1, 2, 3, 1}, b{4, 5, 6, 1};
    // The first effect in an empty table takes slot 0.
    const int32_t slot = AddBossEffect(a, &b, 3);
    ASSERT_EQ(slot, 0);
    CBossEffect* effect = GetBossEffect(slot);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->value, 3.0f);
    EXPECT_EQ(effect->pointB.y, 5.0f);
    Updates(159);
    EXPECT_TRUE(table.IsAlive(effect));
    // The 160th step ends its life; the slot is held until the next update deletes it.
    Updates(1);
    EXPECT_FALSE(table.IsAlive(effect));
    // The dead effect still occupies its slot until the next Update deletes it.
    EXPECT_EQ(GetBossEffect(slot), effect);
    Updates(1);
    EXPECT_EQ(GetBossEffect(slot), nullptr);
    EXPECT_EQ(AddAt(0), slot);
}

TEST_F(BossEffectTableTest, AFullTableRefusesTheNextEffectAndReusesTheFirstFreedSlot)
{
    for (int32_t i = 0; i < CBossEffectTable::kSlotCount; ++i)
        ASSERT_EQ(AddAt(static_cast<float>(i)), i);
    // The refused effect is deleted at once (the sanitizer build reports a leak otherwise).
    EXPECT_EQ(AddAt(-1), -1);
    // The last slot still holds the effect added last (x 1023), not the refused one.
    EXPECT_EQ(GetBossEffect(CBossEffectTable::kSlotCount - 1)->positionA.x, 1023.0f);

    GetBossEffect(7)->alive = 0;
    GetBossEffect(3)->alive = 0;
    // One Update deletes both dead effects. The refills then take the lowest freed slot first, 3
    // before 7, and once both are used the table is full again.
    Updates(1);
    EXPECT_EQ(AddAt(-2), 3);
    EXPECT_EQ(AddAt(-3), 7);
    EXPECT_EQ(AddAt(-4), -1);
}

TEST_F(BossEffectTableTest, IsAliveOnlyForLivingEffectsInTheTable)
{
    const plat::Vec4 a{0, 0, 0, 1};
    CBossEffect outside(a, nullptr, 1.0f);  // says alive, but not in the table
    CBossEffect* inside = GetBossEffect(AddAt(0));
    EXPECT_FALSE(table.IsAlive(nullptr));
    EXPECT_FALSE(table.IsAlive(&outside));
    EXPECT_TRUE(table.IsAlive(inside));
    inside->alive = 0;
    EXPECT_FALSE(table.IsAlive(inside));
}

TEST_F(BossEffectTableTest, ClearDeletesEveryEffectAndResetMakesTheTableActiveAgain)
{
    AddAt(0);
    AddAt(1);
    // A new table starts with active 1; Clear sets it to 0 and Reset sets it back, after which
    // slots are handed out from 0 again.
    EXPECT_EQ(table.active, 1);
    table.Clear();
    EXPECT_EQ(table.active, 0);
    EXPECT_EQ(GetBossEffect(0), nullptr);
    EXPECT_EQ(GetBossEffect(1), nullptr);
    table.Reset();
    EXPECT_EQ(table.active, 1);
    EXPECT_EQ(AddAt(2), 0);
}

TEST(BossEffectGlobals, WithoutATableNothingIsAddedOrFound)
{
    // No fixture table is installed here, so the global must be cleared explicitly.
    SetBossEffectTable(nullptr);
    const plat::Vec4 a{0, 0, 0, 1};
    EXPECT_EQ(AddBossEffect(a, nullptr, 1.0), -1);
    EXPECT_EQ(GetBossEffect(0), nullptr);
}

TEST_F(BossEffectTableTest, OutOfRangeSlotsHoldNothing)
{
    AddAt(0);
    EXPECT_EQ(GetBossEffect(-1), nullptr);
    EXPECT_EQ(GetBossEffect(CBossEffectTable::kSlotCount), nullptr);
}

TEST(CBossEffectTable, NewTableStartsTheFadeAtItsDefaults)
{
    CBossEffectTable table;
    EXPECT_EQ(table.active, 1);
    EXPECT_EQ(table.fade.value1, 1.01f);
    EXPECT_EQ(table.fade.start1, 1.01f);
    EXPECT_EQ(table.fade.value2, 0.0f);
    EXPECT_EQ(table.fade.colours[0], 0x40808080u);
    EXPECT_EQ(table.fade.colours[1], 0x40808080u);
    EXPECT_EQ(table.fade.done, 0);
    // The default fade settles in about 30 steps (rounding may cost one more).
    int steps = 0;
    // The cap of 40 ends the loop if the fade never finishes.
    while (!table.fade.done && steps < 40) {
        table.Update();
        ++steps;
    }
    EXPECT_GE(steps, 30);
    EXPECT_LE(steps, 31);
    EXPECT_EQ(table.fade.value1, 1.0f);
}

// Values chosen so that every step is exact: value 1 climbs from -0.875 by 1.875 / 30 = 0.0625.
TEST(CBossEffectTable, FadeIsDoneWhenBothValuesHaveArrived)
{
    struct Case {
        float value1, start1, value2, start2;
        int doneAfter;
    };
    // Value 2 steps by start2 / 30 = 0.0625, so starting at 0.9375 it reaches 0 after 15 steps. In
    // the third case that makes the whole fade done at step 15.
    const Case cases[] = {
        {-0.875f, -0.875f, 1.875f, 1.875f, 30},   // both arrive in step 30
        {-0.875f, -0.875f, 0.9375f, 1.875f, 30},  // value 2 waits at 0 from step 15
        {1.0f, 1.0f, 0.9375f, 1.875f, 15},        // value 1 is there from the start
        {2.875f, 2.875f, -1.875f, -1.875f, 30},   // from above 1 and below 0
    };
    for (const Case& c : cases) {
        CBossEffectTable table;
        table.fade.value1 = c.value1;
        table.fade.start1 = c.start1;
        table.fade.value2 = c.value2;
        table.fade.start2 = c.start2;
        // doneAfter - 1 updates must leave the fade unfinished, and exactly one more must finish
        // it.
        for (int i = 1; i < c.doneAfter; ++i)
            table.Update();
        EXPECT_EQ(table.fade.done, 0) << c.value1 << " " << c.value2;
        table.Update();
        EXPECT_EQ(table.fade.done, 1) << c.value1 << " " << c.value2;
        EXPECT_EQ(table.fade.value1, 1.0f);
        EXPECT_EQ(table.fade.value2, 0.0f);
    }
}

TEST(CBossEffectTable, FadeValue2SnapsToZeroWhenItWouldChangeSign)
{
    CBossEffectTable table;
    table.fade.value1 = 1.0f;
    table.fade.value2 = 0.05f;
    table.fade.start2 = 3.0f;  // a step of 0.1 would pass zero
    table.Update();
    EXPECT_EQ(table.fade.value2, 0.0f);
    // Value 1 is already 1, so the snap of value 2 to zero finishes the fade in a single update.
    EXPECT_EQ(table.fade.done, 1);
}

// These fields hold the arguments of the last fade callback, plus every table it was called for,
// so the test can check what Update passed.
struct FadeCalls {
    std::vector<CBossEffectTable*> tables;
    float* value2 = nullptr;
    uint32_t* colours = nullptr;
};
FadeCalls g_fadeCalls;

void RecordFade(CBossEffectTable* table, float* value2, uint32_t* colours)
{
    g_fadeCalls.tables.push_back(table);
    g_fadeCalls.value2 = value2;
    g_fadeCalls.colours = colours;
    *value2 = 0.5f;
}

TEST(CBossEffectTable, HeldFadeOnlyCallsTheCallbackAndADoneFadeStaysStill)
{
    g_fadeCalls = {};
    CBossEffectTable table;
    table.fade.value1 = 0.0f;
    table.fade.start1 = 0.0f;
    table.fade.hold = 1;
    table.Update();  // held without a callback: nothing moves
    EXPECT_EQ(table.fade.value1, 0.0f);
    table.fade.callback = RecordFade;
    table.Update();
    table.Update();
    ASSERT_EQ(g_fadeCalls.tables.size(), 2u);
    EXPECT_EQ(g_fadeCalls.tables[0], &table);
    EXPECT_EQ(g_fadeCalls.value2, &table.fade.value2);
    // The colour pointer passed is the fade's own array, so the callback can change the colours in
    // place.
    EXPECT_EQ(g_fadeCalls.colours, table.fade.colours);
    EXPECT_EQ(table.fade.value1, 0.0f);
    EXPECT_EQ(table.fade.value2, 0.5f);
    EXPECT_EQ(table.fade.done, 0);

    // Once done is set, a held fade no longer calls the callback.
    table.fade.done = 1;
    table.Update();
    EXPECT_EQ(g_fadeCalls.tables.size(), 2u);
    table.fade.hold = 0;
    // Releasing the hold does not move a fade that is already done.
    table.Update();
    EXPECT_EQ(table.fade.value1, 0.0f);
    EXPECT_EQ(table.fade.value2, 0.5f);
}

TEST(CBossModeState, SetModeStoresTheModeAndUpdatesTheFlags)
{
    struct Case {
        uint8_t flagsBefore;
        int32_t mode;
        int32_t modeAfter;
        uint8_t flagsAfter;
    };
    // From the pairs: mode 3 sets 0x10, mode 4 clears it, mode 5 sets 0x01, and mode 6 clears 0x01
    // and stores 0. Modes 8 and 10 store 0 and leave the flags alone, while modes 7 and 1 are
    // stored as given with no flag change.
    const Case cases[] = {
        {0x00, 3, 3, 0x10}, {0x01, 3, 3, 0x11},
        {0x11, 4, 4, 0x01}, {0x10, 4, 4, 0x00},
        {0x00, 5, 5, 0x01}, {0x10, 5, 5, 0x11},
        {0x11, 6, 0, 0x10}, {0x01, 6, 0, 0x00},
        {0x11, 8, 0, 0x11}, {0x01, 10, 0, 0x01},
        {0x11, 7, 7, 0x11}, {0x00, 1, 1, 0x00},
    };
    for (const Case& c : cases) {
        CBossModeState state;
        state.flags = c.flagsBefore;
        // Mode 99 is preset so each case shows that SetMode overwrites the mode, even when it
        // stores 0.
        state.mode = 99;
        state.SetMode(c.mode);
        EXPECT_EQ(state.mode, c.modeAfter) << "mode " << c.mode;
        EXPECT_EQ(state.flags, c.flagsAfter) << "mode " << c.mode << " flags " << int(c.flagsBefore);
    }
}

TEST(CBossModeState, ClearZeroesEveryField)
{
    CBossModeState state;
    state.word = 5;
    // SetMode(5) sets flag 0x01 as well as the mode, so Clear has a non-zero flags byte to reset.
    state.SetMode(5);
    state.byteValue = 9;
    state.Clear();
    EXPECT_EQ(state.word, 0);
    EXPECT_EQ(state.mode, 0);
    EXPECT_EQ(state.byteValue, 0);
    EXPECT_EQ(state.flags, 0);
}

} // namespace
