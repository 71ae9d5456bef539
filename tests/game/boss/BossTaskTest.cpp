// The BOSS and BOSSEFFECT tasks: the frozen start, the order of what a frame sends, and the ways
// both tasks end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BossFixture.h"
#include "app/TaskList.h"
#include "area/AreaCtrl.h"
#include "game/BossSender.h"
#include "game/boss/BossTables.h"
#include "game/boss/BossTask.h"
#include "game/flow/TaskIds.h"
#include "model/BossEffect.h"
#include "platform/Time.h"

namespace game_test {
namespace {

// Each send appends its message number and one value, so a test can compare the order of sends as
// strings.
class RecordingBossSender : public IBossSender {
public:
    void SendTargetList(const std::vector<EntryUnit>& units) override
    {
        sent.push_back("527:" + std::to_string(units.size()));
    }
    void SendBossPosition(const CTaskBoss&, const BossMoveEntry& first) override
    {
        sent.push_back("488:" + std::to_string(first.bossId));
    }
    void SendBossAction(const CTaskBoss&, const BossActionEntry& first) override
    {
        sent.push_back("489:" + std::to_string(first.action));
    }
    std::vector<std::string> sent;
};

// A boss that, in its first frame, watches its own status, changes its action twice and, when
// asked, finishes. It counts its deletions.
class FrameBoss : public CBoss {
public:
    // The boss registers itself on construction. Its idByte of 9 is the value the position report
    // carries.
    FrameBoss()
    {
        ClearFinished();
        idByte = 9;
        RegisterUnit(this);
    }
    ~FrameBoss() override { ++deleted; }
    // In frame 1, watching twice must still yield one watch-list entry, which the test sees as
    // "527:1". The escape is queued explicitly before the change to chase, so a frame holds two
    // queued actions.
    void ActionStep() override
    {
        if (++frames == 1) {
            CTaskBoss::WatchStatus(*this);
            CTaskBoss::WatchStatus(*this);
            SetAction(kBossActEscape, kBossLockScripted, 0);
            CTaskBoss::QueueActionChange(*this);
            SetAction(kBossActChase, kBossLockScripted, 0);
        }
        if (finishNow) {
            SetFinished();
        }
    }
    static CBoss* Make() { return new FrameBoss(); }
    int frames = 0;
    // These statics are shared by every instance and are reset in SetUp.
    static inline bool finishNow = false;
    static inline int deleted = 0;
};

// A task that deletes both boss tasks at once from inside the frame, as an area change or a
// party wipe does, and one after them that counts its runs.
void DeleteBossTasks(CTask*)
{
    // Both deletions run inside another task's step, in the middle of the frame's walk over the
    // task list.
    DeleteBossTaskNow();
    DeleteBossEffectTaskNow();
}
int g_laterRuns = 0;
void CountRun(CTask*)
{
    ++g_laterRuns;
}

class BossTaskTest : public BossTest {
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        g_pAreaCtrl = &areaCtrl;
        g_pBossSender = &sender;
        FrameBoss::finishNow = false;
        FrameBoss::deleted = 0;
        g_laterRuns = 0;
        // The boss-12 factory is swapped for FrameBoss and restored in TearDown, so other tests
        // get the real one.
        saved = ReplaceBossFactory(kBoss12Index, &FrameBoss::Make);
    }
    void TearDown() override
    {
        ReplaceBossFactory(kBoss12Index, saved);
        g_pBossSender = nullptr;
        BossTest::TearDown();
        g_pAreaCtrl = nullptr;
    }
    CTask* AddPlainTask(uint16_t id, uint16_t order, TaskStateFunction step)
    {
        auto* task = new CTask();
        task->id = id;
        task->order = order;
        task->stateFunction = step;
        tasks->AddTask(task);
        return task;
    }
    CAreaCtrl areaCtrl;
    RecordingBossSender sender;
    BossFactory saved = nullptr;
};

// A frozen task does not step its boss: frames stays 0 after one Frame.
TEST_F(BossTaskTest, TheBattleStartsFrozenWithTheEffectTaskRunning)
{
    CTaskBoss* task = StartBossBattle(kBoss12Index);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(g_pTaskBoss, task);
    EXPECT_STREQ(task->name, "BOSS");
    EXPECT_EQ(task->state, TASK_FROZEN);
    ASSERT_NE(task->boss, nullptr);
    CTask* effect = tasks->FindTask(kTaskIdBossEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->state, TASK_RUN);
    EXPECT_NE(GetBossEffectTable(), nullptr);
    EXPECT_EQ(GetAreaBossState(), kAreaBossBattle);
    Frame();
    EXPECT_EQ(static_cast<FrameBoss&>(*task->boss).frames, 0);
    EndBossBattle();
    EXPECT_EQ(GetAreaBossState(), kAreaBossNone);
}

// One sent action message carries the first queued action, escape, although two are queued. The
// watch list is emptied once sent.
TEST_F(BossTaskTest, AFrameSendsTheWatchListThenThePositionThenTheFirstAction)
{
    CTaskBoss* task = StartBossBattle(kBoss12Index);
    ASSERT_NE(task, nullptr);
    task->state = TASK_RUN;
    // The movement clock armed, so the frame's action change is reported with a position.
    task->boss->reportArmed = 1;
    task->boss->lastReportMs = plat::TimeMs();
    Frame();
    ASSERT_EQ(task->actions.size(), 2u);
    EXPECT_EQ(task->actions[0].action, kBossActEscape);
    EXPECT_EQ(task->actions[1].action, kBossActChase);
    EXPECT_EQ(sender.sent, (std::vector<std::string> { "527:1", "488:9", "489:16" }));
    EXPECT_TRUE(task->watchList.empty());
}

// A task without a boss survives frozen frames. Its first running frame removes both tasks and
// clears g_pTaskBoss and the effect table.
TEST_F(BossTaskTest, WithoutABossBothTasksEndInTheFirstRunningFrame)
{
    CreateBossEffectTask();
    CTaskBoss* task = CreateBossTask(5);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->boss, nullptr);
    Frame();
    EXPECT_NE(tasks->FindTask(kTaskIdBoss), nullptr); // still frozen
    task->state = TASK_RUN;
    Frame();
    EXPECT_EQ(tasks->FindTask(kTaskIdBoss), nullptr);
    EXPECT_EQ(tasks->FindTask(kTaskIdBossEffect), nullptr);
    EXPECT_EQ(g_pTaskBoss, nullptr);
    EXPECT_EQ(GetBossEffectTable(), nullptr);
}

// The action is the last thing sent. The task at order 30000 still runs once in that frame, and
// the boss is deleted exactly once.
TEST_F(BossTaskTest, AFinishedBossIsFlushedAndBothTasksLeaveAtTheEndOfTheFrame)
{
    CTaskBoss* task = StartBossBattle(kBoss12Index);
    ASSERT_NE(task, nullptr);
    task->state = TASK_RUN;
    FrameBoss::finishNow = true;
    AddPlainTask(30000, 30000, &CountRun);
    Frame();
    EXPECT_EQ(sender.sent.back(), "489:16");
    EXPECT_EQ(g_laterRuns, 1);
    EXPECT_EQ(FrameBoss::deleted, 1);
    EXPECT_EQ(tasks->FindTask(kTaskIdBoss), nullptr);
    EXPECT_EQ(tasks->FindTask(kTaskIdBossEffect), nullptr);
    EXPECT_EQ(GetAreaBossState(), kAreaBossNone);
}

// After the mid-frame deletion, the later task still runs once, the boss is deleted once and
// nothing is sent.
TEST_F(BossTaskTest, DeletingBothAtOnceLeavesTheFrameWalkIntact)
{
    CTaskBoss* task = StartBossBattle(kBoss12Index);
    ASSERT_NE(task, nullptr);
    task->state = TASK_RUN;
    AddPlainTask(100, 100, &DeleteBossTasks);
    AddPlainTask(30000, 30000, &CountRun);
    Frame();
    EXPECT_EQ(FrameBoss::deleted, 1);
    EXPECT_EQ(g_pTaskBoss, nullptr);
    EXPECT_EQ(tasks->FindTask(kTaskIdBoss), nullptr);
    EXPECT_EQ(tasks->FindTask(kTaskIdBossEffect), nullptr);
    EXPECT_EQ(GetBossEffectTable(), nullptr);
    EXPECT_EQ(GetAreaBossState(), kAreaBossNone);
    EXPECT_EQ(g_laterRuns, 1);
    EXPECT_TRUE(sender.sent.empty());
}

} // namespace
} // namespace game_test
