// The statuses skills give: durations per side, the events, ailments already running, cures and
// revival.
#include <gtest/gtest.h>

#include <vector>

#include "game/skills/SkillStatus.h"
#include "units/CombatFixture.h"

namespace {

using units_test::CombatTest;

// Unlike the effects test, no unit is kept, because each case checks the order of events rather
// than who received them.
struct Seen {
    int16_t kind, value, value2;
};
std::vector<Seen> g_seen;

bool Record(CUnit& unit)
{
    g_seen.push_back({ unit.lastEvent.kind, unit.lastEvent.values[0], unit.lastEvent.values[1] });
    return true;
}

class SkillStatusTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        g_seen.clear();
        player.eventHandler = Record;
        enemy.eventHandler = Record;
    }
};

TEST_F(SkillStatusTest, DurationsAndEventsBySide)
{
    struct Case {
        int32_t id;
        // A pointer to a member picks which timer of StatusBlock the case reads on both units.
        int16_t StatusBlock::*timer;
        int16_t onPlayer, onEnemy, number, event;
    };
    const Case cases[] = {
        { 156, &StatusBlock::poisonTimer, 4499, 4499, 0, 18 },
        { 157, &StatusBlock::ailmentD, 374, 749, 1, 18 },
        { 158, &StatusBlock::speedTimer, 749, 1499, 2, 18 },
        { 159, &StatusBlock::ailmentC, 249, 499, 3, 18 },
        { 160, &StatusBlock::ailmentA, 374, 749, 5, 18 },
        { 161, &StatusBlock::ailmentB, 249, 499, 4, 18 },
        { 162, &StatusBlock::spDecayTimer, 4499, 4499, 6, 18 },
        { 175, &StatusBlock::hpRegenTimer, 4499, 4499, 20, 17 },
        { 297, &StatusBlock::spRegenTimer, 4499, 4499, 21, 17 },
        { 177, &StatusBlock::speedTimer, 7499, 7499, 22, 17 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        player.status = StatusBlock{};
        enemy.status = StatusBlock{};
        g_seen.clear();
        // The skill is applied once by the enemy on the player, then once by the player on the
        // enemy. So g_seen[0] is the player's event, and statusNumber is checked on the player
        // only.
        ApplyStatusSkill(&enemy, &player, c.id);
        ApplyStatusSkill(&player, &enemy, c.id);
        EXPECT_EQ(player.status.*c.timer, c.onPlayer);
        EXPECT_EQ(enemy.status.*c.timer, c.onEnemy);
        EXPECT_EQ(player.statusNumber, c.number);
        ASSERT_EQ(g_seen.size(), 2u);
        EXPECT_EQ(g_seen[0].kind, c.event);
        EXPECT_EQ(g_seen[0].value2, c.id);
    }
    // This reflects only the last case, 177, which leaves the player's speed factor at 2.1.
    EXPECT_FLOAT_EQ(player.status.speedFactor, 2.1f);
}

TEST_F(SkillStatusTest, ModifiersTakeTheRecordValues)
{
    // 165 on the enemy writes the record's second value into block modifier 2, with a timer of
    // 1499. 190 on the player copies values[0..5] into modifiers 8..13.
    const SkillRecord& weaken = *GetSkillRecord(165);
    ApplyStatusSkill(&player, &enemy, 165);
    EXPECT_EQ(block.modifiers[2], weaken.secondValue);
    EXPECT_EQ(block.modifierTimers[2], 1499);
    const SkillRecord& ward = *GetSkillRecord(190);
    ApplyStatusSkill(&player, &player, 190);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(record.statModifiers[8 + i], ward.values[i]);
        EXPECT_EQ(record.modifierTimers[8 + i], 7499);
    }
    EXPECT_EQ(player.statusNumber, 32);
}

TEST_F(SkillStatusTest, RunningAilmentRefusesWithMinusOne)
{
    // These are the four ailment skills, which fill D, C, A and B. A second cast while one is
    // running sends one kind-3 event with -1 and leaves all four timers unchanged.
    for (int32_t id : { 157, 159, 160, 161 }) {
        enemy.status = StatusBlock{};
        ApplyStatusSkill(&player, &enemy, id);
        const StatusBlock before = enemy.status;
        g_seen.clear();
        ApplyStatusSkill(&player, &enemy, id);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].kind, 3);
        EXPECT_EQ(g_seen[0].value, -1);
        EXPECT_EQ(enemy.status.ailmentA, before.ailmentA);
        EXPECT_EQ(enemy.status.ailmentB, before.ailmentB);
        EXPECT_EQ(enemy.status.ailmentC, before.ailmentC);
        EXPECT_EQ(enemy.status.ailmentD, before.ailmentD);
    }
}

TEST_F(SkillStatusTest, EnemyStatusOnPlayerRaisesGauge)
{
    // From 97 the gauge stops at 100. A player's status on an enemy leaves a gauge of 10
    // unchanged, so only an enemy's status on a player raises it.
    clients->partyGauge = 97;
    ApplyStatusSkill(&enemy, &player, 156);
    EXPECT_EQ(clients->partyGauge, 100);
    ApplyStatusSkill(&player, &player, 175);
    EXPECT_EQ(clients->partyGauge, 100);
    clients->partyGauge = 10;
    ApplyStatusSkill(&player, &enemy, 156);
    EXPECT_EQ(clients->partyGauge, 10);
}

TEST_F(SkillStatusTest, CuresSendSixteenOnlyWhenSomethingCleared)
{
    // When there is nothing to clear, both cures answer false and send no event.
    EXPECT_FALSE(ApplyCureSkill(&player, 178));
    EXPECT_FALSE(ApplyCureSkill(&player, 179));
    EXPECT_TRUE(g_seen.empty());
    player.status.poisonTimer = 100;
    player.status.speedFactor = 0.6f;
    player.status.speedTimer = 50;
    player.status.ailmentC = 30;
    // Modifiers 1 and 4 are lowered and 2 is raised. This shows which cure clears which modifier,
    // and that raised values survive.
    record.statModifiers[1] = -5;
    record.statModifiers[4] = -3;
    record.statModifiers[2] = 4;
    EXPECT_TRUE(ApplyCureSkill(&player, 178));
    EXPECT_EQ(player.status.poisonTimer, 0);
    EXPECT_FLOAT_EQ(player.status.speedFactor, 1.2f);
    EXPECT_EQ(record.statModifiers[1], 0);
    EXPECT_EQ(record.statModifiers[4], -3); // 178 leaves modifier 4 to 179
    EXPECT_EQ(record.statModifiers[2], 4); // raised values stay
    EXPECT_EQ(player.status.ailmentC, 30);
    EXPECT_TRUE(ApplyCureSkill(&player, 179));
    EXPECT_EQ(player.status.ailmentC, 0);
    EXPECT_EQ(record.statModifiers[4], 0);
    // There are two events in total, one from each cure that cleared something.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].kind, 16);
}

TEST_F(SkillStatusTest, ReviveUnlessEveryPlayerIsDown)
{
    ActivatePlayer();
    // State 4 marks a player who is down. With the only active player down, revival is refused and
    // HP stays 0.
    player.state = 4;
    player.hp = 0;
    player.sp = 30;
    EXPECT_FALSE(ApplyReviveSkill(&player)); // the only player is down
    EXPECT_EQ(player.hp, 0);
    player.state = 0;
    player.hp = 0;
    // With state 0, revival fills HP to the maximum, sets SP to 0 and ends with a kind-20 event.
    EXPECT_TRUE(ApplyReviveSkill(&player));
    EXPECT_EQ(player.hp, player.maxHp);
    EXPECT_EQ(player.sp, 0);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().kind, 20);
}

// A status trap's effect (156 poison against resistance B, 162 SP loss against resistance A) takes
// hold on the standing player who opened the chest unless the player's own roll resists it; the
// chest has withdrawn by then.
TEST_F(SkillStatusTest, AStatusTrapTakesHoldUnlessThePlayerResists)
{
    // The chest is built from a type row alone and is never registered.
    CUnit chest;
    ObjectTypeRow chestType {};
    chestType.unitKind = 0x10000;
    chest.SetTypeRecord(chestType);
    struct Case {
        const char* name;
        int32_t effect;
        int16_t resistanceA, resistanceB;
        int16_t state;
        bool takes;
    };
    // The resistance roll is the first draw in 0..999 plus 100: a resistance above it resists, one
    // at it does not.
    const auto roll = static_cast<int16_t>(units_test::FirstDraw(1, 1000) + 100);
    for (const Case& c : {
             Case { "poison, no resistance", 156, 0, 0, 0, true },
             Case { "SP loss, no resistance", 162, 0, 0, 0, true },
             Case { "poison, resistance B above the roll", 156, 0, static_cast<int16_t>(roll + 1), 0, false },
             Case { "poison, resistance B at the roll", 156, 0, roll, 0, true },
             Case { "SP loss, resistance A above the roll", 162, static_cast<int16_t>(roll + 1), 0, 0, false },
             Case { "SP loss, resistance A at the roll", 162, roll, 0, 0, true },
             Case { "SP loss, resistance B does not count", 162, 0, 999, 0, true },
             Case { "poison, resistance B 1000", 156, 0, 1000, 0, false },
             Case { "player down", 156, 0, 0, 4, false },
         }) {
        player.status = StatusBlock {};
        player.state = c.state;
        // Effective stat 14 is resistance A and stat 15 is resistance B.
        record.effectiveStats[14] = c.resistanceA;
        record.effectiveStats[15] = c.resistanceB;
        g_seen.clear();
        SeedGameRandom(1);
        ApplyStatusTrap(&chest, &player, c.effect);
        // Poison sets the poison timer and SP loss sets the SP decay timer; either one is 4499
        // when the trap takes hold.
        const int16_t timer = c.effect == 156 ? player.status.poisonTimer : player.status.spDecayTimer;
        EXPECT_EQ(timer, c.takes ? 4499 : 0) << c.name;
        EXPECT_EQ(g_seen.size(), c.takes ? 1u : 0u) << c.name;
        if (c.takes && !g_seen.empty()) {
            EXPECT_EQ(g_seen[0].kind, 18) << c.name;
            EXPECT_EQ(g_seen[0].value2, c.effect) << c.name;
        }
    }
}

} // namespace
