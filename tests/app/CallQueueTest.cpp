/*
 * Exercises the call queues, which let one thread post a handler with a small packed argument
 * block for another thread to run on a later Drain. The first tests use the queues directly:
 * running order, reposts made during a drain, block size limits, Discard, the global pointer each
 * queue sets for itself, and two threads cross-posting while both drain. The PostTest fixture
 * builds one queue of each kind plus the recording fakes, calls the Post helpers, and compares the
 * journal that DrainAll returns with the handler calls expected in order. The last tests put in a
 * display core and a render task list to check work that must run on a particular thread.
 */
#include "app/CallQueue.h"
#include "app/CallArgs.h"
#include "app/FrameCalls.h"
#include "app/GameCalls.h"
#include "app/GameCore.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"

#include "FakeServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Handlers get only a record, so they reach the test's vector through this global; each test
// points it at a local vector and sets it back to null before that vector goes out of scope.
std::vector<int>* g_order = nullptr;

// Handler that reads one int from the start of the record's argument block, so every block posted
// with it must begin with a 4-byte int.
void Record(CallRecord* record)
{
    CCallArgReader in(record);
    g_order->push_back(in.Int());
}

// Each of 1, 2 and 3 is appended, and 1 and 2 also post v + 10 while the drain runs; the expected
// order 1, 2, 3, 11, 12 shows that those reposts run in the same Drain, after the records already
// queued.
TEST(CallQueue, RunsInPostingOrderAndRepostsInTheSameDrain)
{
    std::vector<int> order;
    g_order = &order;
    CGameCallQueue queue;
    // The repost lambda captures nothing, so it reaches the queue through this static rather than
    // through a capture.
    static CGameCallQueue* s_queue;
    s_queue = &queue;
    auto repost = [](CallRecord* record) {
        CCallArgReader in(record);
        int v = in.Int();
        g_order->push_back(v);
        if (v < 3) {
            int next = v + 10;
            // `next` dies at the end of this block, so reading 11 and 12 later relies on the
            // record keeping its own copy of the 4 bytes.
            s_queue->Post(Record, &next, 4);
        }
    };
    for (int v : { 1, 2, 3 }) {
        ASSERT_TRUE(queue.Post(repost, &v, 4));
    }
    queue.Drain();
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3, 11, 12 }));
    EXPECT_EQ(queue.Count(), 0u);
    g_order = nullptr;
}

// A 256-byte block is accepted and 257 is refused. A null handler is refused, while a null block
// of size zero is accepted, so two records are queued. Discard then drops both, so they never run.
TEST(CallQueue, BoundsAndDiscard)
{
    std::vector<int> order;
    g_order = &order;
    CUiCallQueue queue;
    uint8_t block[300] = {};
    EXPECT_TRUE(queue.Post(Record, block, 256));
    EXPECT_FALSE(queue.Post(Record, block, 257)) << "a block larger than a record is refused";
    EXPECT_FALSE(queue.Post(nullptr, block, 4));
    EXPECT_TRUE(queue.Post(Record, nullptr, 0));
    EXPECT_EQ(queue.Count(), 2u);
    queue.Discard();
    queue.Drain();
    EXPECT_TRUE(order.empty());
    g_order = nullptr;
}

// Each queue stores itself in its global pointer while it exists. PostQuit reaches the frame queue
// through that pointer, a second quit post is also accepted, and draining sets the quit flag.
TEST(CallQueue, QueuesRegisterThemselves)
{
    {
        CFrameCallQueue frame;
        CUiCallQueue ui;
        CGameCallQueue game;
        EXPECT_EQ(g_pFrameCallQueue.load(), &frame);
        EXPECT_EQ(g_pUiCallQueue.load(), &ui);
        EXPECT_EQ(g_pGameCallQueue.load(), &game);
        EXPECT_TRUE(PostQuit());
        EXPECT_TRUE(PostQuit());
        frame.Drain();
        EXPECT_TRUE(frame.IsQuitRequested());
    }
    // Once the queues are destroyed the globals are null, and each Post helper returns false
    // instead of queuing.
    EXPECT_EQ(g_pFrameCallQueue.load(), nullptr);
    EXPECT_FALSE(PostQuit()) << "without its queue a post is dropped";
    EXPECT_FALSE(PostStopArea());
    EXPECT_FALSE(PostLogText("x"));
}

// Two threads each drain their own queue; every handler posts to the other queue. With handlers
// run under their queue's lock this deadlocks as soon as both drain at once.
std::atomic<int> g_remaining { 0 };
// Bounce uses the side read from its record to pick a target: side 0 posts to g_right with side 1,
// and side 1 posts to g_left with side 0.
CCallQueue* g_left = nullptr;
CCallQueue* g_right = nullptr;

void Bounce(CallRecord* record);

// fetch_sub returns the value before the decrement, so exactly 100000 calls see a positive value
// and repost. After that, every bounce ends without posting, the balls die out and both queues
// empty.
void PostBounce(CCallQueue* to, int32_t side)
{
    if (g_remaining.fetch_sub(1) > 0)
        to->Post(Bounce, &side, 4);
}

void Bounce(CallRecord* record)
{
    CCallArgReader in(record);
    int32_t side = in.Int();
    PostBounce(side == 0 ? g_right : g_left, 1 - side);
}

// Two threads each drain one queue while that queue's handlers post into the other queue, so the
// two drains run at the same time.
TEST(CallQueue, CrossPostsBetweenTwoDrainingThreadsFinish)
{
    CCallQueue left;
    CCallQueue right;
    g_left = &left;
    g_right = &right;
    g_remaining = 100000;
    // Many balls in play so both threads are busy draining at the same time.
    for (int32_t i = 0; i < 64; ++i) {
        // An even i puts a ball with side 0 on the left queue, and its handler sends it to the
        // right; an odd i does the reverse.
        int32_t side = i % 2;
        (side == 0 ? left : right).Post(Bounce, &side, 4);
    }
    std::atomic<bool> done { false };
    // Both threads loop on the one flag, so whichever first sees the budget spent and both queues
    // empty stops them both.
    auto drainer = [&](CCallQueue* q) {
        while (!done.load()) {
            q->Drain();
            if (g_remaining.load() <= 0 && left.Count() == 0 && right.Count() == 0)
                done = true;
            std::this_thread::yield();
        }
    };
    std::thread a(drainer, &left);
    std::thread b(drainer, &right);
    a.join();
    b.join();
    // The counter ends at zero or below, because bounces arriving after it reaches zero still
    // decrement it.
    EXPECT_LE(g_remaining.load(), 0);
    EXPECT_EQ(left.Count() + right.Count(), 0u);
}

TEST(CallArgs, TextsAreCutOnACharacterBoundary)
{
    // 254 single bytes, then a double-byte character that would straddle the 255-byte limit.
    std::string text(254, 'a');
    // 254 + 2 bytes would be 256, one past the limit, so the whole character is dropped along with
    // the trailing b's. Length 255 is then the 254 bytes plus the terminating zero.
    text += "\x82\xa0";
    text += std::string(40, 'b');
    CCallArgs args;
    args.Text(text.c_str());
    ASSERT_TRUE(args.Ok());
    EXPECT_EQ(args.Length(), 255);
    // Copies the packed block into a record so it can be read back the way a handler reads it.
    CallRecord record {};
    std::memcpy(record.args, args.Data(), static_cast<size_t>(args.Length()));
    CCallArgReader in(&record);
    EXPECT_EQ(std::string(in.Text()), std::string(254, 'a'));

    CCallArgs fixed;
    fixed.FixedText("\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0", 11); // 12 bytes into 10
    // Length grows by the full field width of 11, even though the text stored is only 10 bytes
    // plus its terminator.
    EXPECT_EQ(fixed.Length(), 11);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(fixed.Data())), "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0");

    CCallArgs full;
    // 64 ints of 4 bytes fill a 256-byte record exactly, so the 65th is the first field that no
    // longer fits.
    for (int i = 0; i < 64; ++i)
        full.Int(i);
    full.Int(64);
    EXPECT_FALSE(full.Ok()) << "a fixed field past the record fails the block";
}

// Every post with its packing, through the real queues and handlers to the recording fakes.
class PostTest : public ::testing::Test {
protected:
    // Puts the viewer target records back to their start state, so one test's targets don't leak
    // into the next; ViewerTargetMovesCurrentIntoPrevious relies on location[0] starting at -1.
    void SetUp() override { ResetViewerTargets(); }
    // Runs the interface queue a second time, after the game queue, so that interface posts made
    // by game handlers (such as the wait-box close after a failed area start) are in the returned
    // journal. Take then empties the journal for the next check.
    std::vector<std::string> DrainAll()
    {
        frame.Drain();
        ui.Drain();
        game.Drain();
        ui.Drain();
        return fakes.journal.Take();
    }

    // Declared before the fakes, so the queues are built and registered first and destroyed after
    // the fakes.
    CFrameCallQueue frame;
    CGameCallQueue game;
    CUiCallQueue ui;
    InstalledFakes fakes;
};

using Calls = std::vector<std::string>;

TEST_F(PostTest, FrameQueuePostsRoundTrip)
{
    PostInfoPanelTown(3);
    // The null third text arrives as '' rather than the fakes' "null", so a null text is packed as
    // an empty one. The 12-byte second text arrives with its last two bytes dropped.
    PostInfoPanelAreaName("alpha", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9", nullptr);
    PostInfoPanelField(1, -2, 3);
    PostInfoPanelDungeon(4, 5, 6, -7);
    PostLogText("line");
    PostInfoPanelMode(9);
    EXPECT_EQ(DrainAll(),
        (Calls { "InfoPanelShowTown(3)",
            "InfoPanelShowAreaName('alpha','\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8','')",
            "InfoPanelShowField(1,-2,3)", "InfoPanelShowDungeon(4,5,6,-7)", "AppendLogLine('line')",
            "InfoPanelSetMode(9)" }));
}

TEST_F(PostTest, UiQueuePostsRoundTrip)
{
    // A made-up pointer that is never dereferenced, only passed through and compared with
    // lastOwner.
    auto* owner = reinterpret_cast<CWindowBase*>(0x1234);
    PostMessageBox(owner, "title", "text", 3);
    PostShowWaitBox("wait");
    PostCloseWaitBox();
    PostCloseWaitBoxWithMessage("done");
    PostCloseEditorWaitBox();
    PostShowGameStatus("gs");
    PostCloseGameStatus();
    PostShowPublishStatus("ps");
    PostClosePublishStatus();
    PostClosePublishStatusWithResult("ended");
    PostBrowserStatus(2);
    PostCloseBrowserStatusWindow();
    PostControlWindowAreaStopped();
    PostEndAreaSession(1);
    PostShowAreaMap();
    int subject = 0;
    PostSetAreaMapSubject(&subject);
    PostSetSessionIds(1, 2, 3, 4, 5);
    PostSetSessionName(nullptr);
    PostSetSessionName("name");
    PostSetSessionLevel(7);
    PostSetSessionCounter(8);
    PostSetSessionFlag(1);
    // Posting a control menu flag of 0 also produces ClearViewerRequestMark on the editor fake, as
    // the expected list shows.
    PostSetControlMenuFlag(0);
    PostSetEditorCommandFlag(0);
    PostScreenModeFailed();
    PostScreenModeApplied();
    PostRefreshControlMenu();
    PostShowLobbyFailureInfo();
    PostShowViewerInfo();
    PostCloseViewerInfo();
    EXPECT_EQ(DrainAll(),
        (Calls { "ShowMessageBox('title','text',3)", "ShowServerWaitBox('wait')", "CloseServerWaitBox()",
            "CloseServerWaitBoxWithMessage('done')", "CloseEditorWaitBox()", "ShowGameStatus('gs')",
            "CloseGameStatus()", "ShowPublishStatus('ps')", "ClosePublishStatus()",
            "ClosePublishStatusWithResult('ended')", "SetBrowserStatus(2)", "CloseBrowserStatusWindow()",
            "ControlWindowAreaStopped()", "EndAreaSession(1)", "ShowAreaMap()", "SetAreaMapSubject()",
            "SetSessionIds(1,2,3,4,5)", "SetSessionName('')", "SetSessionName('name')", "SetSessionLevel(7)",
            "SetSessionCounter(8)", "SetSessionFlag(1)", "SetControlMenuFlag(0)", "ClearViewerRequestMark()",
            "SetEditorCommandFlag(0)", "ScreenModeFailed()", "ScreenModeApplied()", "RefreshControlMenu()",
            "ShowLobbyFailureInfo()", "ShowViewerInfo()", "CloseViewerInfo()" }));
    EXPECT_EQ(fakes.ui.lastOwner, owner);
    EXPECT_EQ(fakes.ui.lastSubject, &subject);
    // Flags outside the accepted values are refused when posted, so nothing is queued.
    EXPECT_FALSE(PostSetControlMenuFlag(2));
    EXPECT_FALSE(PostSetEditorCommandFlag(-1));
}

TEST_F(PostTest, GameQueuePostsRoundTrip)
{
    ViewerTarget t { { 1, 2, 3, 4, 5, 6 } };
    // The 16-bit id 0xFFFE arrives intact as 65534.
    PostDisconnectClient(0xFFFE);
    PostViewerReturn();
    PostViewerEnter(t);
    PostViewerMove(t);
    PostViewerJump(t);
    PostSetAreaPassword("pw");
    PostSendText("hello", 255);
    PostPingClients();
    PostClearTradeSessions();
    PostLobbyRetry();
    PostLobbyCancel();
    // CloseViewerInfo comes before CloseClient because the viewer return posts it to the interface
    // queue, and DrainAll's first ui.Drain runs before the game queue drains.
    Calls calls = DrainAll();
    EXPECT_EQ(calls,
        (Calls { // poster-side effects come first, then the game thread's handlers
            "CloseViewerDialog()", "CloseViewerDialog()", "SetAreaStatusLocation(1,2,3,4,5,6)",
            "SetAreaStatusLocation(1,2,3,4,5,6)", "SetAreaStatusLocation(1,2,3,4,5,6)",
            // The viewer return's close of the viewer's Info window, on the interface queue.
            "CloseViewerInfo()", "CloseClient(65534)",
            "ViewerReturn()", "ViewerEnter(1,2,3,4,5,6)", "ViewerMove(1,2,3,4,5,6)",
            "ViewerJump(1,2,3,4,5,6)", "SetAreaPassword('pw')", "SendChat(255,'hello')", "PingClients()",
            "ClearTradeSessions()", "RetryLobbyLogin()", "CancelLobbyLogin()" }));
    // Judging by the values checked here and in the next test, location takes values[0] followed
    // by values[3] to values[5]; for example {10,0,0,40,50,60} gives 10, 40, 50, 60.
    ViewerTargetRecord current = GetViewerTargetCurrent();
    EXPECT_EQ(current.location[0], 1);
    EXPECT_EQ(current.location[1], 4);
    EXPECT_EQ(current.location[3], 6);
}

TEST_F(PostTest, ViewerTargetMovesCurrentIntoPrevious)
{
    EXPECT_EQ(GetViewerTargetCurrent().location[0], -1);
    PostSetViewerTarget(ViewerTarget { { 10, 0, 0, 40, 50, 60 } });
    PostSetViewerTarget(ViewerTarget { { 11, 0, 0, 41, 51, 61 } });
    DrainAll();
    ViewerTargetRecord current = GetViewerTargetCurrent();
    ViewerTargetRecord previous = GetViewerTargetPrevious();
    // The second target becomes current and the first moves to previous, with set marking current
    // as filled.
    EXPECT_EQ((std::vector<int> {
                  current.location[0], current.location[1], current.location[2], current.location[3] }),
        (std::vector<int> { 11, 41, 51, 61 }));
    EXPECT_EQ(current.set, 1);
    EXPECT_EQ(previous.location[0], 10);
}

TEST_F(PostTest, StartAreaFailureClosesTheWaitBoxWithItsText)
{
    // A nonzero validation result takes the failure path: the wait box closes with a message, then
    // EndAreaSession(0) runs, and nothing more.
    fakes.game.validateResult = 70;
    PostStartArea(12);
    Calls calls = DrainAll();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "LoadAndValidateArea(12)");
    EXPECT_NE(calls[1].find("CloseServerWaitBoxWithMessage('"), std::string::npos);
    EXPECT_NE(calls[1].find("70"), std::string::npos) << "without a text table the message names the number";
    EXPECT_EQ(calls[2], "EndAreaSession(0)");

    fakes.game.validateResult = 0;
    // With a result of 0 the area is stamped, its main task created and the viewer state resent,
    // then the command flags are refreshed.
    PostStartArea(3);
    EXPECT_EQ(DrainAll(),
        (Calls { "LoadAndValidateArea(3)", "StampAreaDigests()", "CreateAreaMainTask()",
            "ResendViewerState()", "SetControlMenuFlag(0)", "ClearViewerRequestMark()",
            "SetEditorCommandFlag(0)" }));
}

TEST_F(PostTest, StopAreaAndServerSocket)
{
    PostStopArea();
    EXPECT_EQ(
        DrainAll(), (Calls { "BeginAreaStop()", "ClearControlRunningMark()", "ControlWindowAreaStopped()" }));

    // The first post finds no socket task, so it creates one and listens. The fake marks the task
    // as existing, so the second post does nothing.
    fakes.net.socketTask = false;
    PostStartServerSocket();
    PostStartServerSocket();
    EXPECT_EQ(DrainAll(), (Calls { "CreateServerSocketTask()", "ListenForClients(20000)" }));
}

// While an area main task exists, stopping the server socket leaves the task with id 10000
// running; once it is gone, the same post marks that task TASK_KILL.
TEST_F(PostTest, StopServerSocketKillsTheSocketTaskOnlyWhenAllowed)
{
    CGameTaskList list;
    list.Init();
    auto* socket = new CTask();
    socket->id = 10000;
    socket->order = 10000;
    list.AddTask(socket);
    fakes.game.areaMainTask = true;
    PostStopServerSocket();
    DrainAll();
    EXPECT_EQ(socket->state, TASK_RUN);
    fakes.game.areaMainTask = false;
    PostStopServerSocket();
    DrainAll();
    EXPECT_EQ(socket->state, TASK_KILL);
}

// With no client slot in use the exit window opens, and with a slot in use the busy notice opens
// instead. If the exit window is already open, nothing happens.
TEST_F(PostTest, RequestExitChoosesTheWindow)
{
    PostRequestExit();
    EXPECT_EQ(DrainAll(), (Calls { "OpenExitWindow()" }));
    fakes.game.slotInUse = true;
    PostRequestExit();
    EXPECT_EQ(DrainAll(), (Calls { "OpenBusyNotice()" }));
    fakes.ui.exitOpen = true;
    PostRequestExit();
    EXPECT_TRUE(DrainAll().empty());
}

TEST_F(PostTest, CommandStateDecisions)
{
    // Keeps only entries that start with "Set" and contain "Flag(", so SetViewerRequestState and
    // ClearViewerRequestMark are left out.
    auto flags = [&] {
        Calls out;
        for (const std::string& c : DrainAll())
            if (c.rfind("Set", 0) == 0 && c.find("Flag(") != std::string::npos)
                out.push_back(c);
        return out;
    };
    // No viewer accepting commands: both off.
    PostRefreshCommandState(3);
    EXPECT_EQ(flags(), (Calls { "SetControlMenuFlag(0)", "SetEditorCommandFlag(0)" }));

    // A viewer, an area running, the control window open and a client connected: control on.
    fakes.game.viewer = true;
    fakes.game.viewerAccepts = true;
    fakes.game.areaRunning = true;
    fakes.game.areaMainTask = true;
    fakes.game.viewerSlotState = 1;
    fakes.game.clients = 1;
    PostRefreshCommandState(1);
    EXPECT_EQ(flags(), (Calls { "SetControlMenuFlag(1)", "SetEditorCommandFlag(0)" }));
    // The request state takes the code that was posted: 1 here, 2 below.
    EXPECT_EQ(fakes.game.requestState, 1);

    // The editor open and no area: editor on.
    fakes.game.areaRunning = false;
    fakes.game.areaMainTask = false;
    fakes.editor.open = true;
    PostRefreshCommandState(2);
    EXPECT_EQ(flags(), (Calls { "SetControlMenuFlag(0)", "SetEditorCommandFlag(1)" }));
    EXPECT_EQ(fakes.game.requestState, 2);

    // The viewer busy: both off.
    fakes.game.managerReady = false;
    PostRefreshCommandState(3);
    EXPECT_EQ(flags(), (Calls { "SetControlMenuFlag(0)", "SetEditorCommandFlag(0)" }));

    // The viewer state refresh follows the code, or the request state for other codes.
    fakes.game.requestState = 2;
    fakes.game.areaRunning = true;
    // managerReady is still false, yet code 5 turns control on with request state 2, while code 3
    // turns both flags off.
    PostRefreshViewerCommandState(5);
    EXPECT_EQ(flags(), (Calls { "SetControlMenuFlag(1)", "SetEditorCommandFlag(0)" }));
    PostRefreshViewerCommandState(3);
    EXPECT_EQ(flags(), (Calls { "SetControlMenuFlag(0)", "SetEditorCommandFlag(0)" }));
}

// A core whose display device always accepts or always refuses a mode.
class DisplayCore : public CGameCore {
public:
    bool accept = true;
    std::vector<std::string> calls;
    bool ApplyDisplayMode(const DisplayModeBlock& m, int32_t fs, int32_t vs) override
    {
        // For example, 1024x768 at 60 with format 22, fs 1 and vs 0 is recorded as "apply
        // 1024x768@60/22 10".
        calls.push_back("apply " + std::to_string(m.width) + "x" + std::to_string(m.height) + "@"
            + std::to_string(m.refresh) + "/" + std::to_string(m.format) + " " + std::to_string(fs)
            + std::to_string(vs));
        return accept;
    }
    void StoreDisplayMode(const DisplayModeBlock&, int32_t, int32_t) override { calls.push_back("store"); }
    void ReleaseDeviceResources() override { calls.push_back("release"); }
    int32_t RestoreDeviceResources() override
    {
        calls.push_back("restore");
        return 1;
    }
    void RepositionWindow() override { calls.push_back("reposition"); }
};

TEST_F(PostTest, ChangeDisplayModeCopiesTheBlock)
{
    DisplayCore core;
    {
        DisplayModeBlock mode { 1024, 768, 60, 22 };
        PostChangeDisplayMode(&mode, 1, 0);
        mode.width = 1; // the poster's block changes (or dies) before the frame queue runs
    }
    // The applied mode reads width 1024, not 1, so the post copied the block when it was posted.
    // On success the order is release, apply, store, restore, reposition.
    EXPECT_EQ(DrainAll(), (Calls { "ScreenModeApplied()" }));
    EXPECT_EQ(core.calls,
        (std::vector<std::string> {
            "release", "apply 1024x768@60/22 10", "store", "restore", "reposition" }));

    core.calls.clear();
    core.accept = false;
    DisplayModeBlock mode { 800, 600, 0, 23 };
    PostChangeDisplayMode(&mode, 0, 1);
    EXPECT_EQ(DrainAll(), (Calls { "ScreenModeFailed()" }));
    // When the mode is refused, store and reposition are skipped, but restore still runs before
    // ScreenModeFailed.
    EXPECT_EQ(core.calls, (std::vector<std::string> { "release", "apply 800x600@0/23 01", "restore" }));

    core.calls.clear();
    // While the modal render thread runs, the device is left alone and the change fails at once.
    g_modalRenderThreadRunning = true;
    PostChangeDisplayMode(&mode, 0, 1);
    EXPECT_EQ(DrainAll(), (Calls { "ScreenModeFailed()" }));
    EXPECT_TRUE(core.calls.empty());
    g_modalRenderThreadRunning = false;
}

// Made on the rendering thread by the UI queue's handler.
std::thread::id g_creatorThread;
// Records which thread calls it and adds the task to the render list, so the test can check both.
void CreateNoticeTask()
{
    g_creatorThread = std::this_thread::get_id();
    auto* task = new CTask();
    task->id = 10032;
    task->order = 10032;
    g_pRenderTaskList->AddTask(task);
}

TEST_F(PostTest, RenderTasksFromTheGameThreadAreMadeOnTheRenderingThread)
{
    CTaskList render;
    render.Init();
    g_pRenderTaskList = &render;
    // Called from another thread, PostCreateRenderTask only queues the function; nothing runs
    // there.
    std::thread gameThread([] { EXPECT_TRUE(PostCreateRenderTask(CreateNoticeTask)); });
    gameThread.join();
    // The list is empty when the sentinel head links straight to the tail.
    EXPECT_EQ(render.Head()->next, render.Tail()) << "nothing touched the list from the game thread";
    // Draining the interface queue on the test thread runs the creator here, which adds task 10032
    // on this thread.
    ui.Drain();
    EXPECT_EQ(render.Head()->next->id, 10032);
    EXPECT_EQ(g_creatorThread, std::this_thread::get_id());
    g_pRenderTaskList = nullptr;
}

} // namespace
