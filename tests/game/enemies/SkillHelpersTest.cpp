// What enemies use of the skills: costs, running statuses, action records and their targets, hits.
#include "EnemyFixture.h"

#include "game/skills/ActionTargets.h"
#include "game/skills/SkillCosts.h"
#include "game/skills/SkillHits.h"
#include "game/units/GameRandom.h"

namespace enemy_test {
namespace {

// Each timer gets its own value, 11 to 19, so a status id that reads the wrong field shows up as a
// wrong number. For example, 158 must give 19 from speedTimer and not 13 from ailmentC. The four
// modifiers set below are the only nonzero ones, so each expected -5, 6, -7 or 8 can come only
// from its own slot.
TEST_F(EnemyTest, SkillStatusValuesReadTheRightTimerOrModifier)
{
    OwnRecord(1);
    CEnemy& e = Spawn(1, 100.0f, 100.0f);
    e.status.poisonTimer = 11;
    e.status.ailmentD = 12;
    e.status.ailmentC = 13;
    e.status.ailmentA = 14;
    e.status.ailmentB = 15;
    e.status.spDecayTimer = 16;
    e.status.hpRegenTimer = 17;
    e.status.spRegenTimer = 18;
    e.status.speedTimer = 19;
    e.status.speedFactor = 0.6f;
    // The modifiers are written through this pointer; the assert stops the test before any of
    // those writes could go through null.
    int16_t* modifiers = e.GetStatModifiers();
    ASSERT_NE(modifiers, nullptr);
    modifiers[0] = -5;
    modifiers[4] = 6;
    modifiers[13] = -7;
    modifiers[8] = 8;
    const struct {
        int32_t id;
        int32_t value;
    } cases[] = {
        { 156, 11 }, { 157, 12 }, { 158, 19 }, { 159, 13 }, { 160, 14 }, { 161, 15 }, { 162, 16 },
        { 175, 17 }, { 176, 18 }, { 177, 0 }, // the speed factor 0.6 is no haste
        { 163, -5 }, { 166, 0 }, { 174, -7 }, // debuffs see negative modifiers only
        { 181, 0 }, { 184, 6 }, { 187, 8 }, // buffs positive ones
        { 150, 0 }, { 193, 0 }, { 1, 0 },
    };
    // The failure message names the id, because one loop covers every case.
    for (const auto& c : cases)
        EXPECT_EQ(GetSkillStatusValue(e, c.id), c.value) << c.id;
    // The same id 177 that read 0 at factor 0.6 now reads the speed timer (19), because the factor
    // lies on the haste side.
    e.status.speedFactor = 2.1f;
    EXPECT_EQ(GetSkillStatusValue(e, 177), 19);
    // A plain default unit has no modifiers, and the reading gives 0 for it instead of failing.
    EXPECT_EQ(GetSkillStatusValue(CUnit {}, 156), 0) << "a unit without modifiers";
}

TEST_F(EnemyTest, SkillCostIsPaidOnlyWhenSpSuffices)
{
    OwnRecord(1);
    CEnemy& e = Spawn(1, 100.0f, 100.0f);
    const SkillRecord& heal = *GetSkillRecord(150); // costs 8
    // The SP is exactly the cost: 8 - 8 leaves 0, so an equal amount is enough to pay.
    e.sp = 8;
    EXPECT_TRUE(CanPaySkillCost(e, 150));
    EXPECT_TRUE(PaySkillCost(e, heal));
    EXPECT_EQ(e.sp, 0);
    // At 0 SP both the check and the payment refuse, and SP stays at 0 rather than going below it.
    EXPECT_FALSE(CanPaySkillCost(e, 150));
    EXPECT_FALSE(PaySkillCost(e, heal));
    EXPECT_EQ(e.sp, 0);
    // An unknown skill id answers false.
    EXPECT_FALSE(CanPaySkillCost(e, 99999)) << "no such skill";
}

TEST_F(EnemyTest, ActionRecordSeedsOneRandomStatePerTarget)
{
    OwnRecord(1);
    CEnemy& e = Spawn(1, 100.0f, 100.0f);
    ActionRecord record;
    // With no targets and a null id list, the seed is left in slot 0 as it was given.
    BuildTargetActionRecord(record, e, kTargetTypePlayer, 0, nullptr, 777);
    EXPECT_EQ(record.targetCount, 0);
    EXPECT_EQ(record.randomStates[0], 777u) << "with no target the seed stays";
    EXPECT_EQ(record.userType, kTargetTypeEnemy);
    EXPECT_EQ(record.userId, e.idByte);

    const int32_t ids[3] = { 0x101, 0x102, 0x1FF };
    BuildTargetActionRecord(record, e, kTargetTypePlayer, 3, ids, 777);
    // Reseeding the game random with the same 777 replays the draws, so the expected states come
    // out in target order.
    SeedGameRandom(777);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(record.randomStates[i], GameRandom(0x7FFFFFFF)) << i;
    // The id 0x1FF is kept as its low byte only.
    EXPECT_EQ(record.targetIds[2], 0xFF) << "low bytes";
    // The slot after the last target is zero.
    EXPECT_EQ(record.randomStates[3], 0u);
}

TEST_F(EnemyTest, ActionTargetsListTheTargetFirstThenTheGroupWithinReachUpTo32)
{
    OwnRecord(1);
    // The user stands far from the group, so only the skill radius around the target decides who
    // is listed.
    CEnemy& user = Spawn(1, 20000.0f, 20000.0f);
    AddPlayer(30000.0f, 30000.0f);
    // This is a copy, so widening the radius leaves the shared skill table unchanged.
    SkillRecord area = *GetSkillRecord(1);
    area.radius = 500.0f;
    // The target and 40 more enemies around (30000, 30000); one exactly at 500 + its radius 70.
    CEnemy& target = Spawn(1, 30000.0f, 30000.0f);
    // The 40 enemies sit 100 to about 107 away from the target. With the target that makes 41
    // candidates, more than the cap.
    for (int i = 0; i < 40; ++i)
        Spawn(1, 30000.0f + static_cast<float>(i), 30100.0f);
    // This one is at 570, exactly the radius 500 plus its own 70, so it lies on the edge; beyond
    // is 1 further out.
    CEnemy& edge = Spawn(1, 30570.0f, 30000.0f);
    CEnemy& beyond = Spawn(1, 30571.0f, 30000.0f);
    int32_t types[kActionTargetMax] = {};
    int32_t ids[kActionTargetMax] = {};
    // The count stops at the cap, and the target always takes slot 0.
    EXPECT_EQ(CollectActionTargets(&user, &target, area, types, ids), kActionTargetMax);
    EXPECT_EQ(ids[0], target.idByte);
    EXPECT_EQ(types[0], kTargetTypeEnemy);

    // Fewer around: the edge one counts, the one beyond and a fallen one do not.
    actors.actors.resize(1); // only the user stays
    CEnemy& t2 = Spawn(1, 30000.0f, 30000.0f);
    CEnemy& edge2 = Spawn(1, 30570.0f, 30000.0f);
    CEnemy& beyond2 = Spawn(1, 30571.0f, 30000.0f);
    CEnemy& fallen = Spawn(1, 30010.0f, 30000.0f);
    fallen.state = CEnemy::kStateDown;
    // Only the target and edge2 count: beyond2 at 571 is past 570, and the fallen enemy is skipped
    // although it stands nearer.
    const int32_t n = CollectActionTargets(&user, &t2, area, types, ids);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ids[0], t2.idByte);
    EXPECT_EQ(ids[1], edge2.idByte);
    (void)edge;
    (void)beyond;
    (void)beyond2;

    // Without a radius only the target, and only while it stands.
    EXPECT_EQ(CollectActionTargets(&user, &t2, *GetSkillRecord(1), types, ids), 1);
    t2.state = CEnemy::kStateDown;
    EXPECT_EQ(CollectActionTargets(&user, &t2, *GetSkillRecord(1), types, ids), 0);
    // Skill 180 lists a downed target where skill 1 listed none.
    EXPECT_EQ(CollectActionTargets(&user, &t2, *GetSkillRecord(180), types, ids), 1) << "revive aims at the fallen";
    user.state = CEnemy::kStateDown;
    EXPECT_EQ(CollectActionTargets(&user, &edge2, area, types, ids), 0) << "a fallen user lists nobody";
}

// These hold what the player's event handler saw, so the test can count damage events and compare
// amounts.
int32_t g_damageEvents = 0;
int16_t g_lastDamage = 0;
// It counts only damage events and keeps the first value of the last one; other events pass
// unrecorded.
bool CountDamage(CUnit& unit)
{
    if (unit.lastEvent.kind == kEventDamage) {
        ++g_damageEvents;
        g_lastDamage = unit.lastEvent.values[0];
    }
    return false;
}

TEST_F(EnemyTest, HitsDrawFromEachTargetsStateAndStoreItBack)
{
    OwnRecord(1);
    CEnemy& user = Spawn(1, 10000.0f, 10000.0f);
    CPlayerUnit& player = AddPlayer(10000.0f, 10100.0f);
    player.eventHandler = &CountDamage;
    SkillRecord claw = *GetSkillRecord(1);
    int32_t types[kActionTargetMax] = {};
    int32_t ids[kActionTargetMax] = {};
    const int32_t n = CollectActionTargets(&user, &player, claw, types, ids);
    ASSERT_EQ(n, 1);
    ActionRecord record;
    // The target type comes from the collected list, and the seed 4242 fills the one target's
    // random state.
    BuildTargetActionRecord(record, user, static_cast<uint8_t>(types[0]), n, ids, 4242);
    record.skillId = 1;
    // The starting state is kept so that the same hit can be replayed from it below.
    const uint32_t before = record.randomStates[0];
    g_damageEvents = 0;
    EXPECT_EQ(ApplyHitToTarget(&user, &player, record, player.Kind(), claw, nullptr), 1);
    EXPECT_EQ(g_damageEvents, 1);
    EXPECT_NE(record.randomStates[0], before) << "the state moved on";
    // The same record from the same state gives the same damage.
    ActionRecord again = record;
    again.randomStates[0] = before;
    const int16_t first = g_lastDamage;
    ApplyHitToTarget(&user, &player, again, player.Kind(), claw, nullptr);
    EXPECT_EQ(g_lastDamage, first);
    EXPECT_EQ(again.randomStates[0], record.randomStates[0]);
    // A user that is down deals nothing.
    user.state = CEnemy::kStateDown;
    // A downed user makes no hit, and the count stays at the 2 from the two earlier hits.
    EXPECT_EQ(ApplyHitToTarget(&user, &player, record, player.Kind(), claw, nullptr), 0);
    EXPECT_EQ(g_damageEvents, 2);
}

} // namespace
} // namespace enemy_test
