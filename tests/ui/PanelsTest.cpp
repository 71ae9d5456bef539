// The notices, Info windows and wait boxes in a test control window made of the panel container,
// driven through the interface-queue posts on a bare device with the built text table and a
// stepped clock.
#include "../app/FakeServices.h"
#include "PanelTestWindow.h"
#include "UiTestEnv.h"

#include "app/CallQueue.h"
#include "app/UiCalls.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "platform/Time.h"
#include "ui/ProgramUiServices.h"
#include "ui/boxes/MessageBox.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/StatusNotice.h"
#include "ui/common/WaitBox.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/UiRandom.h"
#include "ui/window/WindowManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include "support/BuildPaths.h"

namespace {

// A seed of the interface generator whose first draw is 0: a wait of exactly 300 s.
constexpr uint32_t kSeedFirstDrawZero = 2708534849u;

// A fake game whose IsAreaAnnounced answer the test sets through announced; the viewer-info tests
// change it between steps.
class GameWithLobby : public FakeGame {
public:
    using FakeGame::FakeGame;
    bool IsAreaAnnounced() override { return announced; }
    bool announced = false;
};

// Each test starts with a loaded text table, empty queues, the fake game and net services
// installed, and a new window manager holding one PanelTestWindow, which registers itself as the
// control window when constructed, so the posts have a window to act on.
class Panels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Load must return 1, or the test stops here; Text and GetText read the expected strings
        // from this table.
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        uiQueue.Clear();
        gameQueue.Clear();
        // The fakes are fixture members, so TearDown sets these globals back to nullptr before the
        // members are destroyed.
        g_pGameServices = &game;
        g_pNetServices = &net;
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        window = new PanelTestWindow();
        manager->OpenWindow(window, 1);
        // Mode 0 lets the control window show new notices;
        // GameStatusPostsShowReuseAndHideTheNotice switches to 2 to show that it then shows none,
        // and TearDown leaves 2 behind.
        GetAreaStore()->mode.store(0);
    }
    void TearDown() override
    {
        env.tasks.DeleteAll();
        GetAreaStore()->mode.store(2);
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
    }
    // Frames of the manager, each one tick of the frame clock and 17 ms of the clock.
    void Frames(int n)
    {
        // The clocks move before the queue is drained, and the queue is drained before the manager
        // steps, so a post made before Frames(1) is acted on and drawn within that same frame.
        for (int i = 0; i < n; ++i) {
            clock.Advance(17);
            env.vsync.lastTime += 17;
            uiQueue.Drain();
            manager->Step();
        }
    }
    std::string Text(int32_t n) const { return GetText(n); }
    template <typename T>
    T* FindWindow() const
    {
        // Returns the first window in the manager's list whose dynamic type is T, or nullptr when
        // none is, which is how tests check that a window has gone.
        for (CWindowBase* w : manager->windows)
            if (auto* found = dynamic_cast<T*>(w))
                return found;
        return nullptr;
    }

    UiTestEnv env;
    // The members are built in declaration order, so the clock exists before clockGuard installs
    // it, and journal exists before game and net are given its address.
    plat::TestClock clock { 0x10000000u };
    plat::ScopedClock clockGuard { &clock };
    CTextTable texts;
    CallJournal journal;
    GameWithLobby game { &journal };
    FakeNet net { &journal };
    CProgramUiServices ui;
    CUiCallQueue uiQueue;
    CGameCallQueue gameQueue;
    CWindowManager* manager = nullptr;
    PanelTestWindow* window = nullptr;
};

// A panel that only holds a place in the container.
class PlainPanel : public CPanelWindow {
public:
    // Runs an empty phase and takes a 200 x 200 size without moving it; it only takes part in the
    // container's ordering.
    void Open() override
    {
        runningPhase = EmptyHook;
        CWindowBase::Open();
        state = WINDOW_SHOWN;
        SetSize(200, 200);
    }
};

TEST_F(Panels, NoticeMessagesAreCentredAndCut)
{
    CGameStatusNotice* notice = CreateGameStatusNotice(window);
    window->AddChild(notice);
    // Before any caption is set, a fresh notice holds "TEST".
    EXPECT_STREQ(notice->Message(), "TEST");
    // 20 bytes at scale 0.99 measure 158.4: 158 - 79.2 truncates to 78.
    const struct {
        std::string text;
        int32_t x;
        size_t kept;
    } cases[] = {
        { std::string(20, 'a'), 78, 20 },
        { std::string(300, 'b'), 158 - 1009, 255 },
        // A double-byte character across byte 255 is left out whole.
        { std::string(254, 'c') + "\x82\xA0", 158 - 1005, 254 },
    };
    for (const auto& c : cases) {
        notice->SetCaption(c.text.c_str());
        EXPECT_EQ(notice->messageX, c.x) << c.text.size();
        EXPECT_EQ(std::strlen(notice->Message()), c.kept);
    }
    EXPECT_EQ(notice->messageY, 20); // 57 / 2 - 15.84 / 2
    // While one game status notice exists, a second create returns nullptr.
    EXPECT_EQ(CreateGameStatusNotice(window), nullptr);
}

TEST_F(Panels, GameStatusPostsShowReuseAndHideTheNotice)
{
    ASSERT_TRUE(PostShowGameStatus("opening"));
    Frames(1);
    ASSERT_NE(g_pGameStatusNotice, nullptr);
    CGameStatusNotice* notice = g_pGameStatusNotice;
    EXPECT_STREQ(notice->Message(), "opening");
    // Centred on the client area: (624 - 320) / 2 and (541 - 80) / 2.
    EXPECT_EQ(notice->x, window->clientX + 152);
    EXPECT_EQ(notice->y, window->clientY + 230);
    // Closing through the post hides the notice but keeps the object, so the next show post finds
    // the same pointer and only shows it again with the new caption.
    PostCloseGameStatus();
    Frames(1);
    EXPECT_EQ(notice->state, WINDOW_HIDDEN);
    PostShowGameStatus("closing");
    Frames(1);
    EXPECT_EQ(g_pGameStatusNotice, notice);
    EXPECT_EQ(notice->state, WINDOW_SHOWN);
    EXPECT_STREQ(notice->Message(), "closing");
    // While an area runs (mode 2) the control window shows no new notice.
    notice->Close();
    // The closed notice needs these frames to fade out before the global is cleared.
    Frames(25);
    EXPECT_EQ(g_pGameStatusNotice, nullptr);
    GetAreaStore()->mode.store(2);
    PostShowGameStatus("x");
    Frames(1);
    EXPECT_EQ(g_pGameStatusNotice, nullptr);
}

TEST_F(Panels, NoticesStayAboveTheActivePanelAndPulseTogether)
{
    // Both notices come from posts drained in the one Frames call below, so the panel is added
    // after they already exist and sits last in children.
    PostShowGameStatus("game");
    PostShowPublishStatus("lobby");
    Frames(1);
    auto* panel = new PlainPanel();
    panel->owner = window;
    window->AddChild(panel);
    ASSERT_EQ(window->children.back(), panel);
    Frames(1);
    // Both notices moved after the active panel before the frame was drawn.
    ASSERT_EQ(window->children.size(), 3u);
    EXPECT_EQ(window->children[0], panel);
    EXPECT_EQ(window->activeChild, panel);
    // Two notices drawing in a frame move the shared angle once: one step of 0.05 a frame.
    const float before = StatusNoticePulseAngle();
    Frames(10);
    EXPECT_NEAR(StatusNoticePulseAngle() - before, 0.5f, 1e-4f);
}

TEST_F(Panels, APublicationNoticeClosedWithAResultLeavesAResultWindow)
{
    PostShowPublishStatus("connecting");
    // These frames take the notice past its fade-in before it is closed with a result.
    Frames(25);
    ASSERT_NE(g_pPublishStatusNotice, nullptr);
    EXPECT_EQ(g_pPublishStatusNotice->width, 480);
    // The poster's buffer is gone at once; the notice keeps its own copy for its fade-out.
    auto* buffer = new char[11];
    std::memcpy(buffer, "0123456789", 11);
    PostClosePublishStatusWithResult(buffer);
    delete[] buffer;
    // The 22 frames cover the notice's fade-out, and the result window appears only after it,
    // holding the copied text and becoming the container's active child.
    Frames(22);
    EXPECT_EQ(g_pPublishStatusNotice, nullptr);
    ASSERT_NE(g_pResultInfoWindow, nullptr);
    EXPECT_EQ(g_pResultInfoWindow->text, "0123456789");
    EXPECT_EQ(g_pResultInfoWindow->textLabel->x, 145);
    EXPECT_EQ(window->activeChild, g_pResultInfoWindow);
    // OK closes it.
    g_pResultInfoWindow->OnControl(g_pResultInfoWindow->okButton);
    Frames(22);
    EXPECT_EQ(g_pResultInfoWindow, nullptr);
}

TEST_F(Panels, AContainerGoingAwayTakesALateResultWindowAlong)
{
    PostShowPublishStatus("connecting");
    Frames(1);
    ASSERT_NE(g_pPublishStatusNotice, nullptr);
    // The result is set directly on the notice, and the container is closed before the notice's
    // own fade-out can open the result window; after 25 frames no container, notice or result
    // window remains.
    g_pPublishStatusNotice->SetResult("ended");
    window->Close();
    Frames(25);
    EXPECT_EQ(FindWindow<PanelTestWindow>(), nullptr);
    EXPECT_EQ(g_pPublishStatusNotice, nullptr);
    EXPECT_EQ(g_pResultInfoWindow, nullptr);
}

// Fills the expected countdown line from a text-table format the same way the window does;
// anything past 127 characters is cut by snprintf.
std::string Formatted(const char* format, int a, int b)
{
    char line[128];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

TEST_F(Panels, TheCountdownRetriesOnceAtZero)
{
    // Started well before the clock's wrap and right before it, with the 300 s wait.
    for (uint32_t start : { 0x10000000u, 0xFFFFF000u }) {
        SCOPED_TRACE(start);
        clock.Set(start);
        ui::SeedRand(kSeedFirstDrawZero);
        PostShowLobbyFailureInfo();
        // A second post while the countdown is open adds no second window, as the child count of 1
        // shows.
        PostShowLobbyFailureInfo();
        // Only the queue is drained, with no frame stepped, so the window is checked before its
        // first frame.
        uiQueue.Drain();
        CCountdownInfoWindow* countdown = g_pCountdownInfoWindow;
        ASSERT_NE(countdown, nullptr);
        EXPECT_EQ(window->children.size(), 1u);
        EXPECT_EQ(countdown->wait, 300000);
        // The two numbers are the minutes and seconds left: 300000 ms shows as 5 and 0.
        EXPECT_EQ(countdown->secondLine, Formatted(GetText(582), 5, 0));
        EXPECT_EQ(countdown->secondLabel->text, countdown->secondLine);
        // The countdown runs once its fade-in is over.
        Frames(21);
        // Setting the clock 17 ms short lets the next frame's Advance(17) land at 299999 ms
        // elapsed, one millisecond before zero, where 0 and 0 show and nothing is posted.
        clock.Set(start + 299999 - 17);
        Frames(1);
        EXPECT_EQ(countdown->secondLine, Formatted(GetText(582), 0, 0));
        EXPECT_EQ(gameQueue.Count(), 0u);
        // This frame takes elapsed time to 300016 ms, past zero, and exactly one call reaches the
        // game queue.
        Frames(1);
        EXPECT_EQ(gameQueue.Count(), 1u);
        Frames(30);
        EXPECT_EQ(g_pCountdownInfoWindow, nullptr);
        // Only draining the game queue runs the posted call on the fake game, which records it in
        // the journal.
        gameQueue.Drain();
        EXPECT_EQ(journal.Take(), (std::vector<std::string> { "RetryLobbyLogin()" }));
    }
}

TEST_F(Panels, TheCountdownsButtonsFinishItOnce)
{
    for (bool retry : { true, false }) {
        SCOPED_TRACE(retry);
        ui::SeedRand(kSeedFirstDrawZero);
        PostShowLobbyFailureInfo();
        uiQueue.Drain();
        CCountdownInfoWindow* countdown = g_pCountdownInfoWindow;
        ASSERT_NE(countdown, nullptr);
        Frames(21);
        // At 0:01 before zero.
        clock.Set(countdown->startTime + 299000 - 17);
        Frames(1);
        EXPECT_EQ(countdown->secondLine, Formatted(GetText(582), 0, 1));
        countdown->OnControl(retry ? countdown->retryButton : countdown->giveUpButton);
        // The second press comes after the countdown is already finished, and the journal below
        // shows it posts nothing.
        countdown->OnControl(countdown->retryButton);
        // The zero crossing in the following frames posts nothing more.
        Frames(30);
        EXPECT_EQ(g_pCountdownInfoWindow, nullptr);
        gameQueue.Drain();
        EXPECT_EQ(journal.Take(), (std::vector<std::string> { retry ? "RetryLobbyLogin()" : "CancelLobbyLogin()" }));
    }
}

TEST_F(Panels, TheViewerInfoWindowIsPostedAndAcknowledged)
{
    PostShowViewerInfo();
    // Two posts, but the first window found is the global one and one OK press posts a single
    // call.
    PostShowViewerInfo();
    Frames(1);
    CInfoWindow* info = FindWindow<CInfoWindow>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, g_pInfoWindow);
    EXPECT_EQ(info->text, "Connected with the Browser");
    EXPECT_EQ(info->x, 215);
    EXPECT_EQ(info->y, 248);
    EXPECT_TRUE(ui.IsViewerInfoPending());
    game.announced = true;
    // With the area announced, OK clears the pending state and posts one call to the game queue.
    info->OnControl(info->okButton);
    EXPECT_FALSE(ui.IsViewerInfoPending());
    EXPECT_EQ(gameQueue.Count(), 1u);
    Frames(25);
    EXPECT_EQ(g_pInfoWindow, nullptr);
    // The viewer return closes a window still open.
    PostShowViewerInfo();
    Frames(1);
    ASSERT_NE(g_pInfoWindow, nullptr);
    // The close post reaches the window while it is still open, and it fades out within 25 frames.
    PostCloseViewerInfo();
    Frames(25);
    EXPECT_EQ(g_pInfoWindow, nullptr);
}

TEST_F(Panels, TheViewerInfoWindowsRefreshCode)
{
    PanelTestWindow editor;
    const struct {
        bool control, announced, editor;
        int32_t code;
    } cases[] = {
        { true, true, true, 1 }, { true, false, true, 2 }, { false, true, true, 2 },
        { true, true, false, 1 }, { true, false, false, 0 }, { false, false, false, 0 },
    };
    for (const auto& c : cases) {
        UnregisterControlWindow(window);
        if (c.control)
            RegisterControlWindow(window);
        RegisterEditorWindow(c.editor ? &editor : nullptr);
        game.announced = c.announced;
        EXPECT_EQ(ViewerInfoRefreshCode(), c.code) << c.control << c.announced << c.editor;
    }
    // Puts the fixture's window back as the only registration so TearDown and later posts see the
    // usual setup.
    RegisterEditorWindow(nullptr);
    RegisterControlWindow(window);
}

TEST_F(Panels, AWaitBoxLeavesItsMessageBehind)
{
    // A new server wait box holds "TEST" until a caption is posted; opening it on the manager
    // places it at 190, 260 and makes it the container's dialog child.
    CServerWaitBox* fresh = CreateServerWaitBox(window);
    EXPECT_STREQ(fresh->captionText, "TEST");
    manager->OpenWindow(fresh, 1);
    EXPECT_EQ(fresh->x, 190);
    EXPECT_EQ(fresh->y, 260);
    EXPECT_EQ(window->dialogChild, fresh);
    PostShowWaitBox("starting");
    Frames(1);
    // The show post reuses the box already open instead of making a second one.
    EXPECT_EQ(g_pServerWaitBox, fresh);
    EXPECT_STREQ(fresh->captionText, "starting");
    auto* buffer = new char[32];
    std::snprintf(buffer, 32, "the area failed");
    PostCloseWaitBoxWithMessage(buffer);
    // As with the publication result, the box keeps its own copy, so the poster's buffer is freed
    // at once.
    delete[] buffer;
    Frames(22);
    EXPECT_EQ(g_pServerWaitBox, nullptr);
    auto* box = FindWindow<CMultiLineMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->owner, window);
    EXPECT_EQ(box->Text(), "the area failed");
    // The message box is owned by the control window and takes its caption from text 139.
    EXPECT_EQ(std::string(box->caption), Text(139));
}

TEST_F(Panels, NoMessageBoxWhileTheControlWindowCloses)
{
    PostShowWaitBox("stopping");
    Frames(1);
    ASSERT_NE(g_pServerWaitBox, nullptr);
    // closing is set directly, without Close, so the window stays open but answers IsClosing, and
    // the message post then makes no box.
    window->closing = 1;
    PostCloseWaitBoxWithMessage("late");
    Frames(22);
    EXPECT_EQ(g_pServerWaitBox, nullptr);
    EXPECT_EQ(FindWindow<CMessageBox>(), nullptr);
    // Without a control window the post makes no box.
    window->Close();
    Frames(25);
    PostShowWaitBox("again");
    Frames(1);
    EXPECT_EQ(g_pServerWaitBox, nullptr);
}

TEST_F(Panels, TwoWaitBoxesPulseInStep)
{
    manager->OpenWindow(CreateServerWaitBox(window), 1);
    manager->OpenWindow(CreateEditorWaitBox(window), 1);
    // These frames take both boxes past their fade-in before the shared angle is read.
    Frames(25);
    const float before = WaitBoxPulseAngle();
    Frames(10);
    // Two boxes drawing each frame still move the shared angle by one 0.05 step per frame.
    EXPECT_NEAR(WaitBoxPulseAngle() - before, 0.5f, 1e-4f);
}

} // namespace
