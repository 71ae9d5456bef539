// The action records of the boss's attacks: who they list and the random state of each.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BossFixture.h"
#include "game/boss/BossActions.h"
#include "game/skills/ActionTargets.h"
#include "game/units/GameRandom.h"

namespace game_test {
namespace {

// Attack builds a skill record with the given radius and flags and a fixed power of 10. The tests
// below pass a negative radius to reach any distance and 0 for a single-target attack.
SkillRecord Attack(float radius, uint32_t flags = 0)
{
    SkillRecord record {};
    record.radius = radius;
    record.flags = flags;
    record.power = 10;
    return record;
}

using BossActionRecordsTest = BossTest;

// With no targets, the builder stores the seed both in record.seed and as the first random state.
// The other kActionTargetMax - 1 states stay zero.
TEST_F(BossActionRecordsTest, ACountOfZeroKeepsTheSeed)
{
    ActionRecord record;
    BuildTargetActionRecord(record, *boss, kTargetTypePlayer, 0, nullptr, 0x1234567u);
    EXPECT_EQ(record.targetCount, 0);
    EXPECT_EQ(record.seed, 0x1234567u);
    EXPECT_EQ(record.randomStates[0], 0x1234567u);
    for (int i = 1; i < kActionTargetMax; ++i)
        EXPECT_EQ(record.randomStates[i], 0u);
}

TEST_F(BossActionRecordsTest, TheStatesAreSuccessiveDrawsAfterSeeding)
{
    const float centre[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    ASSERT_EQ(PrepareActionAround(boss.get(), centre, Attack(-100.0f)), 3);
    const ActionRecord record = GetUnitActionRecord(*boss);
    EXPECT_EQ(record.userType, kTargetTypeEnemy);
    EXPECT_EQ(record.userId, boss->idByte);
    EXPECT_EQ(record.targetType, kTargetTypePlayer);
    SeedGameRandom(record.seed);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record.randomStates[i], GameRandom(0x7FFFFFFF)) << "target " << i;
    EXPECT_EQ(record.randomStates[3], 0u);
}

// Reach is radius plus the target's own 40, so 540. Around the origin, unit 0 at 540 is in, unit 1
// at 541 is out and unit 2 at 539 is in. With flag 0x2000 and the boss at (0, 1), unit 0 lies
// sqrt(540² + 1) away and drops out, unit 1 is exactly 540 away and unit 2 about 539.001 away. Ids
// follow registry order.
TEST_F(BossActionRecordsTest, ReachIsInclusiveAtTheRadiusPlusTheTargetsOwnRadius)
{
    // Each player's own radius is 40: at 540 from the centre a 500 radius still reaches it.
    units[0].position[0] = 540.0f;
    units[0].position[1] = 0.0f;
    units[1].position[0] = 0.0f;
    units[1].position[1] = 541.0f;
    units[2].position[0] = -539.0f;
    units[2].position[1] = 0.0f;
    const float centre[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    int32_t types[kActionTargetMax];
    int32_t ids[kActionTargetMax];
    ASSERT_EQ(CollectPlayersAround(boss.get(), centre, Attack(500.0f), types, ids), 2);
    EXPECT_EQ(ids[0], ActionTargetId(units[0]));
    EXPECT_EQ(ids[1], ActionTargetId(units[2]));
    // Flag 0x2000 centres the area on the user instead: from (0, 1) only the second stays in reach.
    boss->position[0] = 0.0f;
    boss->position[1] = 1.0f;
    ASSERT_EQ(CollectPlayersAround(boss.get(), centre, Attack(500.0f, 0x2000), types, ids), 2);
    EXPECT_EQ(ids[0], ActionTargetId(units[1]));
    EXPECT_EQ(ids[1], ActionTargetId(units[2]));
}

// Unit 1 is moved 20000 away and stays listed. Unit 2, in state 1, is skipped by both collectors.
// A radius of exactly 0 around a centre lists nobody.
TEST_F(BossActionRecordsTest, ANegativeRadiusListsEveryStandingPlayerHoweverFar)
{
    units[1].position[1] = 20000.0f;
    units[2].state = 1;
    const float centre[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    int32_t types[kActionTargetMax];
    int32_t ids[kActionTargetMax];
    EXPECT_EQ(CollectPlayersAround(boss.get(), centre, Attack(-1.0f), types, ids), 2);
    EXPECT_EQ(CollectPlayerTargets(boss.get(), &units[0], Attack(-1.0f), types, ids), 2);
    EXPECT_EQ(CollectPlayersAround(boss.get(), centre, Attack(0.0f), types, ids), 0);
}

// Each call needs a standing player target and a user that is not away. Here the boss in state 2
// yields 0 even though unit 1 stands again.
TEST_F(BossActionRecordsTest, ASingleTargetAttackListsOnlyAStandingTarget)
{
    int32_t types[kActionTargetMax];
    int32_t ids[kActionTargetMax];
    ASSERT_EQ(CollectPlayerTargets(boss.get(), &units[1], Attack(0.0f), types, ids), 1);
    EXPECT_EQ(ids[0], ActionTargetId(units[1]));
    units[1].state = 1;
    EXPECT_EQ(CollectPlayerTargets(boss.get(), &units[1], Attack(0.0f), types, ids), 0);
    EXPECT_EQ(CollectPlayerTargets(boss.get(), boss.get(), Attack(0.0f), types, ids), 0); // not a player
    boss->state = 2;
    units[1].state = 0;
    EXPECT_EQ(CollectPlayerTargets(boss.get(), &units[1], Attack(0.0f), types, ids), 0); // the user is away
}

// Forty extra players, with idBytes 10 to 49, make 43 standing candidates, more than a record
// holds. The arrays get one spare slot holding the sentinel -7, so a write past kActionTargetMax
// would show.
TEST_F(BossActionRecordsTest, TheBuildersStopAtTheRecordsCapacity)
{
    constexpr int kExtra = 40;
    std::vector<std::unique_ptr<CPlayerUnit>> crowd;
    std::vector<CharacterRecord> crowdRecords(kExtra);
    for (int i = 0; i < kExtra; ++i) {
        crowdRecords[i].unitKind = 7;
        crowdRecords[i].maxHp = 100;
        crowd.push_back(std::make_unique<CPlayerUnit>());
        crowd.back()->SetPlayerRecord(crowdRecords[i]);
        crowd.back()->idByte = static_cast<uint8_t>(10 + i);
        RegisterUnit(crowd.back().get());
    }
    const float centre[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    int32_t types[kActionTargetMax + 1];
    int32_t ids[kActionTargetMax + 1];
    types[kActionTargetMax] = ids[kActionTargetMax] = -7;
    EXPECT_EQ(CollectPlayersAround(boss.get(), centre, Attack(-1.0f), types, ids), kActionTargetMax);
    EXPECT_EQ(CollectPlayerTargets(boss.get(), &units[0], Attack(-1.0f), types, ids), kActionTargetMax);
    EXPECT_EQ(ids[kActionTargetMax], -7);
    EXPECT_EQ(PrepareActionAround(boss.get(), centre, Attack(-1.0f)), kActionTargetMax);
    // The crowd is unregistered before its units are freed at the end of the test.
    for (auto& unit : crowd)
        UnregisterUnit(unit.get());
}

} // namespace
} // namespace game_test
