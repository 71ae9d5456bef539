/*
 * Checks how experience is awarded, how it feeds an area, and how levels are gained, undone and
 * lost. ComputeExpAward is tested alone as a function of two levels and a type. The fixtures then
 * drive AwardExp on a unit with registered attackers and read the results from the character
 * record, the party member, the character store's gauges and the messages collected by the
 * fixture's sender. The level tests compute one LevelGains set from a fixed record. They expect
 * ApplyLevelUps, LevelDown and LoseExp to add or remove exactly that set for each level.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CombatFixture.h"
#include "area/AreaCtrl.h"
#include "game/units/CombatRules.h"

namespace {

using units_test::CombatTest;
using units_test::FirstDraw;

// With both levels at 10 the award is 12. Each level the loser stands above the winner adds one,
// so 10 over 15 gives 17. A loser far below earns next to nothing: 40 over 20 still gives 1, while
// 40 over 19 gives 0. Type 4 takes off half, rounded down, so 17 becomes 9. Type 2 matches type 0
// at equal levels.
TEST(ExpAwardTest, AwardsFollowTheLevelGap)
{
    struct Case {
        int32_t winner, loser, type, expected;
    };
    for (const Case& c : {
             Case { 10, 10, 0, 12 }, Case { 10, 15, 0, 17 }, Case { 10, 8, 0, 9 }, Case { 50, 50, 0, 10 },
             Case { 99, 99, 0, 2 }, Case { 30, 5, 0, 0 }, Case { 30, 12, 0, 1 },
             Case { 10, 40, 0, 35 }, // the gap counts up to 10: 12 + 23 * 100 / 100
             Case { 70, 75, 0, 8 }, // base 50 * 10 / 100 + 2 = 7; k = 5101 / 1100 = 4; 4 * 25 / 100 = 1
             Case { 10, 4, 0, 1 }, // d = -6: 12 - 46 * 12 * 2 / 100 = 12 - 11
             Case { 10, 3, 0, 1 }, // d = -7
             Case { 40, 20, 0, 1 }, // d = -20
             Case { 40, 19, 0, 0 }, // d = -21
             Case { 10, 10, 4, 6 }, Case { 10, 15, 4, 9 }, // 17 - 8
             Case { 10, 10, 1, 15 }, // 12 * 13 / 10
             Case { 10, 10, 2, 12 },
         })
        EXPECT_EQ(ComputeExpAward(c.winner, c.loser, c.type), c.expected)
            << c.winner << " over " << c.loser << " type " << c.type;
}

TEST_F(CombatTest, ResistanceDrawsDecideWhetherAnEffectTakesHold)
{
    // Each case reseeds the game random generator with this seed, so every ResistsEffect call sees
    // the same first draw. FirstDraw reproduces that draw, and the cases place the stats at that
    // draw plus 100, one above it, or well above it.
    uint32_t seed = 77;
    int32_t draw = static_cast<int32_t>(FirstDraw(seed, 1000)) + 100;
    struct Case {
        const char* name;
        int32_t effect;
        int16_t a, b;
        bool holds;
    };
    // Effects 156, 170 and 165 compare the second stat, and 159, 168 and 166 compare the first. A
    // stat at or below the draw lets the effect hold, and a stat above it blocks the effect.
    // Effect 175 holds whatever the stats are.
    for (const Case& c : {
             Case { "B above 999", 156, 0, 1000, false },
             Case { "B just above the draw", 170, 0, static_cast<int16_t>(draw + 1), false },
             Case { "B at the draw", 165, 0, static_cast<int16_t>(draw), true },
             Case { "A at 1000", 159, 1000, 0, false },
             Case { "A above the draw", 168, static_cast<int16_t>(draw + 1), 0, false },
             Case { "A at the draw", 166, static_cast<int16_t>(draw), 0, true },
             Case { "an effect without a test", 175, 9999, 9999, true },
         }) {
        // Indices 14 and 15 of the effective stats are the two that the effects compare. Each case
        // zeroes the other one, so only a single stat decides.
        record.effectiveStats[14] = c.a;
        record.effectiveStats[15] = c.b;
        SeedGameRandom(seed);
        EXPECT_EQ(ResistsEffect(&player, c.effect), c.holds) << c.name;
    }
    // Once the enemy is unregistered the effect no longer holds, and a null unit also gives false.
    UnregisterUnit(&enemy);
    EXPECT_FALSE(ResistsEffect(&enemy, 175)) << "a unit that is not live";
    EXPECT_FALSE(ResistsEffect(nullptr, 175));
}

// Adds a second party member beside the fixture's player, so tests can check that a member who
// never attacked gets nothing. The member has its own level-10 record, party position 1 and id
// byte 2, and is registered as a unit before the clients activate it.
class AwardTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // The store is published through the global, so the award code and the tests read the same
        // gauges.
        store = std::make_unique<CCharacterStore>();
        g_pCharacterStore = store.get();
        ActivatePlayer();
        member.partyPosition = 0;
        otherRecord.unitKind = 7;
        otherRecord.level = 10;
        other.SetPlayerRecord(otherRecord);
        other.idByte = 2;
        RegisterUnit(&other);
        otherMember.unit = &other;
        otherMember.partyPosition = 1;
        clients->ActivatePlayer(&otherMember);
    }
    void TearDown() override
    {
        // The global is cleared before the base teardown, so nothing reaches the store after the
        // fixture's unique_ptr frees it.
        g_pCharacterStore = nullptr;
        CombatTest::TearDown();
    }

    std::unique_ptr<CCharacterStore> store;
    CharacterRecord otherRecord;
    CPlayerUnit other;
    CPlayer otherMember { 1, 0, 0x0202, nullptr };
};

// Only the player was added as an attacker. The other member's exp therefore stays 0 and its
// lastExpAward keeps -1, the value left when no award is made.
TEST_F(AwardTest, OnlyAttackersEarnAndTheLastAttackerPaysItsGauge)
{
    store->CharacterGauges()[0] = 3;
    enemy.AddAttacker(&player);
    enemy.lastAttacker = &player;
    enemy.AwardExp(10, 0);
    EXPECT_EQ(record.exp, 12);
    EXPECT_EQ(member.lastExpAward, 12);
    EXPECT_EQ(otherRecord.exp, 0);
    EXPECT_EQ(otherMember.lastExpAward, -1);
    // 3 less the 2 shown in the message leaves 1. The second payment would go below zero, so the
    // gauge stops at 0.
    EXPECT_EQ(store->CharacterGauges()[0], 1) << "3 - (0 mod 3 + 2)";
    enemy.AwardExp(10, 0);
    EXPECT_EQ(store->CharacterGauges()[0], 0) << "not below 0";
    // Each of the two awards sends one batch of party values. The first batch holds two entries,
    // and its value 2 matches the amount taken from the gauge.
    ASSERT_EQ(sender.partyValues.size(), 2u);
    ASSERT_EQ(sender.partyValues[0].size(), 2u);
    EXPECT_EQ(sender.partyValues[0][0].key, 1);
    EXPECT_EQ(sender.partyValues[0][0].value, 2);
    EXPECT_EQ(sender.partyValues[0][1].slot, 1);
    EXPECT_EQ(sender.partyValues[0][1].value, 0);
}

// For the same level-10 defeat, enemy id 116 and a boss both pay ten times the plain 12. Limited
// growth 1 still grows at level 19 but not at 20, while a value of 2 grows at 20. Level 99 and
// state 3 both stop the award, which leaves lastExpAward at -1 and exp at 0.
TEST_F(AwardTest, TheBossAndEnemy116PayTenfoldAndGrowthLimitsHold)
{
    struct Case {
        const char* name;
        int16_t enemyId;
        uint16_t level;
        uint8_t limited;
        int16_t state;
        int32_t expected;
    };
    for (const Case& c : {
             Case { "plain enemy", 5, 10, 0, 0, 12 },
             Case { "enemy 116", 116, 10, 0, 0, 120 },
             Case { "limited growth below 20", 5, 19, 1, 0, 1 }, // d = -9
             Case { "limited growth at 20", 5, 20, 1, 0, -1 },
             Case { "limited byte 2 grows", 5, 20, 2, 0, 1 },
             Case { "level 99", 5, 99, 0, 0, -1 },
             Case { "a downed member", 5, 10, 0, 3, -1 },
         }) {
        // BindEnemy runs after the id changes. Exp is reset so each case reads only its own award.
        enemyRecord.id = c.enemyId;
        BindEnemy();
        record.level = c.level;
        record.exp = 0;
        member.limitedGrowth = c.limited;
        player.state = c.state;
        enemy.AddAttacker(&player);
        enemy.AwardExp(10, 0);
        EXPECT_EQ(member.lastExpAward, c.expected) << c.name;
        EXPECT_EQ(record.exp, c.expected < 0 ? 0 : c.expected) << c.name;
    }
    // The boss is built from its own record with kUnitKindBoss, and its tenfold award of 120
    // matches enemy 116.
    BossRecord bossRecord {};
    bossRecord.unitKind = kUnitKindBoss;
    StatBlock bossBlock;
    CUnit boss;
    boss.SetBossRecord(bossRecord, bossBlock);
    player.state = 0;
    member.limitedGrowth = 0;
    record.level = 10;
    record.exp = 0;
    boss.AddAttacker(&player);
    boss.AwardExp(10, 0);
    EXPECT_EQ(record.exp, 120);
}

// Every award that raises the area's gathered experience marks it to be booked at the town return;
// an award of nothing does not.
TEST_F(AwardTest, TheAreaGrowsWithEveryDefeat)
{
    // The area is published through g_pAreaCtrl so AwardExp adds to it. The pointer is cleared
    // before the unique_ptr frees the area at the end of the test.
    auto area = std::make_unique<CAreaCtrl>();
    g_pAreaCtrl = area.get();
    area->typeLevel = 30;
    enemy.AwardExp(5, 0); // d = -25: nothing
    EXPECT_FLOAT_EQ(area->pendingExperience, 0.0f);
    EXPECT_EQ(area->flags & kAreaFlagExperienceToBook, 0) << "nothing gathered, nothing to book";
    area->typeLevel = 3; // weight 5
    enemy.AwardExp(3, 0); // base 12, k = 9992 / 294 = 33, d = 0
    EXPECT_EQ(area->flags & kAreaFlagExperienceToBook, kAreaFlagExperienceToBook);
    area->typeLevel = 12; // weight 2
    enemy.AwardExp(12, 0);
    g_pAreaCtrl = nullptr;
    // Both awards are 12 at a level gap of 0. Weights 5 and 2 give 60 + 24 = 84.
    EXPECT_FLOAT_EQ(area->pendingExperience, 12.0f * 5 + 12.0f * 2);
    EXPECT_EQ(area->flags, kAreaFlagExperienceToBook) << "no other bit";
}

// The gains of one level straight from the tables: category 1, form 3, temperament 7 (rows 1 and 0),
// affinity 4.
TEST(LevelGainsTest, GainsComeFromTheGrowthTemperamentAndAffinityRows)
{
    CharacterRecord record;
    record.weaponClass = 1;
    record.clientWords[0] = 3;
    record.clientWords[1] = 7;
    record.clientWords[2] = 4;
    LevelGains gains;
    ComputeLevelGains(gains, record);
    // The expected values are rebuilt from the same table rows, so the test holds whatever numbers
    // the tables contain.
    const GrowthRow* growth = GetGrowthRow(2 + GetFormTable()[13]);
    const GrowthRow* a = GetTemperamentRow(1);
    const GrowthRow* b = GetTemperamentRow(0);
    const int16_t* affinity = GetAffinityRow(4);
    ASSERT_TRUE(growth && a && b && affinity);
    EXPECT_EQ(gains.hp, growth->hp + a->hp + b->hp);
    EXPECT_EQ(gains.sp, growth->sp + a->sp + b->sp);
    // Growth rows hold ten stats, which land on stat indices 0 to 7, 14 and 15. Indices 8 to 13
    // come from the six affinity values instead.
    const int statOfRow[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 14, 15 };
    for (int i = 0; i < 10; ++i) {
        // The growth row and the first temperament row are summed and held to -100..999. The
        // second temperament row is then added and the result held to 1..999, so a level never
        // lowers a stat. For example, 5 + -200 = -195 is raised to -100, and adding 50 gives -50,
        // which is raised to 1.
        int v = std::clamp(growth->stats[i] + a->stats[i], -100, 999);
        EXPECT_EQ(gains.stats[statOfRow[i]], std::clamp(v + b->stats[i], 1, 999)) << "row value " << i;
    }
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(gains.stats[8 + k], affinity[k]);
    // A temperament of 40 must give the same HP as 8, the last row.
    record.clientWords[1] = 40; // outside the table: held to its last row rather than read past it
    ComputeLevelGains(gains, record);
    record.clientWords[1] = 8;
    LevelGains last;
    ComputeLevelGains(last, record);
    EXPECT_EQ(gains.hp, last.hp);
}

class LevelTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        for (int16_t& s : record.baseStats)
            s = 500;
        record.maxHp = 500;
        record.maxSp = 100;
        record.level = 10;
        // Gains are computed once from this record. The level tests expect that same set to be
        // added or removed for each level, whatever level is reached.
        ComputeLevelGains(gains, record);
    }
    LevelGains gains;
};

TEST_F(LevelTest, LevelUpsSpendTheExpAndStopAt99)
{
    // Each level costs 1000 here, so 2500 buys two levels and leaves 500. HP rises by the gains
    // without being refilled, and a single stats message goes out carrying the final level 12.
    record.exp = 2500;
    player.hp = 100;
    EXPECT_EQ(player.ApplyLevelUps(), 2);
    EXPECT_EQ(record.level, 12);
    EXPECT_EQ(record.exp, 500);
    EXPECT_EQ(record.baseStats[0], 500 + 2 * gains.stats[0]);
    EXPECT_EQ(record.maxHp, 500 + 2 * gains.hp);
    EXPECT_EQ(player.maxHp, record.maxHp);
    EXPECT_EQ(player.hp, 100 + 2 * gains.hp);
    ASSERT_EQ(sender.stats.size(), 1u);
    EXPECT_EQ(sender.stats[0].key, 1);
    EXPECT_EQ(sender.stats[0].level, 12);
    EXPECT_EQ(sender.stats[0].gains.hp, gains.hp);

    // At 98, the 3000 buys only the step to 99 and the remainder is dropped rather than kept. A
    // call that gains no level sends no message.
    record.level = 98;
    record.exp = 3000;
    EXPECT_EQ(player.ApplyLevelUps(), 1);
    EXPECT_EQ(record.level, 99);
    EXPECT_EQ(record.exp, 0);
    EXPECT_EQ(player.ApplyLevelUps(), 0);
    EXPECT_EQ(sender.stats.size(), 2u) << "no message without a level";
}

TEST_F(LevelTest, LevelDownTakesTheGainsBackAndIsSilentAtLevelOne)
{
    player.hp = 500;
    // The gains computed at level 10 are taken off. The HP of 500 is now above the new maximum and
    // is cut to it, and the message carries the gains negated.
    player.LevelDown();
    EXPECT_EQ(record.level, 9);
    EXPECT_EQ(record.baseStats[2], 500 - gains.stats[2]);
    EXPECT_EQ(record.maxHp, 500 - gains.hp);
    EXPECT_EQ(player.hp, record.maxHp) << "HP is cut to the new maximum";
    ASSERT_EQ(sender.stats.size(), 1u);
    EXPECT_EQ(sender.stats[0].gains.hp, -gains.hp);
    EXPECT_EQ(sender.stats[0].gains.stats[15], -gains.stats[15]);

    // At level 1, LevelDown changes no stat and sends nothing.
    record.level = 1;
    int16_t before = record.baseStats[0];
    player.LevelDown();
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.baseStats[0], before);
    EXPECT_EQ(sender.stats.size(), 1u);
}

TEST_F(LevelTest, LosingExpBorrowsOneLevelAtMost)
{
    struct Case {
        uint16_t level;
        int16_t exp;
        int32_t amount;
        int32_t result;
        uint16_t level2;
        int16_t exp2;
    };
    // Exp that runs short takes off one level and refills from that level's cost: 100 - 300 at
    // level 5 leaves level 4 with 100 - 300 + 1000 = 800. A loss beyond what one level holds ends
    // at exp 0. At level 1, exp stops at 0 and no level is lost. The result is the number of
    // levels lost.
    for (const Case& c : {
             Case { 5, 500, 200, 0, 5, 300 },
             Case { 5, 100, 300, 1, 4, 800 },
             Case { 1, 100, 300, 0, 1, 0 },
             Case { 5, 100, 1000, 1, 4, 100 },
             Case { 5, 100, 5000, 1, 4, 0 }, // beyond one level: 0, never negative
         }) {
        record.level = c.level;
        record.exp = c.exp;
        EXPECT_EQ(player.LoseExp(c.amount), c.result) << c.amount;
        EXPECT_EQ(record.level, c.level2) << c.amount;
        EXPECT_EQ(record.exp, c.exp2) << c.amount;
    }
    // Every call sends a stats message, even when no level is lost. The first message, where no
    // level was lost, carries no HP change.
    EXPECT_EQ(sender.stats.size(), 5u) << "every loss is told";
    EXPECT_EQ(sender.stats[0].gains.hp, 0);
}

} // namespace
