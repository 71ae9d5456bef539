/*
 * Checks how unit stats are computed: first the equipment level penalty on its own, then
 * RecomputeStats for enemies, bosses and players bound to their records. The enemy and boss
 * fixtures bind a record to a StatBlock that receives the computed stats, modifiers, timers and
 * stagger state, and they install the notice sink so stagger recoveries can be counted. The player
 * fixture binds a CharacterRecord whose equipment indices and modifiers feed effectiveStats. The
 * mode argument matters: timers advance in mode 0 and stay put in the other modes tried.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "UnitsFixture.h"
#include "game/players/CharacterRecord.h"
#include "game/records/GameRecords.h"
#include "game/units/EquipmentPenalty.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

using units_test::RecordedNotice;
using units_test::UnitsTest;

// "Ｌｖ" in code page 932 followed by the level in full-width digits.
std::string LevelText(int level)
{
    // The level is written one decimal digit at a time, each as the byte 0x82 followed by 0x4F
    // plus the digit, so level 30 appends 82 52 82 4F after the prefix.
    std::string text = "\x82\x6B\x82\x96";
    for (char c : std::to_string(level)) {
        text += '\x82';
        text += static_cast<char>(0x4F + (c - '0'));
    }
    return text;
}

// wearer and required are levels; stat fills all 16 slots, and expected is the value each slot
// must end with.
struct PenaltyCase {
    int32_t wearer;
    int32_t required;
    int16_t stat;
    int16_t expected;
};

// The penalty p is 2 percent per level the wearer lacks, capped at 95. A positive stat keeps (100
// - p) percent and a negative one grows to (100 + p) percent, using integer division. Tracing a
// level-1 wearer on a level-99 piece: p would be 196 and is capped at 95, so 999 becomes 5 * 999 /
// 100 = 49 and -100 becomes -195.
TEST(EquipmentPenaltyTest, ShrinksEveryStatByTwoPercentPerMissingLevel)
{
    for (const PenaltyCase& c : {
             PenaltyCase { 10, 30, 50, 30 }, // p = 40
             PenaltyCase { 10, 30, -50, -70 },
             PenaltyCase { 10, 30, 7, 4 }, // 60 * 7 / 100 truncates
             PenaltyCase { 10, 30, -7, -9 }, // 140 * -7 / 100 truncates toward zero
             PenaltyCase { 30, 30, 50, 50 }, PenaltyCase { 45, 30, -50, -50 },
             PenaltyCase { 1, 48, 100, 6 }, // a gap of 47: 94 percent
             PenaltyCase { 1, 49, 100, 5 }, // a gap of 48 caps at 95 percent
             PenaltyCase { 1, 99, -100, -195 }, PenaltyCase { 1, 99, 999, 49 },
         }) {
        // Every slot holds the same value, so the loop below also checks that none of the 16 stats
        // is skipped.
        std::array<int16_t, 16> stats {};
        stats.fill(c.stat);
        ApplyEquipmentLevelPenalty(c.wearer, LevelText(c.required).c_str(), stats.data());
        for (int16_t s : stats)
            EXPECT_EQ(s, c.expected) << "Lv " << c.required << " on " << c.wearer << ": " << c.stat;
    }
}

// A null text, an empty one, a prefix cut short, a prefix with no digits and a prefix followed by
// non-digits all parse to no level, so a level-1 wearer loses nothing.
TEST(EquipmentPenaltyTest, ATextWithoutALevelTakesNothing)
{
    for (const char* text : { static_cast<const char*>(nullptr), "", "\x82\x6B", "\x82\x6B\x82\x96", "\x82\x6B\x82\x96xx" }) {
        std::array<int16_t, 16> stats {};
        stats.fill(40);
        ApplyEquipmentLevelPenalty(1, text, stats.data());
        EXPECT_EQ(stats[0], 40);
        EXPECT_EQ(stats[15], 40);
    }
}

// Stats run 0, 10, ..., 150, with stat 0 at 32000 so that a modifier can push it past 32767. One
// chance is negative to exercise the clamp at 0.
class EnemyStatsTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        InstallNotices();
        record.unitKind = 0x20;
        record.maxHp = 300;
        record.maxSp = 40;
        record.staggerMax = 81;
        for (int i = 0; i < 16; ++i)
            record.stats[i] = static_cast<int16_t>(10 * i);
        record.stats[0] = 32000;
        const int16_t chances[5] = { 5, 0, -4, 30, 2 };
        std::copy(chances, chances + 5, record.chances);
        unit.SetEnemyRecord(record, block);
        RegisterUnit(&unit);
    }
    // Reduces the recorded notices to their names so a test can compare the whole sequence at
    // once.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> out;
        for (const RecordedNotice& n : notices.notices)
            out.push_back(n.what);
        return out;
    }
    EnemyRecord record {};
    StatBlock block;
    CUnit unit;
};

TEST_F(EnemyStatsTest, StatsComeFromTheRecordWithModifiersClampedAtZeroAnd32767)
{
    // Traced: stat 0 is 32000 + 2000, cut to 32767; stat 1 is 10 - 50, raised to 0; stat 3 is 30 +
    // 3.
    block.modifiers[0] = 2000;
    block.modifiers[1] = -50;
    block.modifiers[3] = 3; // untimed, still added
    block.modifierTimers[1] = 100;
    block.stats[2] = 999; // recomputed from the record each time
    unit.maxHp = 1;
    // maxHp is set to 1 first, to show that recomputing an enemy copies its maxima from the
    // record.
    unit.RecomputeStats(0);
    EXPECT_EQ(block.stats[0], 32767);
    EXPECT_EQ(block.stats[1], 0);
    EXPECT_EQ(block.stats[2], 20);
    EXPECT_EQ(block.stats[3], 33);
    EXPECT_EQ(block.stats[15], 150);
    EXPECT_EQ(unit.maxHp, 300);
    EXPECT_EQ(unit.maxSp, 40);
    EXPECT_EQ(block.modifierTimers[1], 99); // mode 0 runs the timers
    unit.RecomputeStats(-1);
    // Mode -1 recomputes without touching the timers.
    EXPECT_EQ(block.modifierTimers[1], 99);
    // The chances are the record's, none below 0.
    EXPECT_EQ(std::vector<int16_t>(unit.status.chances, unit.status.chances + 5),
        (std::vector<int16_t> { 5, 0, 0, 30, 2 }));
    EXPECT_EQ(unit.clientFlags & 0xFF, 0x12u); // two positive modifiers, one negative
}

// The cooldown counts down once per mode-0 recompute. The step that reaches 0 refills the gauge to
// 40, which is the record's 81 halved with truncation, and sends a single stagger notice. Later
// recomputes, with the cooldown already at 0, send nothing more.
TEST_F(EnemyStatsTest, TheStaggerGaugeRefillsWhenTheCooldownEnds)
{
    block.staggerCooldown = 2;
    block.staggerGauge = 0;
    unit.RecomputeStats(0);
    EXPECT_EQ(block.staggerCooldown, 1);
    EXPECT_EQ(block.staggerGauge, 0);
    unit.RecomputeStats(1); // only mode 0 counts
    unit.RecomputeStats(-1);
    EXPECT_EQ(block.staggerCooldown, 1);
    EXPECT_TRUE(Notices().empty());
    unit.RecomputeStats(0);
    EXPECT_EQ(block.staggerCooldown, 0);
    EXPECT_EQ(block.staggerGauge, 40);
    EXPECT_EQ(Notices(), (std::vector<std::string> { "stagger" }));
    unit.RecomputeStats(0);
    EXPECT_EQ(Notices().size(), 1u);
}

// -7 halved with truncation toward zero is -3, so the refill keeps the maximum's sign.
TEST_F(EnemyStatsTest, ANegativeStaggerMaximumRefillsNegative)
{
    record.staggerMax = -7;
    block.staggerCooldown = 1;
    g_pUnitEntryNotices = nullptr; // no entry task: the gauge still refills
    unit.RecomputeStats(0);
    EXPECT_EQ(block.staggerGauge, -3);
    EXPECT_EQ(block.staggerCooldown, 0);
}

// A boss record with staggerMax 102. Only stats[4] and chances[2] are set, so the test can see
// that they survive a recompute unchanged.
class BossStatsTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        InstallNotices();
        record.unitKind = 0x80;
        record.maxHp = 30000;
        record.staggerMax = 102;
        record.stats[4] = 70;
        record.chances[2] = 12;
        unit.SetBossRecord(record, block);
        RegisterUnit(&unit);
    }
    BossRecord record {};
    StatBlock block;
    CUnit unit;
};

// Each recovery raises bossStage, up to 2, and refills the gauge from the same maximum of 102: to
// 51 at stage 1, and to 76 at stage 2 and after it. Every recovery, including the third, sends a
// notice.
TEST_F(BossStatsTest, EachRecoveryRaisesTheStageUpToTwo)
{
    struct Step {
        int16_t stage;
        int16_t gauge;
    };
    for (const Step& s : { Step { 1, 51 }, Step { 2, 76 }, Step { 2, 76 } }) {
        block.staggerCooldown = 1;
        block.staggerGauge = 0;
        unit.RecomputeStats(0);
        EXPECT_EQ(block.bossStage, s.stage);
        EXPECT_EQ(block.staggerGauge, s.gauge);
    }
    EXPECT_EQ(notices.notices.size(), 3u);
}

// With the gauge at -1 the cooldown does not run, so nothing recovers and no notice is sent.
// Unlike an enemy recompute, a boss recompute leaves maxHp and maxSp as they were.
TEST_F(BossStatsTest, ANegativeGaugeHoldsTheCooldownAndTheMaximaAreLeftAlone)
{
    unit.maxHp = 1234;
    unit.maxSp = 5;
    block.staggerCooldown = 1;
    block.staggerGauge = -1;
    unit.RecomputeStats(0);
    EXPECT_EQ(block.staggerCooldown, 1);
    EXPECT_EQ(block.bossStage, 0);
    EXPECT_EQ(unit.maxHp, 1234);
    EXPECT_EQ(unit.maxSp, 5);
    EXPECT_EQ(block.stats[4], 70);
    EXPECT_EQ(unit.status.chances[2], 12);
    EXPECT_TRUE(notices.notices.empty());
}

// Base stats run from 100 to 115, except stat 0 at 990 and stat 1 at -990. These sit close enough
// to the ±999 limit that a modifier of 50 crosses it.
class PlayerStatsTest : public UnitsTest {
protected:
    void SetUp() override
    {
        UnitsTest::SetUp();
        record.unitKind = 7;
        record.level = 99;
        record.maxHp = 800;
        record.maxSp = 90;
        for (int i = 0; i < 16; ++i)
            record.baseStats[i] = static_cast<int16_t>(100 + i);
        record.baseStats[0] = 990;
        record.baseStats[1] = -990;
        unit.SetPlayerRecord(record);
    }
    // Indices no table holds: such pieces add nothing.
    void WearNothingKnown()
    {
        std::fill(record.equipment, record.equipment + 5, int16_t { 30000 });
        record.weaponClass = 9;
    }
    CharacterRecord record;
    CPlayerUnit unit;
};

// Out-of-range indices, -1, and out-of-range weapon classes must add nothing and must not raise
// any chance above 0.
TEST_F(PlayerStatsTest, PiecesTheTablesDoNotHoldAddNothing)
{
    struct Case {
        int16_t index;
        int16_t weaponClass;
    };
    for (const Case& c : { Case { 30000, 0 }, Case { -1, 0 }, Case { 0, 6 }, Case { 0, -1 }, Case { -1, 200 } }) {
        std::fill(record.equipment, record.equipment + 5, c.index);
        record.weaponClass = c.weaponClass;
        // For index 0 the armor slots are emptied with -1, so only the weapon slot is looked up,
        // and weapon class 6 or -1 misses the table.
        if (c.index == 0)
            record.equipment[kEquipHead] = record.equipment[kEquipBody] = record.equipment[kEquipArm] =
                record.equipment[kEquipLeg] = -1;
        unit.RecomputeStats(0);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(record.equipmentSums[i], 0) << c.index << " " << c.weaponClass;
            EXPECT_EQ(record.effectiveStats[i], record.baseStats[i]);
        }
        for (int16_t chance : unit.status.chances)
            EXPECT_EQ(chance, 0);
    }
}

// Modifiers are added after the base stats, and the sum is clamped to ±999: 990 + 50 gives 999,
// -990 - 50 gives -999, and 102 - 300 gives -198. maxHp follows the record's 850, which is set
// after binding.
TEST_F(PlayerStatsTest, ModifiersAreAddedLastWithinPlusMinus999)
{
    WearNothingKnown();
    record.statModifiers[0] = 50;
    record.statModifiers[1] = -50;
    record.statModifiers[2] = -300;
    record.maxHp = 850;
    unit.RecomputeStats(1);
    EXPECT_EQ(record.effectiveStats[0], 999);
    EXPECT_EQ(record.effectiveStats[1], -999);
    EXPECT_EQ(record.effectiveStats[2], -198);
    EXPECT_EQ(record.effectiveStats[3], 103);
    EXPECT_EQ(unit.maxHp, 850);
    EXPECT_EQ(unit.maxSp, 90);
    // Recomputing again starts from the base stats, not from the last result.
    unit.RecomputeStats(1);
    EXPECT_EQ(record.effectiveStats[2], -198);
}

// The authored pieces: what each adds is its record's stats after the wearer's level penalty, so
// the expectation is read from the same tables through the test's own reading of the level text.
int32_t TextLevel(const char* text)
{
    // Skips the four-byte prefix and reads two-byte pairs while the lead byte is 0x82 and the
    // second byte lies between 0x4F and 0x58, building the decimal value. A null text reads as
    // level 0.
    int32_t level = 0;
    for (size_t i = 4; text != nullptr && text[i] == '\x82' && text[i + 1] >= 0x4F && text[i + 1] <= 0x58; i += 2)
        level = level * 10 + (text[i + 1] - 0x4F);
    return level;
}

TEST_F(PlayerStatsTest, WornPiecesAddTheirStatsAfterTheLevelPenalty)
{
    // If either lookup returns null, the test is skipped rather than failed.
    const EquipmentRecord* head = GetEquipmentRecord(6, 1);
    const EquipmentRecord* weapon = GetWeaponRecord(2, 3);
    if (head == nullptr || weapon == nullptr)
        GTEST_SKIP() << "the equipment tables are not built into this program";
    record.equipment[kEquipHead] = 1;
    record.equipment[kEquipBody] = -1;
    record.equipment[kEquipArm] = -1;
    record.equipment[kEquipLeg] = -1;
    record.equipment[kEquipWeapon] = 3;
    record.weaponClass = 2;
    // Running at levels 1 and 99 covers a large level gap and, for any piece level of 99 or less,
    // no penalty at all.
    for (int level : { 1, 99 }) {
        record.level = static_cast<uint16_t>(level);
        unit.RecomputeStats(0);
        for (int i = 0; i < 16; ++i) {
            int sum = 0;
            for (const EquipmentRecord* piece : { head, weapon }) {
                int p = std::min(2 * (TextLevel(piece->levelText) - level), 95);
                int s = piece->stats[i];
                // Mirrors the penalty rule: a piece at or below the wearer's level passes
                // unchanged. The running sum is clamped to ±999 after each piece, not only at the
                // end.
                sum += p <= 0 ? s : s >= 0 ? (100 - p) * s / 100 : (100 + p) * s / 100;
                sum = std::clamp(sum, -999, 999);
            }
            EXPECT_EQ(record.equipmentSums[i], sum) << "stat " << i << " level " << level;
            EXPECT_EQ(record.effectiveStats[i], std::clamp(record.baseStats[i] + sum, -999, 999));
        }
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(unit.status.chances[k], std::max({ int16_t { 0 }, head->chances[k], weapon->chances[k] }));
    }
}

} // namespace
