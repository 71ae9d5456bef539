/*
 * Checks the damage that ComputeDamage returns and its side effects, using the CombatTest player
 * and enemy. The player's stats live in record.effectiveStats and the enemy's in block.stats. Each
 * case sets those, calls ComputeDamage with a fixed roll (or -1 to draw one from the game
 * generator) and compares the result with numbers worked out in the comments. Apart from the
 * value, the tests read the party gauge, the stagger gauge and cooldown, the attacker list,
 * delayed heals and the last event each unit took.
 */
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "game/objects/Actor.h"
#include "game/units/CombatRules.h"
#include "game/units/DelayedEvents.h"

#include <algorithm>
#include <functional>

namespace {

using units_test::CombatTest;
using units_test::FirstDraw;

// With power 10 and attack 20 against defence 10 a hit at roll 100 does 30^2 / 20 = 45.
struct HitCase {
    const char* name;
    int32_t roll;
    // Power comes from the skill. Attack and accuracy are the player's, and defence and evasion
    // are the enemy's. An expected value of -1 marks a miss.
    int16_t power, attack, accuracy, defence, evasion;
    int32_t expected;
};

// Worked from the base of 45: roll 60 gives 45 * 60 / 100 = 27, and accuracy 500 adds 50 to roll
// 5, giving 45 * 55 / 100 = 24. Rolls of 95 and up, and roll 0, give the full 45, and accuracy
// cannot lift a roll past 100.
TEST_F(CombatTest, PhysicalHitsFollowTheRollAccuracyAndDefence)
{
    for (const HitCase& c : {
             // Rolls below 5 miss even with accuracy 999. Defence 0 is read as 1, so the divisor
             // is 2 and the hit is 30^2 / 2 = 450.
             HitCase { "roll 4 misses", 4, 10, 20, 999, 10, 0, -1 },
             HitCase { "roll 5 with accuracy", 5, 10, 20, 500, 10, 0, 24 }, // 5 + 50 = 55
             HitCase { "roll 60", 60, 10, 20, 0, 10, 0, 27 },
             HitCase { "below 50 after evasion misses", 94, 10, 20, 0, 10, 999, -1 }, // 94 - 66
             HitCase { "95 hits at 100", 95, 10, 20, 0, 10, 999, 45 },
             HitCase { "roll 0 is sure", 0, 10, 20, 0, 10, 999, 45 },
             HitCase { "accuracy caps at 100", 90, 10, 20, 500, 10, 0, 45 },
             HitCase { "defence 0 counts as 1", 100, 10, 20, 0, 0, 0, 450 },
             HitCase { "power and attack 0 count as 1", 100, 0, 0, 0, 10, 0, 1 },
             HitCase { "negative power counts as 1", 100, -50, 20, 0, 10, 0, 1 },
         }) {
        // The indices used here are effectiveStats 0 (attack) and 2 (accuracy) for the player, and
        // block stats 1 (defence) and 3 (evasion) for the enemy.
        skill.power = c.power;
        record.effectiveStats[0] = c.attack;
        record.effectiveStats[2] = c.accuracy;
        block.stats[1] = c.defence;
        block.stats[3] = c.evasion;
        EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, c.roll), c.expected) << c.name;
    }
}

TEST_F(CombatTest, MagicHitsUseTheMagicStatsAndRateAndMultiplierScale)
{
    skill.flags = kSkillMagic;
    // Magic attack 20 against the magic defence in block.stats[5] (10) gives the same 45 as the
    // physical case, and the large physical attack is ignored.
    record.effectiveStats[4] = 20; // magic attack
    record.effectiveStats[0] = 500; // physical attack is not used
    block.stats[5] = 10;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 45);
    // Percent 50 halves 45 to 22, then the multiplier 1.5 gives 33.
    skill.percent = 50;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.5f, 100), 33); // 22 * 1.5 truncated
    // A skill with neither the physical nor the magic flag does no damage and returns -1.
    skill.flags = 0;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), -1);
}

TEST_F(CombatTest, ADrawnRollComesFromTheGameGenerator)
{
    record.effectiveStats[0] = 20;
    block.stats[1] = 10;
    // The seed is searched until the model's first draw mod 101 lands on the wanted roll, so the
    // expectation never calls the generator under test.
    uint32_t seed = 1;
    while (FirstDraw(seed, 101) != 70)
        ++seed;
    SeedGameRandom(seed);
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, -1), 31); // 45 * 70 / 100
    // Roll 3 is below 5, so this seed gives a miss.
    while (FirstDraw(seed, 101) != 3)
        ++seed;
    SeedGameRandom(seed);
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, -1), -1);
}

TEST_F(CombatTest, UnitsThatCannotFightGetNoDamage)
{
    CUnit object;
    ObjectTypeRow objectRecord {};
    // Kind 0x8000 makes a placed object, built from a type record instead of an enemy record.
    objectRecord.unitKind = 0x8000;
    object.SetTypeRecord(objectRecord);
    RegisterUnit(&object);
    EXPECT_EQ(player.ComputeDamage(&object, skill, 1.0f, 100), -1) << "placed objects take no damage";
    // A placed object attacks with accuracy 999 and no attack: power alone, always at roll 100.
    EXPECT_EQ(object.ComputeDamage(&player, skill, 1.0f, 4), 50); // 10^2 / 2
    // Only a defender in state 0 takes damage. An attacker in state 1 still hits, but one in state
    // 2 does not.
    enemy.state = 1;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), -1) << "defender not in state 0";
    enemy.state = 0;
    player.state = 2;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), -1) << "attacker in state 2";
    player.state = 1;
    EXPECT_GT(player.ComputeDamage(&enemy, skill, 1.0f, 100), 0) << "attacker in state 1";
    // Once the enemy is unregistered it is no longer a live unit, and ComputeDamage returns -1.
    UnregisterUnit(&enemy);
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), -1) << "defender not live";
    // ComputeSkillDamage looks the skill up by id, and an unknown id returns -1.
    EXPECT_EQ(player.ComputeSkillDamage(&object, 9999, 1.0f, 100), -1) << "no such skill";
}

struct ImmunityCase {
    const char* name;
    uint16_t immunity;
    uint32_t skillFlags;
    int stat; // lowered below the record by one; -1 none
    bool immune;
};

// Immunity gives 0 damage, not the -1 of a miss. Any positive damage shows the immunity was
// lifted.
TEST_F(CombatTest, ImmunitiesHoldWhileThePairedStatIsNotLowered)
{
    for (const ImmunityCase& c : {
             ImmunityCase { "physical", 0x01, kSkillPhysical, -1, true },
             ImmunityCase { "physical, defence lowered", 0x01, kSkillPhysical, 1, false },
             ImmunityCase { "physical immunity, magic hit", 0x01, kSkillMagic, -1, false },
             ImmunityCase { "magic immunity, physical hit", 0x02, kSkillPhysical, -1, false },
             ImmunityCase { "magic", 0x02, kSkillMagic, -1, true },
             ImmunityCase { "magic, magic defence lowered", 0x02, kSkillMagic, 5, false },
             ImmunityCase { "element 0x10", 0x10, kSkillPhysical | 0x10, -1, true },
             ImmunityCase { "element 0x10, its stat lowered", 0x10, kSkillPhysical | 0x10, 10, false },
             ImmunityCase { "element the skill lacks", 0x10, kSkillPhysical | 0x08, -1, false },
             ImmunityCase { "0x100 lifts every immunity", 0x101, kSkillPhysical, -1, false },
         }) {
        // All record stats are set to 10 before binding, so a block stat of 9 sits exactly one
        // below the record.
        for (int16_t& s : enemyRecord.stats)
            s = 10;
        enemyRecord.immunity = c.immunity;
        BindEnemy();
        // Only the live block is lowered, never the record. Stat 1 pairs with physical, stat 5
        // with magic and stat 10 with element 0x10.
        if (c.stat >= 0)
            block.stats[c.stat] = 9;
        skill.flags = c.skillFlags;
        int32_t damage = player.ComputeDamage(&enemy, skill, 1.0f, 100);
        if (c.immune)
            EXPECT_EQ(damage, 0) << c.name;
        else
            EXPECT_GT(damage, 0) << c.name;
    }
}

TEST_F(CombatTest, SpecialsFollowTheCapAndRollZeroSkipsThem)
{
    record.effectiveStats[0] = 290; // (10 + 290)^2 / (2 * 5) = 9000
    block.stats[1] = 5;
    player.status.chances[kChanceCritical] = 100; // every draw fires
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 0), 9000) << "roll 0 draws no specials";
    EXPECT_EQ(clients->partyGauge, 0);
    // The critical doubles 9000 to 18000 and adds 5 to the party gauge.
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 18000);
    EXPECT_EQ(clients->partyGauge, 5);
    record.effectiveStats[0] = 990; // capped at 9999 before the critical doubles it
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 19998);
    // specialsOff stops the critical, which leaves the capped 9999.
    skill.specialsOff = 1;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 9999);
    skill.specialsOff = 0;
    // A guard on the defender overrides the critical that still fires, and the hit comes to 0.
    enemy.status.chances[kChanceGuard] = 100;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 0) << "the guard comes last";
}

TEST_F(CombatTest, LeechesAndHeavyBlowsActOnBothUnits)
{
    record.effectiveStats[0] = 20;
    block.stats[1] = 10; // 45 a hit
    enemy.hp = 400;
    enemy.sp = 10;
    player.status.chances[kChanceHpLeech] = 100;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 45);
    EXPECT_EQ(player.lastEvent.kind, kEventRegenHp);
    EXPECT_EQ(player.lastEvent.values[0], 23); // (45 + 1) / 2
    EXPECT_EQ(player.lastEvent.source, &enemy);

    // The SP leech is capped by what the defender holds, so an enemy with sp 10 gives up only 10
    // of the 45.
    player.status.chances[kChanceHpLeech] = 0;
    player.status.chances[kChanceSpLeech] = 100;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 45);
    EXPECT_EQ(player.lastEvent.kind, kEventRegenSp);
    EXPECT_EQ(player.lastEvent.values[0], 10) << "no more than the defender's SP";
    EXPECT_EQ(enemy.lastEvent.kind, kEventSpLoss);
    EXPECT_EQ(enemy.lastEvent.source, &player);
    EXPECT_EQ(clients->partyGauge, 0); // (10 * 25 / 100 + 1) / 25

    // Heavy blow enabled; the message on the next call says a plain enemy takes none.
    player.status.chances[kChanceSpLeech] = 0;
    player.status.chances[kChanceHeavyBlow] = 100;
    EXPECT_EQ(player.ComputeDamage(&enemy, skill, 1.0f, 100), 45) << "a plain enemy takes no heavy blow";
    enemy.status.chances[kChanceHeavyBlow] = 100;
    // The roles swap here: the enemy attacks with block stat 0 (20) against the player's defence
    // of 10, so the plain hit stays at 45.
    record.effectiveStats[1] = 10;
    block.stats[0] = 20;
    player.hp = 400;
    player.randomSeed = 0;
    EXPECT_EQ(enemy.ComputeDamage(&player, skill, 1.0f, 100), 45) << "a player without its seed word";
    // With randomSeed set to 1 the heavy blow lands and takes three quarters of the player's 400
    // HP, which is 300.
    player.randomSeed = 1;
    clients->partyGauge = 0;
    EXPECT_EQ(enemy.ComputeDamage(&player, skill, 1.0f, 100), 300) << "three quarters of its HP";
    EXPECT_EQ(clients->partyGauge, 5 + 20); // heavy blow, then 300 * 33 / 500 + 1
}

// An enemy actor of 1000 HP hit for 225 with a heavy blow rolled takes 750, unless the area's own
// placements made it (source 0).
TEST_F(CombatTest, HeavyBlowsCutDownEnemyActorsOfEverySourceButZero)
{
    struct Case {
        int32_t source;
        int32_t damage;
    };
    record.effectiveStats[0] = 20; // (10 + 20)^2 / (2 * 2) = 225
    player.status.chances[kChanceHeavyBlow] = 100; // every draw fires
    for (const Case c : { Case { 0, 225 }, Case { -1, 750 }, Case { 1, 750 }, Case { 2, 750 }, Case { 3, 750 } }) {
        // A fresh actor and block for each case, so every case starts from 1000 HP and defence 2.
        StatBlock actorBlock;
        CActor actor;
        actor.SetEnemyRecord(enemyRecord, actorBlock);
        actorBlock.stats[1] = 2;
        actor.spawn.source = c.source;
        RegisterUnit(&actor);
        ASSERT_EQ(actor.hp, 1000);
        EXPECT_EQ(player.ComputeDamage(&actor, skill, 1.0f, 100), c.damage) << "source " << c.source;
        UnregisterUnit(&actor);
    }
}

TEST_F(CombatTest, AnAbsorbedElementHealsTheDefenderTenFramesLater)
{
    // Clears any heal left queued by earlier calls, so the frame count starts from zero.
    ClearDelayedEvents();
    skill.flags = kSkillPhysical | 0x04;
    skill.values[0] = 1000; // x = 100, y = 99: 50, a tenth absorbed
    // Block stat 8 is the stat this test pairs with element 0x04, and it is set to 999.
    block.stats[8] = 999;
    EXPECT_GT(player.ComputeDamage(&enemy, skill, 1.0f, 0), 0);
    for (int frame = 0; frame < 10; ++frame)
        UpdateDelayedEvents();
    EXPECT_EQ(enemy.word0, 0) << "roll 0 absorbs nothing";
    EXPECT_GT(player.ComputeDamage(&enemy, skill, 1.0f, 100), 0);
    // The heal lands on the tenth update after the hit, not the ninth. It is 5, a tenth of the 50
    // damage, and its source is the defender itself.
    for (int frame = 0; frame < 9; ++frame)
        UpdateDelayedEvents();
    EXPECT_EQ(enemy.word0, 0);
    UpdateDelayedEvents();
    EXPECT_EQ(enemy.word0, 1);
    EXPECT_EQ(enemy.lastEvent.kind, kEventHeal);
    EXPECT_EQ(enemy.lastEvent.values[0], 5);
    EXPECT_EQ(enemy.lastEvent.source, &enemy);
}

TEST_F(CombatTest, HitsFillTheStaggerGaugeUntilTheDefenderStaggers)
{
    // Records notices such as a stagger into notices.notices.
    InstallNotices();
    enemyRecord.staggerMax = 80;
    enemyRecord.physicalStaggerDefence = 10;
    BindEnemy();
    record.effectiveStats[0] = 20;
    block.stats[1] = 500; // the damage uses the defence, the gauge the stagger defence
    player.ComputeDamage(&enemy, skill, 1.0f, 0);
    EXPECT_EQ(block.staggerGauge, 0) << "roll 0";
    // The gauge fills with the damage worked out against the stagger defence, 30^2 / 20 = 45. The
    // second hit reaches 90, past the maximum of 80, so the enemy staggers: the gauge returns to
    // 0, a 300-frame cooldown starts and one notice is sent.
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    EXPECT_EQ(block.staggerGauge, 45);
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    EXPECT_EQ(block.staggerGauge, 0);
    EXPECT_EQ(block.staggerCooldown, 300);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0], (units_test::RecordedNotice { "stagger", &enemy }));
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    EXPECT_EQ(block.staggerGauge, 0) << "cooling down";

    // From 40, a killing hit would add 45. The gauge stops at the maximum of 80, and a dying enemy
    // does not stagger.
    block.staggerCooldown = 0;
    block.staggerGauge = 40;
    enemy.hp = 1;
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    EXPECT_EQ(block.staggerGauge, 80) << "a killing hit fills the gauge without a stagger";
    EXPECT_EQ(block.staggerCooldown, 0);

    block.staggerGauge = 0;
    // An attacker flagged out of play adds nothing to the gauge. Neither does a hit on an enemy
    // whose id the family hook reports as a base variant.
    player.flagByte |= CPlayerUnit::kFlagOutOfPlay;
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    EXPECT_EQ(block.staggerGauge, 0) << "an out-of-play attacker";
    player.flagByte &= static_cast<uint8_t>(~CPlayerUnit::kFlagOutOfPlay);
    // The hook is a global, so it is set back to null before the check and does not leak into
    // later tests.
    g_pIsFamilyBaseVariant = [](int32_t id) { return id == 5; };
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    g_pIsFamilyBaseVariant = nullptr;
    EXPECT_EQ(block.staggerGauge, 0) << "a family's first variant";
}

TEST_F(CombatTest, TheBossStaggersAtItsMaximumOnAShorterRoll)
{
    BossRecord bossRecord {};
    bossRecord.unitKind = kUnitKindBoss;
    bossRecord.maxHp = 1000;
    bossRecord.staggerMax = 56;
    bossRecord.physicalStaggerDefence = 10;
    StatBlock bossBlock;
    CUnit boss;
    boss.SetBossRecord(bossRecord, bossBlock);
    RegisterUnit(&boss);
    // For the boss, the 45 hit is scaled by 100 / 80 to 56, which reaches its maximum. Unlike an
    // enemy, the boss staggers even though the hit kills it.
    record.effectiveStats[0] = 20;
    boss.hp = 1;
    player.ComputeDamage(&boss, skill, 1.0f, 100); // 45 * 100 / 80 = 56
    EXPECT_EQ(bossBlock.staggerCooldown, 300) << "the boss staggers even from a killing hit";
    EXPECT_EQ(bossBlock.staggerGauge, 0);
}

TEST_F(CombatTest, StepSkillsMakeTheWholePartyAttackers)
{
    CPlayerUnit other;
    CharacterRecord otherRecord;
    otherRecord.unitKind = 7;
    other.SetPlayerRecord(otherRecord);
    CPlayer otherMember(1, 0, 0x0202, nullptr);
    otherMember.unit = &other;
    ActivatePlayer();
    // Both members are active, so the party has two units for the step skill to add.
    clients->ActivatePlayer(&otherMember);
    record.effectiveStats[0] = 20;
    // Action 303 only sets lastAttacker, while action 304 adds every active party member to the
    // attacker list.
    player.actionId = 303;
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    EXPECT_EQ(enemy.lastAttacker, &player);
    EXPECT_FALSE(enemy.IsAttacker(&player)) << "an ordinary skill adds nobody";
    player.actionId = 304;
    player.ComputeDamage(&enemy, skill, 1.0f, 100);
    EXPECT_TRUE(enemy.IsAttacker(&player));
    EXPECT_TRUE(enemy.IsAttacker(&other));
    EXPECT_FALSE(enemy.IsAttacker(nullptr)) << "a free slot is nobody";
}

TEST_F(CombatTest, TheAttackerListKeepsThreeDifferentUnits)
{
    CUnit units[4];
    // AddAttacker skips duplicates and null and keeps the first three distinct units, so the
    // fourth is not kept.
    enemy.AddAttacker(&units[0]);
    enemy.AddAttacker(&units[0]);
    enemy.AddAttacker(&units[1]);
    enemy.AddAttacker(nullptr);
    enemy.AddAttacker(&units[2]);
    enemy.AddAttacker(&units[3]);
    EXPECT_EQ(enemy.attackers[0], &units[0]);
    EXPECT_EQ(enemy.attackers[1], &units[1]);
    EXPECT_EQ(enemy.attackers[2], &units[2]);
    EXPECT_FALSE(enemy.IsAttacker(&units[3]));
}

// The clients compute the squared power and its product with the roll in 32 bits.
TEST_F(CombatTest, WideArithmeticWrapsToThirtyTwoBitsAsTheClientsCompute)
{
    struct WrapCase {
        int16_t power;
        int16_t attack;
        int32_t expected;
    };
    for (const WrapCase& c : {
             WrapCase { 10, 32096, 1542 }, // 32106^2 / 2 fits; times the roll wraps
             WrapCase { 13574, 32767, 2317 }, // 46341^2 wraps, times the roll wraps back
             WrapCase { 32767, 32767, 1 }, // 65534^2 wraps negative: at least 1
         }) {
        skill.power = c.power;
        block.stats[0] = c.attack;
        // The player's defence of 0 is read as 1, so the divisor is 2. In the first case 32106^2 /
        // 2 still fits in 32 bits, and only the product with the roll wraps.
        record.effectiveStats[1] = 0;
        // The gauge is reset for each case because the enemy's hits on the player feed
        // clients->partyGauge.
        clients->partyGauge = 0;
        EXPECT_EQ(enemy.ComputeDamage(&player, skill, 1.0f, 100), c.expected) << c.attack;
    }
    skill.power = 10;
    block.stats[0] = 20;
    record.effectiveStats[1] = 10;
    clients->partyGauge = 0;
    EXPECT_EQ(enemy.ComputeDamage(&player, skill, 1.0f, 100), 45);
    EXPECT_EQ(clients->partyGauge, 3) << "45 * 33 / 500 + 1";
}

// A trap springs as its chest withdraws: the chest is no longer a live unit, yet its hit on the
// standing player who opened it is the one a placed object deals (power alone, sure roll) against
// the player's defence, times the factor.
TEST_F(CombatTest, ATrapHitsTheStandingPlayerThoughItsChestHasWithdrawn)
{
    CUnit chest;
    ObjectTypeRow chestType {};
    // Kind 0x10000 marks the chest. It is never registered, so it behaves as a chest that has
    // already withdrawn.
    chestType.unitKind = 0x10000;
    chest.SetTypeRecord(chestType);
    const SkillRecord* attack = GetSkillRecord(1);
    ASSERT_NE(attack, nullptr);
    const int32_t power = std::max(1, static_cast<int32_t>(attack->power));
    for (int16_t defence : { 0, 1, 3, 10 }) {
        record.effectiveStats[1] = defence;
        // The expected value follows the placed-object rule: skill 1's power (at least 1) squared,
        // over twice the player's defence (at least 1), floored at 1, then scaled by percent and
        // the factor.
        const int32_t base = std::max(1, power * power / (2 * std::max<int32_t>(1, defence)));
        EXPECT_EQ(ComputeTrapDamage(chest, &player, 1, 1.0f), base * attack->percent / 100) << defence;
        EXPECT_EQ(ComputeTrapDamage(chest, &player, 1, 2.0f), base * attack->percent / 100 * 2) << defence;
    }
    EXPECT_EQ(chest.ComputeSkillDamage(&player, 1, 1.0f, 100), -1) << "a withdrawn unit cannot attack";

    struct Refused {
        const char* name;
        std::function<void()> set;
        int32_t effect;
    };
    for (const Refused& c : {
             Refused { "player down", [&] { player.state = 4; }, 1 },
             Refused { "player gone", [&] { UnregisterUnit(&player); }, 1 },
             Refused { "no such effect", [] {}, 9999 },
         }) {
        // Each case starts from a standing, registered player, and set() then breaks one
        // condition.
        player.state = 0;
        RegisterUnit(&player);
        c.set();
        EXPECT_EQ(ComputeTrapDamage(chest, &player, c.effect, 1.0f), -1) << c.name;
    }
    // The player is restored so the last two calls fail only because of their target: an enemy, or
    // null.
    player.state = 0;
    RegisterUnit(&player);
    EXPECT_EQ(ComputeTrapDamage(chest, &enemy, 1, 1.0f), -1) << "traps spring on players only";
    EXPECT_EQ(ComputeTrapDamage(chest, nullptr, 1, 1.0f), -1);
}

} // namespace
