// The operator's delayed disconnections on the test clock, which starts just below the wrap.
#include "GameFixture.h"
#include "StubNet.h"

#include <vector>

#include "app/CallQueue.h"
#include "game/flow/PendingTimeoutTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/Player.h"
#include "platform/Time.h"

namespace game_test {
namespace {

// Each test gets a fresh task built on the fixture's own render list, with the stub network and
// the game-thread queue that its work reaches.
class PendingTimeoutTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        render.Init();
        // Both globals point at fixture members before the task is created, and TearDown clears
        // them again.
        g_pRenderTaskList = &render;
        g_pNetServices = &net;
        ASSERT_TRUE(CreatePendingTimeoutTask());
        task = g_pTaskPendingTimeout.load();
        ASSERT_NE(task, nullptr);
    }
    void TearDown() override
    {
        // The render tasks are deleted while the globals still point at live members, and before
        // the base teardown runs.
        render.DeleteAll();
        g_pRenderTaskList = nullptr;
        g_pNetServices = nullptr;
        GameTest::TearDown();
    }
    // One render frame, then the game thread's turn with what it posted.
    std::vector<uint16_t> RenderFrame()
    {
        // Cleared first, so the returned list holds only the ids closed in this frame, whether the
        // render run or the drained game-thread calls closed them.
        net.closed.clear();
        render.Run();
        gameQueue.Drain();
        return net.closed;
    }

    plat::TestClock clock;
    // Installs the test clock for the fixture's lifetime; it is declared after the clock, so it is
    // destroyed first.
    plat::ScopedClock useClock { &clock };
    CGameCallQueue gameQueue;
    CTaskList render;
    StubNet net;
    CTaskPendingTimeout* task = nullptr;
};

TEST_F(PendingTimeoutTest, MadeOnceOnTheRenderList)
{
    EXPECT_EQ(task->id, kTaskIdPendingTimeout);
    EXPECT_EQ(task->order, kTaskIdPendingTimeout);
    EXPECT_EQ(task->intervalMs, 0u);
    // A second call finds the task already made and returns false.
    EXPECT_FALSE(CreatePendingTimeoutTask());
}

TEST_F(PendingTimeoutTest, EntriesExpireStrictlyAfterTheirTimeOutInOrder)
{
    task->Add(7, CTaskPendingTimeout::kOperatorTimeoutMs);
    clock.Advance(1000);
    task->Add(9, CTaskPendingTimeout::kOperatorTimeoutMs);
    clock.Advance(1000);
    task->Add(7, 100); // listed already: the first time-out stands
    // Trace: 7 was listed at 0 and 9 at 1000. At 5000 nothing closes, at 5001 only 7 does, and 9
    // reaches 5001 ms at 6001.
    clock.Advance(3000); // 7 is exactly 5000 ms old, across the wrap
    EXPECT_TRUE(RenderFrame().empty());
    clock.Advance(1);
    EXPECT_EQ(RenderFrame(), std::vector<uint16_t> { 7 });
    EXPECT_FALSE(task->IsListed(7));
    clock.Advance(999);
    EXPECT_TRUE(RenderFrame().empty());
    clock.Advance(1);
    EXPECT_EQ(RenderFrame(), std::vector<uint16_t> { 9 });
    EXPECT_TRUE(task->Entries().empty());
}

TEST_F(PendingTimeoutTest, TheMarkWaitsForTheGameThread)
{
    // The player is added with id 4 in slot 0, matching the id listed below.
    ASSERT_EQ(clients->AddPlayer(-1, 4), 0);
    CPlayer* player = clients->GetConnectedPlayerBySlot(0);
    clients->ActivatePlayer(player);
    task->Add(4, CTaskPendingTimeout::kOperatorTimeoutMs);
    task->Add(5, CTaskPendingTimeout::kOperatorTimeoutMs); // no such player
    EXPECT_EQ(player->pendingFlags & 1, 0) << "the interface thread does not touch the player";
    gameQueue.Drain();
    EXPECT_EQ(player->pendingFlags & 1, 1);
}

TEST_F(PendingTimeoutTest, AClosedConnectionTakesItsEntrySoAReusedIdIsSpared)
{
    task->Add(3, CTaskPendingTimeout::kOperatorTimeoutMs);
    task->Add(8, CTaskPendingTimeout::kOperatorTimeoutMs);
    // With its entry dropped, id 3 is not closed when the 6000 ms run out.
    DropPendingTimeout(3); // the client left by itself; a newcomer is given id 3
    clock.Advance(6000);
    EXPECT_EQ(RenderFrame(), std::vector<uint16_t> { 8 });
}

} // namespace
} // namespace game_test
