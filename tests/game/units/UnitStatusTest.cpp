/*
 * Drives UpdateStatusTimers on a registered player and enemy and checks what the timers produce.
 * This covers regeneration and poison events delivered to the unit's event handler, natural SP
 * regeneration timed by the task mother's frame counter, modifier, ailment and speed timers
 * running out, and the notices sent as timers near their end. RecordingHandler logs each delivered
 * event with the frame number that RunFrames keeps in g_frame, so tests can compare exact frames
 * and amounts. The fixture installs a loader that does nothing and a CTaskMother whose
 * frameCounter decides when natural regeneration runs, and it removes both after unregistering the
 * units.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UnitsFixture.h"
#include "game/flow/FlowLoader.h"
#include "game/flow/MotherTask.h"
#include "game/records/GameRecords.h"
#include "game/players/CharacterRecord.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

using units_test::RecordedNotice;
using units_test::UnitsTest;

// One delivered event: the frame it arrived in, its kind and its first value. The defaulted ==
// lets whole sequences be compared.
struct Delivered {
    int32_t frame;
    int16_t kind;
    int16_t value;
    bool operator==(const Delivered&) const = default;
};

// Shared by RecordingHandler and the fixture, because the handler is a plain function with no
// other place to write; SetUp resets both.
std::vector<Delivered> g_delivered;
int32_t g_frame = 0;

bool RecordingHandler(CUnit& unit)
{
    g_delivered.push_back({ g_frame, unit.lastEvent.kind, unit.lastEvent.values[0] });
    return true;
}

// Every call succeeds at once, and PollEnd reports kEnded. It is installed as g_pFlowLoader for
// each test and cleared in TearDown.
class NullFlowLoader : public IFlowLoader {
public:
    void ClearTables() override { }
    bool Start() override { return true; }
    Poll PollEnd(uint32_t&) override { return Poll::kEnded; }
    void Join() override { }
    void UnloadUnwanted(bool) override { }
    void FreeAll() override { }
};

class UnitStatusTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        g_delivered.clear();
        g_frame = 0;
        g_pFlowLoader = &loader;
        mother = std::make_unique<CTaskMother>();
        mother->frameCounter = 1; // off the regeneration period unless a test says otherwise
        record.unitKind = 7;
        record.maxHp = 500;
        record.maxSp = 1000;
        player.SetPlayerRecord(record);
        player.eventHandler = RecordingHandler;
        RegisterUnit(&player);
        enemyRecord.unitKind = 0x20;
        enemyRecord.maxHp = 500;
        enemyRecord.maxSp = 1000;
        enemy.SetEnemyRecord(enemyRecord, block);
        enemy.eventHandler = RecordingHandler;
        RegisterUnit(&enemy);
    }
    void TearDown() override
    {
        // The units are unregistered before the mother and loader go, which reverses the order of
        // SetUp.
        UnregisterUnit(&player);
        UnregisterUnit(&enemy);
        mother.reset();
        g_pFlowLoader = nullptr;
        UnitsTest::TearDown();
    }
    // Runs the timers for `frames` frames, numbering them from 1.
    void RunFrames(CUnit& unit, int32_t frames)
    {
        // g_frame is the loop counter itself, so each event is stamped with the 1-based frame in
        // which it was raised.
        for (g_frame = 1; g_frame <= frames; ++g_frame)
            unit.UpdateStatusTimers();
    }
    // Filters the log to one event kind and keeps the order of delivery.
    std::vector<Delivered> Only(int16_t kind) const
    {
        std::vector<Delivered> out;
        for (const Delivered& d : g_delivered) {
            if (d.kind == kind)
                out.push_back(d);
        }
        return out;
    }

    NullFlowLoader loader;
    std::unique_ptr<CTaskMother> mother;
    CharacterRecord record;
    CPlayerUnit player;
    EnemyRecord enemyRecord {};
    StatBlock block;
    CUnit enemy;
};

// Each tick fires when the decremented timer is a multiple of its period. HP regeneration fires
// every 60 frames (120 drops to 60 at frame 60 and to 0 at frame 120) for 500 / 50 = 10. Poison
// fires every 90 frames for 500 / 100 = 5. frameCounter stays at 1, so natural regeneration adds
// nothing.
TEST_F(UnitStatusTest, RegenerationAndPoisonTickOnTheirPeriods)
{
    player.status.hpRegenTimer = 120;
    player.status.poisonTimer = 180;
    RunFrames(player, 200);
    EXPECT_EQ(Only(9), (std::vector<Delivered> { { 60, 9, 10 }, { 120, 9, 10 } }));
    EXPECT_EQ(Only(3), (std::vector<Delivered> { { 90, 3, 5 }, { 180, 3, 5 } }));
    EXPECT_EQ(player.status.hpRegenTimer, 0);
    EXPECT_EQ(player.status.poisonTimer, 0);
}

// Starting at 61 and 91 puts the first tick on frame 1, where the timers drop to 60 and 90, and
// the second on the frame where they reach 0.
TEST_F(UnitStatusTest, SpTimersTickWithAtLeastOnePoint)
{
    record.maxSp = 40; // 40 / 50 and 40 / 100 round down to 0: one point instead
    player.SetPlayerRecord(record);
    player.status.spRegenTimer = 61;
    player.status.spDecayTimer = 91;
    RunFrames(player, 100);
    EXPECT_EQ(Only(10), (std::vector<Delivered> { { 1, 10, 1 }, { 61, 10, 1 } }));
    EXPECT_EQ(Only(4), (std::vector<Delivered> { { 1, 4, 1 }, { 91, 4, 1 } }));
}

// With the out-of-play flag set, the poison timer still runs down to 0, but no damage event is
// delivered.
TEST_F(UnitStatusTest, APlayerOutOfPlayTakesNoPoison)
{
    player.flagByte |= CPlayerUnit::kFlagOutOfPlay;
    player.status.poisonTimer = 180;
    RunFrames(player, 180);
    EXPECT_TRUE(Only(3).empty());
    EXPECT_EQ(player.status.poisonTimer, 0);
}

// 0x1A differs from 0x12 only in bit 0x08. With frameCounter at 120 the player gains 50, or 30
// with that bit set, 20 in battle state 1, and 10 with the bit and battle state 2. Nothing is
// gained on frame 121.
TEST_F(UnitStatusTest, NaturalSpRegenerationDependsOnTheFreedomToActAndOnBattle)
{
    struct Case {
        bool slowFlag;
        int32_t battle;
        int16_t gain;
    };
    for (const Case& c : { Case { false, 0, 50 }, Case { false, 1, 20 }, Case { true, 0, 30 }, Case { true, 2, 10 } }) {
        player.flagByte = c.slowFlag ? 0x1A : 0x12;
        modes->battleState = c.battle;
        player.sp = 100;
        mother->frameCounter = 120;
        player.UpdateStatusTimers();
        EXPECT_EQ(player.sp, 100 + c.gain) << c.slowFlag << " " << c.battle;
        mother->frameCounter = 121;
        player.UpdateStatusTimers();
        EXPECT_EQ(player.sp, 100 + c.gain) << "off the period";
    }
}

// A frameCounter of 60 is on the period for the enemy too; the gain from 990 would pass maxSp, so
// SP stops at 1000.
TEST_F(UnitStatusTest, NaturalSpRegenerationStopsAtTheMaximum)
{
    enemy.sp = 990;
    mother->frameCounter = 60;
    enemy.UpdateStatusTimers();
    EXPECT_EQ(enemy.sp, 1000);
    enemy.sp = 500;
    enemy.status.spDecayTimer = 5; // decay stops natural regeneration
    enemy.UpdateStatusTimers();
    EXPECT_EQ(enemy.sp, 500);
}

// While spDecayTimer runs, SP above maxSp is left alone; once it is 0, the player's SP is cut back
// to 1000.
TEST_F(UnitStatusTest, APlayersSpAboveItsMaximumIsCutUnlessDecayRuns)
{
    player.sp = 1200;
    player.status.spDecayTimer = 200;
    player.UpdateStatusTimers();
    EXPECT_EQ(player.sp, 1200);
    player.status.spDecayTimer = 0;
    player.UpdateStatusTimers();
    EXPECT_EQ(player.sp, 1000);
}

// A timer of 1 reaches 0 and clears its modifier, a larger timer only counts down, and a negative
// timer is reset to 0 along with its modifier. Stats 3 and 15 keep their timer and modifier in
// these cases.
TEST_F(UnitStatusTest, ModifierTimersEndTheirModifiers)
{
    struct Case {
        int stat;
        int16_t timer;
        int16_t timerAfter;
        int16_t modifierAfter;
    };
    for (const Case& c : { Case { 0, 1, 0, 0 }, Case { 13, 1, 0, 0 }, Case { 2, 5, 4, 7 }, Case { 4, -3, 0, 0 },
             Case { 3, 1, 1, 7 }, Case { 15, -3, -3, 7 } }) {
        record.statModifiers[c.stat] = 7;
        record.modifierTimers[c.stat] = c.timer;
        player.UpdateStatusTimers();
        EXPECT_EQ(record.modifierTimers[c.stat], c.timerAfter) << "stat " << c.stat;
        EXPECT_EQ(record.statModifiers[c.stat], c.modifierAfter) << "stat " << c.stat;
        record.statModifiers[c.stat] = 0;
        record.modifierTimers[c.stat] = 0;
    }
}

// A negative ailment timer is reset to 0 like an expired one, and the end of the speed timer
// resets speedFactor from 0.6 to 1.2.
TEST_F(UnitStatusTest, AilmentAndSpeedTimersEnd)
{
    player.status.ailmentA = 2;
    player.status.ailmentB = -4;
    player.status.ailmentD = 1;
    player.status.speedTimer = 1;
    player.status.speedFactor = 0.6f;
    player.UpdateStatusTimers();
    EXPECT_EQ(player.status.ailmentA, 1);
    EXPECT_EQ(player.status.ailmentB, 0);
    EXPECT_EQ(player.status.ailmentD, 0);
    EXPECT_EQ(player.status.speedTimer, 0);
    EXPECT_FLOAT_EQ(player.status.speedFactor, 1.2f);
}

// An enemy is reported when a modifier or ailment timer lands on 60 or on 1 after the decrement,
// so 61 and 2 each raise a notice and 62 and 3 do not. One update can raise both kinds, modifier
// first.
TEST_F(UnitStatusTest, EnemiesAreListedForNoticesAt60And1)
{
    InstallNotices();
    struct Case {
        int16_t modifierTimer;
        int16_t ailmentTimer;
        std::vector<const char*> expected;
    };
    for (const Case& c : { Case { 61, 0, { "modifier" } }, Case { 2, 0, { "modifier" } }, Case { 0, 61, { "status" } },
             Case { 0, 2, { "status" } }, Case { 62, 3, {} }, Case { 61, 2, { "modifier", "status" } } }) {
        notices.notices.clear();
        block.modifierTimers[5] = c.modifierTimer;
        enemy.status.ailmentC = c.ailmentTimer;
        enemy.UpdateStatusTimers();
        std::vector<const char*> got;
        for (const RecordedNotice& n : notices.notices) {
            EXPECT_EQ(n.unit, &enemy);
            got.push_back(n.what);
        }
        ASSERT_EQ(got.size(), c.expected.size()) << c.modifierTimer << " " << c.ailmentTimer;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_STREQ(got[i], c.expected[i]);
    }
}

// A player is reported only when a timer drops to 1, not at 60. noticeBits suppresses a kind
// already sent: kNoticeProfileSent leaves only status-info, and kNoticeStatusSent leaves only
// profile.
TEST_F(UnitStatusTest, PlayersHearOnlyOfTheLastFrameOnce)
{
    InstallNotices();
    struct Case {
        int16_t modifierTimer;
        int16_t statusTimer;
        uint8_t noticeBits;
        std::vector<const char*> expected;
    };
    for (const Case& c : { Case { 2, 0, 0, { "profile" } }, Case { 61, 61, 0, {} }, Case { 0, 2, 0, { "status-info" } },
             Case { 2, 2, kNoticeProfileSent, { "status-info" } }, Case { 2, 2, kNoticeStatusSent, { "profile" } } }) {
        notices.notices.clear();
        record.modifierTimers[8] = c.modifierTimer;
        player.status.speedTimer = c.statusTimer;
        player.noticeBits = c.noticeBits;
        player.UpdateStatusTimers();
        ASSERT_EQ(notices.notices.size(), c.expected.size()) << c.modifierTimer << " " << c.statusTimer;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_STREQ(notices.notices[i].what, c.expected[i]);
    }
}

// InstallNotices is not called, so there is no sink; the update still runs the timer from 2 to 1
// and records nothing.
TEST_F(UnitStatusTest, NoSinksMeansNoNoticesAndNoFault)
{
    record.modifierTimers[0] = 2;
    player.status.ailmentA = 2;
    player.UpdateStatusTimers();
    EXPECT_TRUE(notices.notices.empty());
    EXPECT_EQ(record.modifierTimers[0], 1);
}

} // namespace
