// What skills and items give: potion amounts and the gauge they raise, the delayed-effect cure,
// heal amounts, and the element bonus with the guards that stop it.
#include <gtest/gtest.h>

#include <vector>

#include "game/skills/SkillHits.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillRules.h"
#include "game/units/DelayedEvents.h"
#include "game/units/GameRandom.h"
#include "units/CombatFixture.h"

namespace skill_effects_test {
namespace {

using units_test::CombatTest;
using units_test::ModelRandom;

// One event as a handler saw it: the unit it reached, its kind and its first two values. The
// defaulted == lets a whole expected list be checked with one EXPECT_EQ.
struct Seen {
    const CUnit* unit;
    int16_t kind, value, value2;
    bool operator==(const Seen&) const = default;
};
// Shared by both handlers for the whole fixture. SetUp empties it, and each case that counts
// events clears it again before acting.
std::vector<Seen> g_seen;

// Installed on the player and on the enemy, so g_seen keeps every event in the order it arrived,
// whichever unit took it.
bool Record(CUnit& unit)
{
    g_seen.push_back({ &unit, unit.lastEvent.kind, unit.lastEvent.values[0], unit.lastEvent.values[1] });
    return true;
}

// Puts the category in the high 16 bits and the index in the low ones; for example, Item(10, 18)
// is 10 << 16 | 18 = 0xA0012.
constexpr int32_t Item(int32_t category, int32_t index)
{
    return (category << 16) | index;
}

class SkillEffectsTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        g_seen.clear();
        player.eventHandler = Record;
        enemy.eventHandler = Record;
        member.member.clientId = 1; // the key the action records name
        ActivatePlayer();
    }
    void TearDown() override
    {
        DeleteAllSkillInstances();
        ClearDelayedEvents();
        CombatTest::TearDown();
    }
    // A record with one target of the given type and id and player 1 as its user.
    // FillActionRandomStates seeds the record's random states, so the same seed gives the same
    // rolls.
    ActionRecord Action(int32_t id, int32_t mode, int32_t targetType, uint16_t targetId, uint32_t seed)
    {
        const uint16_t ids[] = { targetId };
        ActionRecord out;
        BuildActionRecord(targetType, 1, ids, kTargetTypePlayer, 1, id, mode, seed, out);
        FillActionRandomStates(out);
        return out;
    }
    // Returns a reference so a case can both set the party gauge before acting and read it after.
    int32_t& Gauge() { return clients->partyGauge; }
};

TEST_F(SkillEffectsTest, PotionsGiveTheirAmountsAndRaiseTheGaugeByTheShareOfMaximumSp)
{
    // The maximum SP of 500 is the divisor behind every gauge value in the cases below.
    record.maxHp = 400;
    record.maxSp = 500;
    player.SetPlayerRecord(record);
    struct Case {
        int32_t item;
        int32_t gaugeBefore;
        std::vector<Seen> events;
        int32_t gaugeAfter;
    };
    const Seen sp100{ &player, 8, 100, 0 }, sp250{ &player, 8, 250, 0 }, spMax{ &player, 8, 500, 0 };
    const Seen hpMax{ &player, 7, 400, 0 };
    // The gauge rises by SP given x 10 / maximum SP + 1: 250 x 10 / 500 + 1 = 6. The 97 case then
    // reaches 103 and is clamped to 100.
    const Case cases[] = {
        { Item(10, 18), 0, { sp100 }, 3 }, // 100 x 10 / 500 + 1
        { Item(10, 19), 0, { sp250 }, 6 },
        { Item(10, 20), 0, { spMax }, 10 }, // 11, at most 10
        { Item(10, 21), 0, { hpMax, spMax }, 10 },
        { Item(10, 22), 0, { hpMax, spMax }, 10 },
        { Item(10, 19), 97, { sp250 }, 100 }, // the gauge stops at 100
        { Item(10, 17), 0, {}, 0 }, // other items do nothing
        { Item(10, 23), 0, {}, 0 },
        { Item(11, 18), 0, {}, 0 },
        { -1, 0, {}, 0 },
    };
    // Every case resets the events and the gauge, so cases do not depend on their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.item << " from gauge " << std::dec << c.gaugeBefore);
        g_seen.clear();
        Gauge() = c.gaugeBefore;
        ApplyItemEffect(&enemy, &player, c.item);
        EXPECT_EQ(g_seen, c.events);
        EXPECT_EQ(Gauge(), c.gaugeAfter);
    }
}

TEST_F(SkillEffectsTest, PotionsNeedLiveUnitsAndAMaximumSpToRaiseTheGauge)
{
    // With a maximum SP of 0, the SP event still carries the full 100, but the gauge has no share
    // to raise.
    record.maxSp = 0;
    player.SetPlayerRecord(record);
    ApplyItemEffect(&enemy, &player, Item(10, 18));
    EXPECT_EQ(g_seen, (std::vector<Seen>{ { &player, 8, 100, 0 } }));
    EXPECT_EQ(Gauge(), 0);

    g_seen.clear();
    // With the enemy unregistered, nothing reaches the still-registered player, so both units must
    // be live.
    UnregisterUnit(&enemy);
    ApplyItemEffect(&enemy, &player, Item(10, 18));
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(SkillEffectsTest, TheClearingItemDropsQueuedDelayedEventsAndSendsTwelve)
{
    QueueDelayedEvent(&enemy, 50);
    // 0xC0000 is Item(12, 0). It sends kind 12 to the player and leaves the gauge where it was.
    ApplyItemEffect(&player, &player, 0xC0000);
    EXPECT_EQ(g_seen, (std::vector<Seen>{ { &player, 12, 0, 0 } }));
    EXPECT_EQ(Gauge(), 0);
    g_seen.clear();
    // kDelayedEventFrames + 1 updates are run; an empty list afterwards shows the event queued on
    // the enemy was dropped, not just postponed.
    for (int32_t frame = 0; frame <= kDelayedEventFrames; ++frame)
        UpdateDelayedEvents();
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(SkillEffectsTest, HealAmounts)
{
    record.maxHp = 500;
    player.SetPlayerRecord(record);
    struct Case {
        int32_t id;
        int16_t amount;
    };
    // Ids come in pairs that give the same amount. 295's 800 exceeds the maximum HP of 500, so the
    // event's amount is not capped at it.
    const Case cases[] = { { 150, 150 }, { 153, 150 }, { 151, 400 }, { 154, 400 },
                           { 152, 500 }, { 155, 500 }, { 295, 800 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_seen.clear();
        // Relayed: the heal lands on the first step.
        CSkillInstance* heal = StartSkillFromAction(Action(c.id, kSkillModeRelayed, kTargetTypePlayer, 1, 5));
        ASSERT_NE(heal, nullptr);
        heal->Step();
        // The event's second value carries the id of the heal skill.
        EXPECT_EQ(g_seen, (std::vector<Seen>{ { &player, kEventHeal, c.amount, static_cast<int16_t>(c.id) } }));
        DeleteAllSkillInstances();
    }
}

// The element bonus of a player's spell on an enemy: drawn from the action record's seed when the
// spell's element is the one the enemy's strongest element opposes, unless the enemy's guard holds.
class ElementBonusTest : public SkillEffectsTest {
protected:
    static constexpr int32_t kSpell = 197; // magic, with an element
    static constexpr int16_t kGuardThreshold = 30;

    void SetUp() override
    {
        SkillEffectsTest::SetUp();
        // Opposite and MakeStrongest cover only elements 2..7, so a spell without one of them
        // cannot run these cases.
        element = GetSkillElement(kSpell);
        ASSERT_GE(element, 2);
        MakeStrongest(Opposite(element));
        player.sp = 100;
    }
    // Pairs 2 with 5, 3 with 4 and 6 with 7. Any other value, 7 included, maps to 6.
    static int32_t Opposite(int32_t e)
    {
        switch (e) {
        case 2: return 5;
        case 5: return 2;
        case 3: return 4;
        case 4: return 3;
        case 6: return 7;
        default: return 6;
        }
    }
    // Elements 2..7 are stats 8..13 of the enemy's record.
    void MakeStrongest(int32_t e)
    {
        for (int32_t i = 8; i <= 13; ++i)
            enemyRecord.stats[i] = 0;
        // For example, element 5 sets stats[11] to 50. Stat 5 of the record holds the guard
        // threshold of 30, which the cases measure the live guard against.
        enemyRecord.stats[8 + e - 2] = 50;
        enemyRecord.stats[5] = kGuardThreshold;
        BindEnemy();
    }
    // The first seed from 1 whose draw of the chance is (or is not) below 50.
    static uint32_t SeedWhere(bool below)
    {
        // Repeats the chance draw: the first 0x7FFFFFFF draw of the seed's stream, / 8 % 100.
        // There is no upper bound; the loop ends as soon as a seed gives the wanted side.
        for (uint32_t seed = 1;; ++seed)
            if ((ModelRandom(seed).Next(0x7FFFFFFF) / 8 % 100 < 50) == below)
                return seed;
    }
    int16_t StartBonus(int32_t mode, uint32_t seed)
    {
        CSkillInstance* spell = StartSkillFromAction(Action(kSpell, mode, kTargetTypeEnemy, 7, seed));
        EXPECT_NE(spell, nullptr);
        // 99 marks a start that failed, so it can never pass for a bonus of 0 or 1.
        const int16_t bonus = spell != nullptr ? spell->bonus : 99;
        DeleteAllSkillInstances();
        return bonus;
    }

    int32_t element = 0;
};

TEST_F(ElementBonusTest, TheFirstHitOnTheMainTargetDoublesWithASureRollAndLaterOnesDoubleWithDrawnRolls)
{
    CSkillInstance* spell = StartSkillFromAction(Action(kSpell, kSkillModeOwn, kTargetTypeEnemy, 7, SeedWhere(true)));
    ASSERT_NE(spell, nullptr);
    ASSERT_EQ(spell->bonus, 1);
    const SkillRecord& record = *GetSkillRecord(kSpell);

    // The expected damage of each hit from the target's own stream.
    const uint32_t start = spell->action.randomStates[0];
    SeedGameRandom(start);
    const int32_t first = player.ComputeDamage(&enemy, record, 2.0f, 100);
    const uint32_t afterFirst = GetGameRandomState();
    const int32_t second = player.ComputeDamage(&enemy, record, 2.0f, -1);
    SeedGameRandom(start);
    // plain repeats the first roll without the bonus. If it happened to equal first, the check
    // below could not tell a doubled hit from a plain one.
    const int32_t plain = player.ComputeDamage(&enemy, record, 1.0f, -1);
    ASSERT_NE(first, plain); // the case tells a bonus hit from a plain one

    // After the first hit, the bonus drops to -1 and the action's stream has moved exactly as far
    // as the replay did. The second hit therefore draws from afterFirst.
    ApplyHitToTarget(&player, &enemy, spell->action, spell->targetKind, record, &spell->bonus);
    EXPECT_EQ(enemy.lastEvent.kind, kEventDamage);
    EXPECT_EQ(enemy.lastEvent.values[0], first);
    EXPECT_EQ(spell->bonus, -1);
    EXPECT_EQ(spell->action.randomStates[0], afterFirst);

    ApplyHitToTarget(&player, &enemy, spell->action, spell->targetKind, record, &spell->bonus);
    EXPECT_EQ(enemy.lastEvent.values[0], second);
    EXPECT_EQ(spell->bonus, -1);
}

TEST_F(ElementBonusTest, WhenTheBonusIsDrawnAndTheGuardsThatStopIt)
{
    struct Case {
        const char* name;
        uint16_t immunity;
        int16_t guard; // the enemy's live stat 5
        int32_t mode;
        bool below; // the seed's draw is below 50
        bool strongestOpposes;
        int16_t bonus;
    };
    // The magic guard blocks the bonus when the live stat 5 is at or above the threshold, and lets
    // it through when it is below. A physical guard never blocks it.
    const Case cases[] = {
        { "drawn", 0, 0, kSkillModeOwn, true, true, 1 },
        { "phase-9 mode draws too", 0, 0, kSkillModePhase9, true, true, 1 },
        { "the draw misses", 0, 0, kSkillModeOwn, false, true, 0 },
        { "a relayed skill draws nothing", 0, 0, kSkillModeRelayed, true, true, 0 },
        { "another element", 0, 0, kSkillModeOwn, true, false, 0 },
        { "magic guard at its threshold", kImmuneMagic, kGuardThreshold, kSkillModeOwn, true, true, 0 },
        { "magic guard above it", kImmuneMagic, kGuardThreshold + 1, kSkillModeOwn, true, true, 0 },
        { "magic guard below it", kImmuneMagic, kGuardThreshold - 1, kSkillModeOwn, true, true, 1 },
        { "a physical guard does not stop a spell", kImmunePhysical, kGuardThreshold, kSkillModeOwn, true, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The immunity is set before MakeStrongest re-binds the enemy, and the live stat 5 is
        // written only after that. This way the case's guard value is not replaced by the record's
        // threshold.
        enemyRecord.immunity = c.immunity;
        MakeStrongest(c.strongestOpposes ? Opposite(element) : element);
        block.stats[5] = c.guard;
        // Each case starts its spell with the same 100 SP.
        player.sp = 100;
        EXPECT_EQ(StartBonus(c.mode, SeedWhere(c.below)), c.bonus);
    }
}

} // namespace
} // namespace skill_effects_test
