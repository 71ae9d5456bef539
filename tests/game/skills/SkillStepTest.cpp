// Starting and stepping skill instances: replay of an action record from its seed, costs by mode,
// fallen users and targets, the end of weapon skills without an animation.
#include <gtest/gtest.h>

#include "game/skills/SkillInstance.h"
#include "game/skills/SkillRules.h"
#include "game/units/GameRandom.h"
#include "units/CombatFixture.h"

namespace {

using units_test::CombatTest;
using units_test::FirstDraw;
using units_test::ModelRandom;

class SkillStepTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        member.member.clientId = 1; // the key the action records name
        ActivatePlayer();
    }
    void TearDown() override
    {
        DeleteAllSkillInstances();
        CombatTest::TearDown();
    }
    // An action of the player (key 1) on the enemy (id 7) with `id`.
    ActionRecord Action(int32_t id, int32_t mode, uint32_t seed = 1234)
    {
        const uint16_t ids[] = { 7 };
        ActionRecord out;
        BuildActionRecord(kTargetTypeEnemy, 1, ids, kTargetTypePlayer, 1, id, mode, seed, out);
        FillActionRandomStates(out);
        return out;
    }
    int32_t RunUntilSettled(CSkillInstance* instance, int32_t limit = 1000)
    {
        for (int32_t frame = 0; frame < limit; ++frame)
            if (instance->Step() != 0)
                return frame;
        return -1;
    }
};

TEST_F(SkillStepTest, RecordFromSeedGivesIndependentStates)
{
    const uint16_t ids[] = { 7, 8, 9 };
    ActionRecord record;
    BuildActionRecord(kTargetTypeEnemy, 3, ids, kTargetTypePlayer, 1, 197, 1, 0xBEEF, record);
    FillActionRandomStates(record);
    ModelRandom model(0xBEEF);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record.randomStates[i], model.Next(0x7FFFFFFF)) << i;
    EXPECT_EQ(record.randomStates[3], 0u);
    EXPECT_EQ(record.targetIds[2], 9);
}

TEST_F(SkillStepTest, EachHitRestoresItsTargetsStream)
{
    ActionRecord record = Action(197, kSkillModeRelayed);
    const uint32_t first = record.randomStates[0];
    CSkillInstance* instance = StartSkillFromAction(record);
    ASSERT_NE(instance, nullptr);
    for (int frame = 0; frame <= 35; ++frame)
        instance->Step();
    // The first hit drew on from the target's own state; another generator use between hits does
    // not disturb the next one.
    EXPECT_NE(instance->action.randomStates[0], first);
    const uint32_t afterFirst = instance->action.randomStates[0];
    SeedGameRandom(99);
    GameRandom(1000);
    const int16_t hpBefore = enemy.hp;
    for (int frame = 36; frame <= 40; ++frame)
        instance->Step();
    SeedGameRandom(afterFirst);
    const int32_t expected = player.ComputeDamage(&enemy, *GetSkillRecord(197), 1.0f, -1);
    EXPECT_EQ(hpBefore - enemy.hp, std::max(expected, 0));
}

// A status roll draws from the target's own stream and stores it back. Resistance A 600 resists an
// effect of group A when the draw (mod 1000) is below 500; the two targets' streams are chosen so that
// the first resists and the second does not, whatever the generator held before.
TEST_F(SkillStepTest, StatusRollsDrawFromEachTargetsOwnStreamAndStoreItBack)
{
    constexpr int32_t kHexWithRadius = 160; // group A, radius 500
    constexpr int16_t kAfflicted = 18;
    StatBlock otherBlock;
    CUnit other;
    other.SetEnemyRecord(enemyRecord, otherBlock);
    other.idByte = 8;
    other.eventHandler = units_test::KeepEvent;
    RegisterUnit(&other);
    block.stats[14] = otherBlock.stats[14] = 600;
    uint32_t resisting = 1, taking = 1;
    while (FirstDraw(resisting, 1000) >= 500)
        ++resisting;
    while (FirstDraw(taking, 1000) < 500)
        ++taking;
    auto after = [](uint32_t state) { return static_cast<uint32_t>(state * 109u + 1021u) % 0xFFFFFFFEu; };
    for (const uint32_t global : { resisting, taking }) {
        SCOPED_TRACE(global);
        enemy.ResetStatus();
        other.ResetStatus();
        enemy.lastEvent = {};
        other.lastEvent = {};
        const uint16_t ids[] = { 7, 8 };
        ActionRecord record;
        BuildActionRecord(kTargetTypeEnemy, 2, ids, kTargetTypePlayer, 1, kHexWithRadius, kSkillModeRelayed, 1, record);
        record.randomStates[0] = resisting;
        record.randomStates[1] = taking;
        SeedGameRandom(global);
        CSkillInstance* instance = StartSkillFromAction(record);
        ASSERT_NE(instance, nullptr);
        instance->Step();
        EXPECT_NE(enemy.lastEvent.kind, kAfflicted) << "its own stream resists";
        EXPECT_EQ(other.lastEvent.kind, kAfflicted) << "its own stream lets it take hold";
        EXPECT_EQ(instance->action.randomStates[0], after(resisting));
        EXPECT_EQ(instance->action.randomStates[1], after(taking));
        DeleteAllSkillInstances();
    }
    UnregisterUnit(&other);
}

TEST_F(SkillStepTest, CostPaidOnlyInOwnMode)
{
    const SkillRecord& spell = *GetSkillRecord(197);
    struct Case {
        int32_t mode;
        int16_t spAfter;
    };
    for (const Case& c : { Case{ kSkillModeOwn, static_cast<int16_t>(100 - spell.spCost) }, Case{ kSkillModeRelayed, 100 } }) {
        player.sp = 100;
        ASSERT_NE(StartSkillFromAction(Action(197, c.mode)), nullptr);
        EXPECT_EQ(player.sp, c.spAfter) << "mode " << c.mode;
        DeleteAllSkillInstances();
    }
}

TEST_F(SkillStepTest, FallenUserCancelsBlowsButNotSpells)
{
    struct Case {
        int32_t id;
        int32_t result;
    };
    // 6 is a weapon skill (physical), 197 a spell.
    for (const Case& c : { Case{ 6, kSkillCancelled }, Case{ 197, kSkillRunning } }) {
        CSkillInstance* instance = StartSkillFromAction(Action(c.id, kSkillModeOwn));
        ASSERT_NE(instance, nullptr);
        player.state = 1;
        EXPECT_EQ(instance->Step(), c.result) << c.id;
        player.state = 0;
        DeleteAllSkillInstances();
    }
}

TEST_F(SkillStepTest, FallenTargetEndsUnlessExempt)
{
    CSkillInstance* spell = StartSkillFromAction(Action(197, kSkillModeOwn));
    ASSERT_NE(spell, nullptr);
    enemy.state = 2;
    EXPECT_EQ(spell->Step(), kSkillDone);
    EXPECT_EQ(player.actionId, 0);
    DeleteAllSkillInstances();
    // Revival goes on for a fallen target.
    enemy.state = 0;
    CSkillInstance* revive = StartSkillFromAction(Action(180, kSkillModeRelayed));
    ASSERT_NE(revive, nullptr);
    enemy.state = 2;
    EXPECT_EQ(revive->Step(), kSkillRunning);
}

TEST_F(SkillStepTest, WeaponSkillWithoutAnimationEndsAfter450Frames)
{
    CSkillInstance* instance = StartSkillFromAction(Action(6, kSkillModeOwn));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(player.actionId, 6);
    EXPECT_EQ(RunUntilSettled(instance), 450);
    EXPECT_EQ(player.actionId, 0);
}

} // namespace
