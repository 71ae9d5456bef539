// The e6b1 boss on a stub world: three standing players, no models, a recording sender and a
// stand-in actor manager. Frames are stepped by calling Update as the BOSS task does.
#include <gtest/gtest.h>

#include <map>

#include "BossFixture.h"
#include "enemies/EnemyFixture.h"
#include "game/boss/Boss12.h"
#include "game/boss/BossTables.h"
#include "game/boss/BossTask.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/MotherTask.h"
#include "game/skills/SkillTask.h"

namespace game_test {
namespace {

// Event kind 13 is what these tests send as the special hit.
constexpr int16_t kEventSpecialHit = 13;

// Counts the damage events each player unit takes.
std::map<const CUnit*, int>* g_hits = nullptr;
// Installed as each player unit's event handler. It counts damage events per unit into g_hits
// while that map is set, and always accepts the event.
bool CountHit(CUnit& unit)
{
    if (g_hits != nullptr && unit.lastEvent.kind == kEventDamage) {
        ++(*g_hits)[&unit];
    }
    return true;
}

// SetUp removes the base fixture's boss and installs the recording sender and the actor list as
// globals for a fresh boss in state 0. TearDown frees the boss before clearing those globals.
class Boss12Test : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        // The fixture's base boss steps aside for the e6b1 boss.
        UnregisterUnit(boss.get());
        boss.reset();
        g_pGameMessageSender = &sender12;
        g_pEnemyActors = &actors;
        e6b1 = std::make_unique<CBoss12>();
        e6b1->state = 0;
    }
    void TearDown() override
    {
        g_hits = nullptr;
        e6b1.reset();
        g_pEnemyActors = nullptr;
        g_pGameMessageSender = nullptr;
        BossTest::TearDown();
    }
    // Each step is one Update, standing for one frame.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            e6b1->Update();
    }
    void PlaceFar()
    {
        // Places the players at x = 2000 + 400·i, y = 2000, away from the boss and from each
        // other.
        for (int i = 0; i < kMembers; ++i) {
            units[i].position[0] = 2000.0f + 400.0f * static_cast<float>(i);
            units[i].position[1] = 2000.0f;
        }
    }

    enemy_test::RecordingSender sender12;
    enemy_test::FakeActors actors;
    std::unique_ptr<CBoss12> e6b1;
};

TEST_F(Boss12Test, TheFirstSpecialHitTurnsItIntoTheSecondFormWhateverItsHp)
{
    ASSERT_TRUE(e6b1->firstForm);
    EXPECT_EQ(e6b1->hp, 30000);
    EXPECT_TRUE(e6b1->armoured);
    e6b1->hp = 1;
    // With hp 1 the special hit still seals the boss instead of killing it.
    e6b1->ApplyEvent(&units[0], kEventSpecialHit);
    EXPECT_EQ(e6b1->currentAction, kBossActSeal);
    EXPECT_EQ(e6b1->lockLevel, kBossLockDeath);

    // The form changes on the next frame.
    Frames(1);
    EXPECT_EQ(e6b1->BossType()->id, CBoss12::kSecondFormRecord);
    EXPECT_EQ(e6b1->hp, 9999);
    EXPECT_EQ(e6b1->maxHp, 9999);
    EXPECT_FALSE(e6b1->armoured);
    EXPECT_FALSE(e6b1->firstForm);
    // Out of play for 30 frames, then 555 with its id.
    const int16_t hpBefore = e6b1->hp;
    e6b1->ApplyEvent(&units[0], kEventDamage, 500);
    EXPECT_EQ(e6b1->hp, hpBefore) << "events are ignored while the lock is 2";
    Frames(29);
    EXPECT_EQ(e6b1->state, 1);
    EXPECT_TRUE(sender12.bytes.empty());
    // On the thirtieth frame after the change the state returns to 0 and 555 is sent once.
    Frames(1);
    EXPECT_EQ(e6b1->state, 0);
    ASSERT_EQ(sender12.bytes.size(), 1u);
    EXPECT_EQ(sender12.bytes[0], (enemy_test::SentByte { 0x7022, 555, static_cast<int8_t>(e6b1->idByte) }));
    // Script 2 once 60 frames have passed since the change, with a wait of 120.
    EXPECT_EQ(e6b1->scriptIndex, CBoss12::kFirstFormScript);
    // Thirty frames later the first script is still running; one more frame, the 61st since the
    // change, starts the second script.
    Frames(30);
    EXPECT_EQ(e6b1->scriptIndex, CBoss12::kFirstFormScript);
    Frames(1);
    EXPECT_EQ(e6b1->scriptIndex, CBoss12::kSecondFormScript);
    EXPECT_EQ(e6b1->currentAction, kBossActNeutral);
    EXPECT_EQ(e6b1->waitFrames, 120);
    // The SEAL action itself is never reported as a plain action change.
    EXPECT_TRUE(e6b1->IsUnreported(kBossActSeal));
}

TEST_F(Boss12Test, AHitReactsOnlyWhileNeutralAndKeepsTheWait)
{
    // During a scripted attack HP falls (armour: a tenth) and the attack goes on.
    e6b1->SetAction(kBoss12ActMagic, kBossLockScripted, 1);
    // Armour lets a tenth through: 1000 damage costs 100 HP.
    e6b1->ApplyEvent(&units[0], kEventDamage, 1000);
    EXPECT_EQ(e6b1->hp, 30000 - 100);
    EXPECT_EQ(e6b1->currentAction, kBoss12ActMagic);

    CTaskMother flow; // its frame counter picks the reaction
    struct Case {
        int32_t frame;
        int16_t reaction;
    };
    // Frame counter 7 gives the first reaction and 8 gives the second.
    for (const Case c : { Case { 7, kBossActDmg0 }, Case { 8, kBossActDmg1 } }) {
        SCOPED_TRACE(c.frame);
        flow.frameCounter = c.frame;
        // The wait puts the boss in neutral, where a hit causes a reaction; the wait length and
        // the counter survive the reaction.
        e6b1->RunCommand(kCmdWait, 60);
        e6b1->waitCounter = 12;
        e6b1->ApplyEvent(&units[0], kEventDamage, 100);
        EXPECT_EQ(e6b1->currentAction, c.reaction);
        EXPECT_EQ(e6b1->waitFrames, 60);
        EXPECT_EQ(e6b1->waitCounter, 12);
    }
}

TEST_F(Boss12Test, TheCloseRangeCommandsNeedAPlayerInsideTheAttackRadius)
{
    struct Case {
        int32_t command;
        float radius;
        int16_t close, otherwise;
    };
    // Commands 16 and 17 look 500 out, and command 18 looks 300 out.
    const Case cases[] = {
        { 16, 500.0f, kBoss12ActBreathU, kBoss12ActMagic },
        { 17, 500.0f, kBoss12ActBreathD, kBoss12ActRainBomb },
        { 18, 300.0f, kBoss12ActAttack0, kBoss12ActMagic },
    };
    for (const Case& c : cases) {
        for (const bool inside : { true, false }) {
            SCOPED_TRACE(testing::Message() << c.command << (inside ? " inside" : " outside"));
            PlaceFar();
            units[1].position[0] = e6b1->position[0];
            // Player 1 stands 60 inside or 60 outside the radius, straight along y; the other
            // players are far off.
            units[1].position[1] = e6b1->position[1] + (inside ? c.radius - 60.0f : c.radius + 60.0f);
            e6b1->SetAction(kBossActNeutral, kBossLockIdle, 1);
            e6b1->RunCommand(c.command);
            EXPECT_EQ(e6b1->currentAction, inside ? c.close : c.otherwise);
        }
    }
}

TEST_F(Boss12Test, ARainOfBombsHitsEveryListedPlayerFiveTimes)
{
    PlaceFar(); // the attack reaches every listed player however far
    std::map<const CUnit*, int> hits;
    g_hits = &hits;
    for (CPlayerUnit& unit : units)
        unit.eventHandler = &CountHit;
    e6b1->SetAction(kBoss12ActRainBomb, kBossLockScripted, 1);
    int frames = 0;
    // The cap of 400 frames ends the loop if the attack never finishes.
    while (e6b1->currentAction == kBoss12ActRainBomb && frames < 400) {
        e6b1->Update();
        ++frames;
    }
    EXPECT_NE(e6b1->currentAction, kBoss12ActRainBomb);
    for (CPlayerUnit& unit : units)
        EXPECT_EQ(hits[&unit], 5);
}

TEST_F(Boss12Test, WhileATimelineRunsTheScriptIdlesInSixtyFrameWaits)
{
    CTaskSkill skill;
    // A party skill timeline is set running, and GetSkillTask finds it.
    skill.SetPartySkillRunning(true);
    ASSERT_EQ(GetSkillTask(), &skill);
    const int32_t position = e6b1->scriptPosition;
    // The script does not advance; the boss waits 60 frames in neutral instead.
    e6b1->NextScriptStep();
    EXPECT_EQ(e6b1->scriptPosition, position);
    EXPECT_EQ(e6b1->currentAction, kBossActNeutral);
    EXPECT_EQ(e6b1->waitFrames, 60);
    EXPECT_EQ(e6b1->lastCommand, kCmdWait);
    skill.SetPartySkillRunning(false);
    e6b1->NextScriptStep();
    EXPECT_NE(e6b1->scriptPosition, position);
}

TEST_F(Boss12Test, DefeatEndsOnlyTheSecondFormAndLeavesEnemy197)
{
    // In the first form the result is the boss itself and nothing is spawned.
    EXPECT_EQ(e6b1->OnSpecialSkillResult(), e6b1.get());
    EXPECT_FALSE(e6b1->IsFinished());
    EXPECT_TRUE(actors.groups.empty());

    e6b1->ApplyEvent(&units[0], kEventSpecialHit);
    Frames(1);
    ASSERT_FALSE(e6b1->firstForm);
    // In the second form the boss ends with status 2. One remnant enemy group of one is spawned at
    // the boss's x and y, 0.01 up, in state 1 and waking in 30.
    CUnit* remnant = e6b1->OnSpecialSkillResult();
    EXPECT_TRUE(e6b1->IsFinished());
    EXPECT_FALSE(e6b1->alive);
    EXPECT_EQ(e6b1->GetReportedStatus(), 2);
    ASSERT_EQ(actors.groups.size(), 1u);
    EXPECT_EQ(actors.groups[0].first.type, kBossRemnantEnemy);
    EXPECT_EQ(actors.groups[0].second, 1);
    auto* enemy = dynamic_cast<CEnemy*>(remnant);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->position[0], e6b1->position[0]);
    EXPECT_EQ(enemy->position[1], e6b1->position[1]);
    EXPECT_FLOAT_EQ(enemy->position[2], 0.01f);
    EXPECT_EQ(enemy->state, 1);
    EXPECT_EQ(enemy->wakeCountdown, 30);
}

} // namespace
} // namespace game_test
