// The boss's movement reports on the test clock.
#include <gtest/gtest.h>

#include "BossFixture.h"
#include "game/boss/BossTask.h"
#include "platform/Time.h"

namespace game_test {
namespace {

class BossReportsTest : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        task = CreateBossTask(5); // no boss of its own: it only collects the reports
        ASSERT_NE(task, nullptr);
    }
    // One 33 ms frame of the boss; the reports it queued.
    std::vector<BossMoveEntry> Step()
    {
        clock.Advance(33);
        task->moves.clear();
        boss->Update();
        return task->moves;
    }

    plat::TestClock clock;
    plat::ScopedClock guard { &clock };
    CTaskBoss* task = nullptr;
};

TEST_F(BossReportsTest, AStraightRunReportsEvery500Ms)
{
    boss->speed = 5.0f;
    EXPECT_TRUE(Step().empty()); // arms the clock
    std::vector<int> reportFrames;
    for (int frame = 1; frame <= 48; ++frame) {
        for (const BossMoveEntry& entry : Step()) {
            reportFrames.push_back(frame);
            EXPECT_EQ(entry.elapsedMs, 16 * 33);
            EXPECT_EQ(entry.bossId, boss->idByte);
        }
    }
    EXPECT_EQ(reportFrames, (std::vector<int> { 16, 32, 48 }));
}

TEST_F(BossReportsTest, ATurnOfMoreThanSixtyDegreesReportsAtOnce)
{
    Step();
    boss->rotation[2] += 1.03f; // 59 degrees
    EXPECT_TRUE(Step().empty());
    boss->rotation[2] += 0.035f; // 61 degrees from the last report
    const std::vector<BossMoveEntry> moves = Step();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].elapsedMs, 2 * 33);
    // Across the wrap at pi the turn is measured the short way.
    boss->rotation[2] = 3.1f;
    Step();
    boss->rotation[2] = -3.1f;
    EXPECT_TRUE(Step().empty());
}

TEST_F(BossReportsTest, AStunnedBossReportsOnceAndThenNothing)
{
    Step();
    Step();
    boss->stunned = 1;
    const std::vector<BossMoveEntry> last = Step();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].elapsedMs, 2 * 33);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(Step().empty());
    EXPECT_EQ(boss->stunned, 1);
}

TEST_F(BossReportsTest, AnActionChangeReportsAtOnceAndIsQueuedOnce)
{
    Step();
    boss->SetAction(kBossActChase, kBossLockScripted, 0);
    clock.Advance(33);
    task->moves.clear();
    task->actions.clear();
    boss->Update();
    ASSERT_EQ(task->moves.size(), 1u);
    ASSERT_EQ(task->actions.size(), 1u);
    EXPECT_EQ(task->actions[0].action, kBossActChase);
    EXPECT_EQ(task->actions[0].record.targetCount, 0);
    task->actions.clear();
    boss->Update();
    EXPECT_TRUE(task->actions.empty());
}

} // namespace
} // namespace game_test
