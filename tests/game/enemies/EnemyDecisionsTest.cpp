// The enemy's decisions: state requests, the shared transition step, targeting and attack choice.
#include "EnemyFixture.h"

#include <cmath>

#include "app/Angle.h"

namespace enemy_test {
namespace {

// Places the enemy's target at a scripted distance without moving anyone.
void Script(CEnemy& e, CUnit* target, float distance)
{
    // The flag and the pointer are set together so HasTarget and target agree; the distance is
    // stored as given and nobody moves.
    if (target != nullptr) {
        e.enemyFlags |= CEnemy::kHasTarget;
        e.target = target;
    } else {
        e.enemyFlags &= static_cast<uint16_t>(~CEnemy::kHasTarget);
        e.target = nullptr;
    }
    e.distanceToTarget = distance;
}

TEST_F(EnemyTest, StateRequestsFollowTheirRules)
{
    // Each case sets up one enemy and asks SetAiState for one state.
    struct Case {
        const char* what;
        int32_t id; // 0 is a base variant
        int16_t stateWord;
        int16_t request;
        int16_t cooldown;
        bool held;
        float distance; // the attacks reach 300 or more, the chase range is 500
        int16_t expected;
    } cases[] = {
        { "only a normal enemy may attack", 1, 1, 6, 0, false, 50, 2 },
        { "keep distance turns into an attack", 1, 0, 1, 0, false, 50, 6 },
        { "not while cooling down", 1, 0, 1, 9, false, 50, 1 },
        { "never for a base variant", 0, 0, 1, 0, false, 50, 1 },
        { "an attack in reach", 1, 0, 6, 0, false, 50, 6 },
        { "a held enemy idles", 1, 0, 6, 0, true, 50, 0 },
        { "out of reach, beyond the chase range", 1, 0, 6, 0, false, 900, 3 },
        { "out of reach, inside the chase range", 1, 0, 6, 0, false, 450, 0 },
        { "any other state as asked", 1, 0, 4, 0, false, 50, 4 },
    };
    CPlayerUnit& player = AddPlayer(100.0f, 100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is changed before Spawn so the new enemy reads the 500 chase range.
        OwnRecord(c.id).ai.chaseRange = 500.0f;
        CEnemy& e = Spawn(c.id, 9000.0f, 9000.0f);
        e.state = c.stateWord;
        e.attackCooldown = c.cooldown;
        e.SetHold(c.held);
        Script(e, &player, c.distance);
        // Starting from kAiWander with 12 frames shows whether a request took effect: refused
        // requests leave both unchanged, accepted ones reset the frames to 0.
        e.aiState = CEnemy::kAiWander;
        e.framesInState = 12;
        // E.g. "out of reach, inside the chase range": 450 is beyond the attacks' reach of 300 or
        // more but within the chase range of 500, so request 6 gives 0.
        e.SetAiState(c.request);
        EXPECT_EQ(e.aiState, c.expected);
        // A result equal to the starting state counts as no change, so the frames must stay at 12.
        EXPECT_EQ(e.framesInState, c.expected == CEnemy::kAiWander ? 12 : 0);
        if (c.expected != CEnemy::kAiWander) {
            // An accepted request remembers the state it left.
            EXPECT_EQ(e.previousAiState, CEnemy::kAiWander);
        }
    }
}

TEST_F(EnemyTest, SharedStepMovesBetweenStatesOnDistancesAndTimers)
{
    // Each case runs a single ThinkShared step from the state in from.
    struct Case {
        const char* what;
        int16_t from;
        float keepRange;
        float distance; // -1: no target
        int16_t frames; // frames in state before the step
        float speed;
        int16_t cooldown;
        int16_t expected;
    } cases[] = {
        { "idle, far target: waits 30 frames", 0, 0, 800, 29, 0, 0, 0 },
        { "idle, far target: then chases", 0, 0, 800, 30, 0, 0, 3 },
        { "idle, target within engage: attacks", 0, 0, 100, 0, 0, 0, 6 },
        { "idle, target within engage, cooling down", 0, 0, 100, 0, 0, 20, 0 },
        { "idle, keeper within twice its range", 0, 200, 350, 0, 0, 20, 1 },
        { "idle, keeper beyond twice its range, out of reach: chases", 0, 200, 450, 0, 0, 0, 3 },
        { "chase reaches the chase range", 3, 0, 100, 10, 5, 0, 5 },
        { "chase goes on", 3, 0, 550, 10, 5, 0, 3 },
        { "chase loses its target", 3, 0, -1, 10, 5, 0, 5 },
        { "brake stops below speed 1", 5, 0, -1, 3, 0.9f, 0, 0 },
        { "brake goes on", 5, 0, -1, 3, 1.5f, 0, 5 },
        { "attack ends after 240 frames", 6, 0, 100, 240, 0, 0, 0 },
        { "attack goes on", 6, 0, 100, 100, 0, 0, 6 },
        { "stagger ends after 240 frames", 7, 0, 100, 240, 0, 5, 0 },
        { "keep distance without a target brakes", 1, 200, -1, 5, 0, 5, 5 },
        { "keep distance gives up after 240 frames", 1, 200, 250, 240, 0, 0, 6 },
    };
    CPlayerUnit& player = AddPlayer(100.0f, 100.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyRecord& record = OwnRecord(1);
        record.ai.keepRange = c.keepRange;
        // With engage range 600 a target at 100 turns idle into an attack unless the cooldown
        // runs; a keeper with range 200 stays at 350 (below 400) and chases at 450.
        record.ai.chaseRange = 300.0f;
        record.ai.engageRange = 600.0f;
        record.ai.sightRange = 5000.0f;
        CEnemy& e = Spawn(1, 9000.0f, 9000.0f);
        e.aiState = c.from;
        e.framesInState = c.frames;
        e.speed = c.speed;
        e.attackCooldown = c.cooldown;
        // A negative distance means no target; the distance is then stored as 0.
        Script(e, c.distance < 0 ? nullptr : &player, c.distance < 0 ? 0.0f : c.distance);
        e.ThinkShared();
        EXPECT_EQ(e.aiState, c.expected);
    }
}

TEST_F(EnemyTest, AttackEndResetsTheCooldownByTheActiveEnemies)
{
    EnemyRecord& record = OwnRecord(1);
    record.ai.cooldownBase = 40;
    // Three active enemies close together count toward the cooldown.
    for (int i = 0; i < 3; ++i)
        Spawn(1, 100.0f * static_cast<float>(i), 0.0f);
    Spawn(1, 500.0f, 0.0f).SetDistant(true); // not counted
    CEnemy& e = Spawn(1, 900.0f, 0.0f);
    // The enemy under test is made inactive, so it does not count itself.
    e.flags &= static_cast<uint8_t>(~CActor::kFlagActive); // not counted either
    e.aiState = CEnemy::kAiAttack;
    e.framesInState = 1;
    e.enemyFlags |= CEnemy::kActionDone;
    e.ThinkShared();
    EXPECT_EQ(e.aiState, CEnemy::kAiIdle);
    // The cooldown is 8 per counted enemy plus the record's base: 8 * 3 + 40 = 64.
    EXPECT_EQ(e.attackCooldown, 8 * 3 + 40);
    // The attack end consumes the done flag.
    EXPECT_EQ(e.enemyFlags & CEnemy::kActionDone, 0);
}

TEST_F(EnemyTest, TargetModesPickNearestWeakestOrLowestWithTiesToTheEarlier)
{
    // Distances 400, 400, 300; HP 50, 50, 90; levels 7, 7, 9.
    CPlayerUnit& a = AddPlayer(10000.0f, 10400.0f, 50, 7);
    CPlayerUnit& b = AddPlayer(10400.0f, 10000.0f, 50, 7);
    CPlayerUnit& c = AddPlayer(10000.0f, 9700.0f, 90, 9);
    // Mode 0 takes c, the nearest at 300; modes 1 and 2 take a, the first of the tie at HP 50 and
    // level 7.
    struct Case {
        int32_t mode;
        CUnit* expected;
    } cases[] = { { 0, &c }, { 1, &a }, { 2, &a }, { 3, nullptr } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        OwnRecord(1);
        CEnemy& e = Spawn(1, 10000.0f, 10000.0f);
        // Mode 3 chooses nobody and then takes the nearest unit of the party.
        EXPECT_TRUE(e.AcquireTarget(k.mode));
        // Mode 3 must still report success, with the target being c, the party's nearest.
        EXPECT_EQ(e.target, k.expected != nullptr ? k.expected : &c);
    }
    // Nearest with a tie: the earlier player.
    c.state = 2;
    OwnRecord(1);
    CEnemy& e = Spawn(1, 10000.0f, 10000.0f);
    EXPECT_TRUE(e.AcquireTarget(0));
    EXPECT_EQ(e.target, &a);
    (void)b;
}

// The program's own client manager carries the pause: no test replacement is installed here.
TEST_F(EnemyTest, EnemiesDropTheirTargetsWhileThePartyPauses)
{
    AddPlayer(10000.0f, 10300.0f);
    OwnRecord(1);
    CEnemy& e = Spawn(1, 10000.0f, 10000.0f);
    // With the pointer cleared, GetClientManager serves the program's own manager, whose pause
    // flag is set here.
    g_pClientManager = nullptr;
    for (const int32_t pause : { 0, 1, 0 }) {
        SCOPED_TRACE(pause);
        GetClientManager().pauseFlag = pause;
        // While paused, acquiring fails and leaves no target; the last 0 shows the target comes
        // back after the pause.
        EXPECT_EQ(e.AcquireTarget(0), pause == 0);
        EXPECT_EQ(e.HasTarget(), pause == 0);
    }
    // The fixture's manager is put back so later steps see it again.
    g_pClientManager = clients.get();
}

TEST_F(EnemyTest, UnderAilmentBWithNobodyNearTheEnemyTargetsItself)
{
    OwnRecord(1);
    AddPlayer(30000.0f, 30000.0f); // far beyond sight
    CEnemy& e = Spawn(1, 10000.0f, 10000.0f);
    // With ailmentB set and the only player beyond sight, the enemy takes itself as target.
    e.status.ailmentB = 100;
    e.aiState = CEnemy::kAiChase;
    EXPECT_TRUE(e.AcquireTarget(0));
    EXPECT_EQ(e.target, &e);
    e.UpdateTargetGeometry();
    EXPECT_EQ(e.distanceToTarget, 0.0f);
    // Targeting itself gives distance 0 and closeness 0.5.
    EXPECT_EQ(e.closeness, 0.5f);
    // The reactions count its cooldown down and let it attack from the chase when it runs out.
    e.attackCooldown = 1;
    e.UpdateReactions();
    EXPECT_EQ(e.attackCooldown, 0);
    EXPECT_EQ(e.aiState, CEnemy::kAiAttack);
    EXPECT_EQ(e.attackTarget, &e);
}

// The heading home is the one of the last target geometry, even when asked for after the enemy
// moved on; an explicit heading holds until the next geometry.
TEST_F(EnemyTest, HeadingHomeIsTheOneOfTheLastGeometry)
{
    struct Case {
        const char* what;
        float dx, dy; // the enemy's place against its home
        float heading;
    } cases[] = {
        { "home to the east", -300.0f, 0.0f, kAnglePi / 2 },
        { "home to the north", 0.0f, 300.0f, 0.0f },
        { "home to the west", 300.0f, 0.0f, -kAnglePi / 2 },
        { "home to the south", 0.0f, -300.0f, kAnglePi },
        { "at home", 0.0f, 0.0f, kAnglePi / 2 },
    };
    AddPlayer(10000.0f, 9000.0f);
    OwnRecord(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnemy& e = Spawn(1, 10000.0f, 10000.0f);
        // The offsets move the enemy away from where it spawned, which serves as its home.
        e.position[0] += c.dx;
        e.position[1] += c.dy;
        e.UpdateTargetGeometry();
        // Moving after the geometry must not change the heading that was taken from it.
        e.position[0] += 700.0f; // moved since: the heading stays the geometry's
        e.GetOffsetFromNearestPlayer(e.playerOffset, e.position);
        EXPECT_NEAR(e.HeadingToHome(), c.heading, 1e-6f);
        // distanceFromHome is the straight distance minus the collision radius: for 300 away, 300
        // minus the radius.
        EXPECT_NEAR(e.distanceFromHome, std::hypot(c.dx, c.dy) - e.Record().collisionRadius, 1e-3f);
        // An explicit heading replaces the geometry's until the next UpdateTargetGeometry.
        e.SetHeadingToHome(0.25f);
        EXPECT_EQ(e.HeadingToHome(), 0.25f);
        e.position[0] -= 700.0f;
        e.UpdateTargetGeometry();
        EXPECT_NEAR(e.HeadingToHome(), c.heading, 1e-6f);
    }
}

TEST_F(EnemyTest, TargetIsReportedOnlyWhenItChangesOrAfterALoss)
{
    CPlayerUnit& a = AddPlayer(10000.0f, 10300.0f);
    CPlayerUnit& b = AddPlayer(10000.0f, 10600.0f);
    OwnRecord(1);
    CEnemy& e = Spawn(1, 10000.0f, 10000.0f);
    // Returns the queued enemy-state reports and empties the queue, so each check sees only new
    // reports.
    auto reports = [&]() {
        std::vector<EntryEnemyState> out = entry->enemyStates;
        entry->enemyStates.clear();
        return out;
    };
    ASSERT_TRUE(e.AcquireTarget(0));
    std::vector<EntryEnemyState> r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, e.idByte);
    EXPECT_EQ(r[0].first, kTargetTypePlayer);
    // Player a is reported as 0x01 here, and b later as 0x02.
    EXPECT_EQ(r[0].second, 0x01);
    // The sender marks it reported: the same target is not reported again.
    e.enemyFlags |= CEnemy::kTargetReported;
    e.AcquireTarget(0);
    EXPECT_TRUE(reports().empty());
    // After a target-lost report it is.
    e.enemyFlags |= CEnemy::kTargetLostReported;
    e.AcquireTarget(0);
    EXPECT_EQ(reports().size(), 1u);
    // The lost flag is cleared and the target marked reported, so only a new target can report
    // next.
    e.enemyFlags = static_cast<uint16_t>((e.enemyFlags & ~CEnemy::kTargetLostReported) | CEnemy::kTargetReported);
    // A new target is.
    a.state = 2;
    e.AcquireTarget(0);
    r = reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(e.target, &b);
    EXPECT_EQ(r[0].second, 0x02);
    // Dropping a reported target queues the no-target byte once.
    e.reportedTargetId = 2;
    e.DropTarget();
    EXPECT_EQ(entry->newEnemyIds, std::vector<uint8_t>{ e.idByte });
    EXPECT_EQ(e.reportedTargetId, -1);
    EXPECT_FALSE(e.HasTarget());
}

TEST_F(EnemyTest, SlotWeightsLeaveHealsAndReviveOutAndFavourStatuses)
{
    struct Case {
        int32_t skill2, skill3;
        // Entries 0 and 1 weigh 1, statuses 1.3 or 1.5, heals and revive 0, normalised by the sum:
        // for 162/177 the sum is 1 + 1 + 1.3 + 1.5 = 4.8.
        float expected[4]; // in slot order: entries 0 and 1, then the skills
    } cases[] = {
        { 150, 180, { 0.5f, 0.5f, 0.0f, 0.0f } },
        { 156, 0, { 1.0f / 3.3f, 1.0f / 3.3f, 1.3f / 3.3f, 0.0f } },
        { 175, 155, { 1.0f / 3.5f, 1.0f / 3.5f, 1.5f / 3.5f, 0.0f } },
        { 162, 177, { 1.0f / 4.8f, 1.0f / 4.8f, 1.3f / 4.8f, 1.5f / 4.8f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skill2 << "/" << c.skill3);
        EnemyRecord& record = OwnRecord(1);
        record.attacks.skill2 = c.skill2;
        record.attacks.skill3 = c.skill3;
        CEnemy& e = Spawn(1, 100.0f, 100.0f);
        // A slot is made for every non-zero skill even at weight 0, so 150/180 gives 4 slots.
        const int32_t expectedCount = 2 + (c.skill2 != 0) + (c.skill3 != 0);
        ASSERT_EQ(e.attackSlotCount, expectedCount);
        for (int32_t i = 0; i < e.attackSlotCount; ++i)
            EXPECT_NEAR(e.attackSlots[i].weight, c.expected[i], 1e-5f) << i;
    }
}

TEST_F(EnemyTest, SupportSlotsComeFirstAndTheDrawNeverPicksAHeal)
{
    EnemyRecord& record = OwnRecord(1);
    // The heal sits in skill2, which is slot 2.
    record.attacks.skill2 = 150; // heal: the weakest ally below half its HP
    CPlayerUnit& player = AddPlayer(5000.0f, 5100.0f);
    CEnemy& e = Spawn(1, 5000.0f, 5000.0f);
    CEnemy& ally = Spawn(1, 5300.0f, 5000.0f);
    ASSERT_TRUE(e.AcquireTarget(0));
    // 100 SP is enough to pay for the heal.
    e.sp = 100;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(e.ChooseAttack());
        EXPECT_NE(e.chosenSkill, 150) << "nobody is hurt: the heal is never drawn";
        EXPECT_EQ(e.attackTarget, &player);
    }
    // A third of its HP puts the ally below half, so the heal is chosen before any draw, aimed at
    // the ally.
    ally.hp = static_cast<int16_t>(ally.maxHp / 3);
    ASSERT_TRUE(e.ChooseAttack());
    EXPECT_EQ(e.chosenSkill, 150);
    EXPECT_EQ(e.attackTarget, &ally);
    EXPECT_EQ(e.attackSlot, 2);
    // With no SP the heal cannot be paid for, so another attack is chosen.
    e.sp = 0; // cannot pay for it
    ASSERT_TRUE(e.ChooseAttack());
    EXPECT_NE(e.chosenSkill, 150);
}

} // namespace
} // namespace enemy_test
