// The boss base on a three-player party: armour, lock levels, target policies, the script
// interpreter and the events it must not leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BossFixture.h"
#include "app/TaskList.h"
#include "game/boss/BossTables.h"
#include "game/boss/BossTask.h"
#include "game/flow/TaskIds.h"
#include "platform/Log.h"

namespace game_test {
namespace {

using BossBaseTest = BossTest;

// Each case resets armour, hp, lock, action and the attacker's state before the event. Trace:
// armoured, 30000 hit by 30000 loses a tenth, 3000, giving 27000. From 15500 the same tenth would
// leave 12500, but armour floors at 15000, half of maxHp. At 15000 nothing more is lost. Kind 3
// damage lowers hp without a reaction.
TEST_F(BossBaseTest, DamageFollowsTheArmourRule)
{
    struct Case {
        const char* what;
        bool armoured;
        int16_t hp;
        int16_t hit;
        int16_t kind;
        int16_t expectedHp;
        int16_t expectedAction;
    };
    const Case cases[] = {
        { "armour takes a tenth", true, 30000, 30000, 1, 27000, kBossActDmg1 },
        { "armour never drops below half", true, 15500, 30000, 1, 15000, kBossActDmg1 },
        { "at half the armour holds", true, 15000, 32767, 3, 15000, kBossActNeutral },
        { "without armour the whole hit", false, 30000, 20000, 1, 10000, kBossActDmg1 },
        { "skill damage plays no reaction", false, 30000, 100, 3, 29900, kBossActNeutral },
        { "a killing hit", false, 100, 100, 1, 0, kBossActDead },
        { "a negative value changes nothing", false, 30000, -50, 1, 30000, kBossActNeutral },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boss->armoured = c.armoured ? 1 : 0;
        boss->hp = c.hp;
        boss->lockLevel = 0;
        boss->currentAction = kBossActNeutral;
        units[0].state = 0;
        boss->ApplyEvent(&units[0], c.kind, c.hit);
        EXPECT_EQ(boss->hp, c.expectedHp);
        EXPECT_EQ(boss->GetAction(), c.expectedAction);
    }
}

// A killing hit also marks every party unit as not live and sets the death lock, so that
// lower-level requests cannot replace the dead action.
TEST_F(BossBaseTest, ADefeatTakesThePartyOutOfPlayAndLocksTheDeath)
{
    boss->hp = 10;
    boss->ApplyEvent(&units[0], kEventDamage, 50);
    EXPECT_EQ(boss->hp, 0);
    EXPECT_EQ(boss->GetAction(), kBossActDead);
    EXPECT_EQ(boss->lockLevel, kBossLockDeath);
    for (CPlayerUnit& unit : units)
        EXPECT_FALSE(IsLiveUnit(&unit));
}

// The hit applies once any player stands, even though the attacker, units[0], is still in state 1.
TEST_F(BossBaseTest, NoDamageWhileEveryPlayerIsDown)
{
    SetStates(1);
    boss->ApplyEvent(&units[0], kEventDamage, 5000);
    EXPECT_EQ(boss->hp, 30000);
    units[2].state = 0;
    boss->ApplyEvent(&units[0], kEventDamage, 5000);
    EXPECT_EQ(boss->hp, 25000);
}

// From the table: level 0 is taken only at lock 0. Level 1 overrides locks up to 3 and leaves lock
// 0. Levels 2 and 3 are taken at lock 0, level 2 also at lock 3, and each becomes the new lock.
// Levels 4 and 7 are never taken and leave the lock unchanged. A taken action resets actionStep
// from 4 to 0.
TEST_F(BossBaseTest, LockLevelsDecideWhichActionIsTaken)
{
    struct Case {
        uint8_t lock;
        int32_t level;
        bool taken;
        uint8_t lockAfter;
    };
    const Case cases[] = {
        { 0, 0, true, 0 }, { 1, 0, false, 1 }, { 3, 0, false, 3 }, { 3, 1, true, 0 }, { 2, 1, true, 0 },
        { 0, 2, true, 2 }, { 3, 2, true, 2 }, { 0, 3, true, 3 }, { 0, 4, false, 0 }, { 3, 7, false, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lock) + " asked at " + std::to_string(c.level));
        boss->lockLevel = c.lock;
        boss->currentAction = kBossActChase;
        boss->actionStep = 4;
        boss->SetAction(kBossActEscape, c.level, 0);
        EXPECT_EQ(boss->GetAction(), c.taken ? kBossActEscape : kBossActChase);
        EXPECT_EQ(boss->actionStep, c.taken ? 0 : 4);
        EXPECT_EQ(boss->lockLevel, c.lockAfter);
    }
}

// Under the scripted lock, damage still lowers hp (30000 to 29900) but its reaction is refused.
TEST_F(BossBaseTest, AHitReactionNeverReplacesAScriptedAttack)
{
    boss->SetAction(kBoss12ActRainBomb, kBossLockScripted, 0);
    boss->ApplyEvent(&units[1], kEventDamage, 100);
    EXPECT_EQ(boss->GetAction(), kBoss12ActRainBomb);
    EXPECT_EQ(boss->hp, 29900);
}

// Traces: the least-hp tie of units 0 and 2 at 200 gives 0. effectiveStats[1] values 3, 1, 1 give
// most 0 and least 1. Ailment counts are 2, 1 and 0: unit 2's speed timer with factor 1.5 is not
// counted, yet the no-ailment policy still refuses unit 2, so it returns null.
TEST_F(BossBaseTest, PoliciesChooseByTheirRuleAndTiesKeepTheFirst)
{
    // Registry order is units 0, 1, 2.
    struct Case {
        int32_t policy;
        int expected; // index into units, -1 none
    };
    units[0].hp = 200;
    units[1].hp = 250;
    units[2].hp = 200;
    records[0].effectiveStats[0] = 5;
    records[1].effectiveStats[0] = 9;
    records[2].effectiveStats[0] = 9;
    records[0].effectiveStats[1] = 3;
    records[1].effectiveStats[1] = 1;
    records[2].effectiveStats[1] = 1;
    records[0].effectiveStats[4] = 7;
    records[2].effectiveStats[4] = 8;
    records[1].effectiveStats[5] = -2;
    units[0].status.poisonTimer = 10;
    units[0].status.ailmentA = 10;
    units[1].status.ailmentD = 5;
    units[2].status.speedTimer = 20; // a quickening speed timer is no ailment
    units[2].status.speedFactor = 1.5f;
    const Case cases[] = {
        { kPolicyMostHp, 1 },        { kPolicyLeastHp, 0 },         { kPolicyMostStat70, 1 },
        { kPolicyLeastStat70, 0 },   { kPolicyMostStat72, 0 },      { kPolicyLeastStat72, 1 },
        { kPolicyMostStat78, 2 },    { kPolicyLeastStat78, 1 },     { kPolicyMostStat80, 0 },
        { kPolicyLeastStat80, 1 },   { kPolicyNoAilment, -1 },      { kPolicyMostAilments, 0 },
        { kPolicyFewestAilments, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("policy " + std::to_string(c.policy));
        CUnit* chosen = boss->SelectTarget(c.policy, kBossNoDistanceLimit);
        EXPECT_EQ(chosen, c.expected < 0 ? nullptr : &units[c.expected]);
    }
    // A speed timer that slows counts; then only unit 2 (no timer at all) is free of ailments...
    units[2].status.speedFactor = 0.5f;
    // With factor 0.5 unit 2 counts one ailment and ties unit 1. The first, unit 1, wins.
    EXPECT_EQ(boss->SelectTarget(kPolicyFewestAilments, kBossNoDistanceLimit), &units[1]);
    units[2].status.speedTimer = 0;
    EXPECT_EQ(boss->SelectTarget(kPolicyNoAilment, kBossNoDistanceLimit), &units[2]);
    // ...and with two free of ailments the last one is taken.
    units[1].status.ailmentD = 0;
    EXPECT_EQ(boss->SelectTarget(kPolicyNoAilment, kBossNoDistanceLimit), &units[2]);
    units[2].status.ailmentB = 1;
    EXPECT_EQ(boss->SelectTarget(kPolicyNoAilment, kBossNoDistanceLimit), &units[1]);
}

// Unit 1 stands 7500 from the boss at y -2500. Under the 1000 limit no candidate remains, and null
// is returned rather than a nearer fallback.
TEST_F(BossBaseTest, PoliciesSkipFallenPlayersAndKeepTheirDistanceLimit)
{
    units[1].hp = 400;
    units[1].position[1] = 5000.0f;
    EXPECT_EQ(boss->SelectTarget(kPolicyMostHp, kBossNoDistanceLimit), &units[1]);
    EXPECT_EQ(boss->SelectTarget(kPolicyMostHp, 1000.0f), nullptr);
    units[1].hp = 0;
    EXPECT_EQ(boss->SelectTarget(kPolicyMostHp, kBossNoDistanceLimit), &units[0]);
    // The farthest policy takes only players in state 0, however far.
    units[0].position[1] = -9000.0f;
    units[2].position[1] = 3000.0f;
    boss->Move();
    // Farthest picks unit 1 although its hp is 0. Only state 0 counts: unit 0 at 6500 beats unit 2
    // at about 5504.
    EXPECT_EQ(boss->SelectTarget(kPolicyFarthest, 0.0f), &units[1]);
    units[1].state = 1;
    EXPECT_EQ(boss->SelectTarget(kPolicyFarthest, 0.0f), &units[0]);
}

// For every policy, having no candidate returns null and sets both heading fields to rotation[2].
TEST_F(BossBaseTest, ALoneDownedPlayerGivesNoTargetAndTheHeadingStays)
{
    UnregisterUnit(&units[1]);
    UnregisterUnit(&units[2]);
    units[0].state = 1;
    boss->rotation[2] = 1.25f;
    boss->heading = -2.0f;
    boss->headingToTarget = 0.5f;
    for (int32_t policy = 0; policy <= kPolicyFewestAilments; ++policy) {
        SCOPED_TRACE("policy " + std::to_string(policy));
        EXPECT_EQ(boss->SelectTarget(policy, kBossNoDistanceLimit), nullptr);
        EXPECT_FLOAT_EQ(boss->heading, 1.25f);
        EXPECT_FLOAT_EQ(boss->headingToTarget, 1.25f);
    }
}

// Trace: command 0 runs escape and returns 1. The next step runs chase, reaching 2. The wrap
// returns to 0 and runs escape in the same step, leaving position 1.
TEST_F(BossBaseTest, TheScriptWrapsAndRunsTheFirstCommandAtOnce)
{
    const int32_t script[] = { kCmdEscape, kCmdChase, kScriptWrap };
    boss->SetScript(script);
    boss->scriptPosition = boss->ExecScriptCommand(script, 0);
    EXPECT_EQ(boss->GetAction(), kBossActEscape);
    boss->NextScriptStep();
    EXPECT_EQ(boss->GetAction(), kBossActChase);
    EXPECT_EQ(boss->scriptPosition, 2);
    boss->NextScriptStep();
    EXPECT_EQ(boss->GetAction(), kBossActEscape);
    EXPECT_EQ(boss->scriptPosition, 1);
    EXPECT_EQ(boss->lastCommand, kCmdEscape);
}

// The loop counts ActionStep calls until the action leaves neutral. The cap of 100 keeps a broken
// wait from hanging the test.
TEST_F(BossBaseTest, AWaitOfNLetsNPlusOneFramesPass)
{
    const int32_t script[] = { kCmdWait, 4, kCmdChase, kScriptWrap };
    boss->SetScript(script);
    boss->scriptPosition = boss->ExecScriptCommand(script, 0);
    int frames = 0;
    while (boss->GetAction() == kBossActNeutral && frames < 100) {
        boss->ActionStep();
        ++frames;
    }
    EXPECT_EQ(frames, 6); // five waiting frames, the sixth runs the chase
    EXPECT_EQ(boss->GetAction(), kBossActChase);
}

// The waits are set with RunCommand and consumed with StepWait. A wait until replaced never ends
// through StepWait, checked over 200 frames. A wait until the skill ends finishes once actionId
// returns to 0.
TEST_F(BossBaseTest, SpecialWaitsLastUntilTheirEvent)
{
    // -1 becomes 30 frames while anyone stands; with every player down it lasts until replaced.
    boss->RunCommand(kCmdWait, kWaitUntilReplaced);
    EXPECT_EQ(boss->waitFrames, 30);
    SetStates(1);
    boss->RunCommand(kCmdWait, kWaitUntilReplaced);
    EXPECT_EQ(boss->waitFrames, kWaitUntilReplaced);
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(boss->StepWait());
    // -2 lasts while the boss performs a skill.
    boss->RunCommand(kCmdWait, kWaitUntilSkillEnds);
    boss->actionId = 151;
    EXPECT_FALSE(boss->StepWait());
    boss->actionId = 0;
    EXPECT_TRUE(boss->StepWait());
}

// With everyone down, the skill command finds no target. It stays at position 0 with a 30-frame
// wait, which per the N+1 rule covers 31 steps. The 32nd step retries, consumes the command's
// three ints and reaches position 3.
TEST_F(BossBaseTest, ASkillCommandWithoutATargetRetriesAfterThirtyFrames)
{
    SetStates(1);
    const int32_t script[] = { kCmdSkillOnTarget, kPolicyMostHp, 151, kCmdChase, kScriptWrap };
    boss->SetScript(script);
    boss->scriptPosition = boss->ExecScriptCommand(script, 0);
    EXPECT_EQ(boss->scriptPosition, 0);
    EXPECT_EQ(boss->waitFrames, 30);
    for (int i = 0; i < 31; ++i)
        boss->ActionStep();
    EXPECT_EQ(boss->scriptPosition, 0);
    SetStates(0);
    boss->ActionStep(); // the 30-frame wait is over: the command is tried again
    EXPECT_EQ(boss->scriptPosition, 3);
    EXPECT_EQ(boss->target, &units[0]);
}

// An event ignored under the death lock must not remain in lastEvent. After unlocking, a plain
// 1000 hit applies normally.
TEST_F(BossBaseTest, ASpecialHitIgnoredUnderLockTwoIsNotLeftRecorded)
{
    boss->ignoreWhileLocked = true;
    boss->SetAction(kBossActSeal, kBossLockDeath, 0);
    boss->ApplyEvent(&units[0], kEventTakeItem);
    EXPECT_NE(boss->lastEvent.kind, kEventTakeItem);
    boss->SetAction(kBossActNeutral, kBossLockIdle, 0);
    boss->ApplyEvent(&units[0], kEventDamage, 1000);
    EXPECT_EQ(boss->hp, 29000);
}

// A take-item event overrides even the scripted lock, seals the boss and sets the death lock.
TEST_F(BossBaseTest, ASpecialHitSealsTheBoss)
{
    boss->SetAction(kBossActChase, kBossLockScripted, 0);
    boss->ApplyEvent(&units[0], kEventTakeItem);
    EXPECT_EQ(boss->GetAction(), kBossActSeal);
    EXPECT_EQ(boss->lockLevel, kBossLockDeath);
}

// Each of the six indices returns null and logs exactly one line. The sink is reset to empty
// before the checks.
TEST_F(BossBaseTest, AnIndexWithoutAFactoryStartsNothingAndIsLogged)
{
    std::vector<std::string> lines;
    plat::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    for (int32_t index : { -1, 0, 7, 15, 17, 99 }) {
        EXPECT_EQ(StartBossBattle(index), nullptr);
    }
    plat::SetLogSink({});
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(tasks->FindTask(kTaskIdBoss), nullptr);
    EXPECT_EQ(tasks->FindTask(kTaskIdBossEffect), nullptr);
    EXPECT_EQ(GetAreaBossState(), kAreaBossNone);
}

// Id -1 has a name of its own. Ids 27 and -2 fall outside the table and give null.
TEST(BossActionNames, NamesByIdAndNoneForUnknownIds)
{
    EXPECT_STREQ(GetBossActionName(0), "BOSS_ACT_NEUTRAL");
    EXPECT_STREQ(GetBossActionName(4), "BOSS12_ACT_WAVE");
    EXPECT_STREQ(GetBossActionName(26), "BOSS12_ACT_RAIN_BOMB");
    EXPECT_STREQ(GetBossActionName(-1), "CCLIENTMANAGER_STATE_NORMAL");
    EXPECT_EQ(GetBossActionName(27), nullptr);
    EXPECT_EQ(GetBossActionName(-2), nullptr);
}

} // namespace
} // namespace game_test
