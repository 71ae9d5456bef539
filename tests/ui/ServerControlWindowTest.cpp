// The server control window on a bare null device with recording game and network services: the
// menu state rules, the start of an area and its failure, the stop and exit questions with and
// without clients, the close that waits for the stop, the broadcast title and the viewer-return
// title around a game-status notice.
#include "UiTestEnv.h"

#include "../app/FakeServices.h"
#include "app/CallQueue.h"
#include "area/AreaStore.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "game/flow/TaskIds.h"
#include "net/lobby/LobbyTasks.h"
#include "ui/ProgramUiServices.h"
#include "ui/boxes/MessageBox.h"
#include "ui/common/PanelPosts.h"
#include "ui/common/StatusNotice.h"
#include "ui/common/WaitBox.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every entry n reads "tn", so a shown text names its number.
void LoadNumberedTexts(CTextTable& table)
{
    std::vector<uint8_t> body;
    auto i32 = [&body](int32_t v) {
        for (int k = 0; k < 4; ++k)
            body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    constexpr int32_t kCount = 620;
    i32(kCount);
    for (int32_t n = 0; n < kCount; ++n) {
        const std::string text = "t" + std::to_string(n);
        i32(static_cast<int32_t>(text.size()));
        body.insert(body.end(), text.begin(), text.end());
    }
    ASSERT_EQ(table.LoadBody(body.data(), body.size()), 1);
}

// A task in the render list with the stop notice's id.
class StopNoticeStandIn : public CTask { };

class ServerControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadNumberedTexts(texts);
        GetSystemSettings().SetServerName("Host");
        GetAreaStore()->clientSlots.ClearAll();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        g_pUiServices = &ui;
        window = CreateServerControlWindow();
        ASSERT_EQ(g_pServerControlWindow, window);
        fakes.journal.Take();
    }
    void TearDown() override
    {
        env.tasks.DeleteAll();
        CServerControlWindow::areaRunning.store(0);
        g_pUiServices = nullptr;
        SetServerControlHooks({});
        ClearMainMenuHooks();
        GetAreaStore()->clientSlots.ClearAll();
        GetSystemSettings().SetServerName("");
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            env.tasks.Run();
    }
    // The game thread's and the interface thread's queues run once, in that order.
    std::vector<std::string> DrainGame()
    {
        gameQueue.Drain();
        return fakes.journal.Take();
    }
    void SetClients(int n)
    {
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
            table.Player(i).inUse = i < n ? 1 : 0;
            table.Player(i).valid = i < n ? 1 : 0;
        }
    }
    CTask* StartStopNotice()
    {
        auto* task = new StopNoticeStandIn();
        task->id = kTaskIdStopNotice;
        task->state = TASK_RUN;
        env.tasks.AddTask(task);
        return task;
    }
    std::string WaitCaption() const { return g_pServerWaitBox != nullptr ? g_pServerWaitBox->captionText : "-"; }
    std::string QuestionText() const
    {
        auto* box = dynamic_cast<CMessageBox*>(window->messageBoxChild);
        return box != nullptr ? box->Text() : "-";
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    InstalledFakes fakes;
    CTextTable texts;
    UiTestEnv env;
    CGameCallQueue gameQueue;
    CUiCallQueue uiQueue;
    CProgramUiServices ui;
    CWindowManager* manager = nullptr;
    CServerControlWindow* window = nullptr;
};

TEST_F(ServerControl, MenuItemsFollowNameAreaStopNoticeAndBlockingWindows)
{
    struct Row {
        bool name, running, stopNotice, blocker;
        int hidden75, hidden76, hidden77, enabled76, enabled77;
    };
    const Row rows[] = {
        // Without a server name only the Browser item and exit show; nothing else changes.
        { false, false, false, false, 0, 1, 1, 1, 0 },
        { true, false, false, false, 1, 0, 0, 1, 0 },
        { true, true, false, false, 1, 0, 0, 0, 1 },
        { true, false, true, false, 1, 0, 0, 0, 0 },
        { true, true, true, false, 1, 0, 0, 0, 0 },
        { true, false, false, true, 1, 0, 0, 0, 0 },
        { true, true, false, true, 1, 0, 0, 0, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << row.running << row.stopNotice << row.blocker);
        window->openAreaItem->enabled = 1;
        window->stopItem->enabled = 0;
        GetSystemSettings().SetServerName(row.name ? "Host" : "");
        CServerControlWindow::areaRunning.store(row.running ? 1 : 0);
        CTask* notice = row.stopNotice ? StartStopNotice() : nullptr;
        CEditorWaitBox* editorBox = row.blocker ? CreateEditorWaitBox(window) : nullptr;
        window->UpdateMenuStates();
        EXPECT_EQ(window->browserItem->hidden, row.hidden75);
        EXPECT_EQ(window->openAreaItem->hidden, row.hidden76);
        EXPECT_EQ(window->stopItem->hidden, row.hidden77);
        EXPECT_EQ(window->exitItem->hidden, 0);
        EXPECT_EQ(window->openAreaItem->enabled, row.enabled76);
        EXPECT_EQ(window->stopItem->enabled, row.enabled77);
        if (notice != nullptr)
            notice->state = TASK_KILL;
        if (editorBox != nullptr) {
            window->dialogChild = nullptr;
            delete editorBox;
        }
    }
    // The slot list command is forced off while an area runs.
    CServerControlWindow::areaRunning.store(1);
    window->EnableSlotListCommand(1);
    EXPECT_EQ(window->openAreaItem->enabled, 0);
    CServerControlWindow::areaRunning.store(0);
    window->EnableSlotListCommand(1);
    EXPECT_EQ(window->openAreaItem->enabled, 1);
}

TEST_F(ServerControl, StartPostsPasswordThenStartAndAFailureEndsTheSession)
{
    EXPECT_EQ(window->StartArea(7, nullptr), 1);
    EXPECT_EQ(WaitCaption(), "t82");
    EXPECT_EQ(window->areaSlot, 7);
    EXPECT_EQ(window->stopItem->enabled, 1);
    EXPECT_EQ(window->openAreaItem->enabled, 0);
    fakes.game.validateResult = 66;
    EXPECT_EQ(DrainGame(), (std::vector<std::string> { "SetAreaPassword('')", "LoadAndValidateArea(7)" }));

    // The failure comes back: the wait box closes with text 66, the session ends with a stop.
    uiQueue.Drain();
    EXPECT_EQ(window->areaSlot, -1);
    std::vector<std::string> calls = DrainGame();
    EXPECT_TRUE(Has(calls, "BeginAreaStop()")) << testing::PrintToString(calls);
    uiQueue.Drain();
    EXPECT_EQ(CServerControlWindow::areaRunning.load(), 0);
    // Once the box has faded, its text is left as a message box over the window.
    Frames(30);
    EXPECT_EQ(g_pServerWaitBox, nullptr);
    EXPECT_EQ(QuestionText(), "t66");
    EXPECT_NE(g_pServerControlWindow, nullptr);
}

TEST_F(ServerControl, StopAndExitAnswersAskAgainWithClientsAndWarnThemBeforeTheStop)
{
    struct Row {
        int32_t question;
        int clients;
        bool waitRuns;
        const char* secondText; // "-" when no second question
        bool stopsAtOnce, warns;
        int closeAfterStop;
    };
    const Row rows[] = {
        { CServerControlWindow::QUESTION_STOP, 0, false, "-", true, false, 0 },
        { CServerControlWindow::QUESTION_EXIT, 0, false, "-", true, false, 1 },
        { CServerControlWindow::QUESTION_STOP, 2, false, "t87", false, true, 0 },
        { CServerControlWindow::QUESTION_EXIT, 2, false, "t87", false, true, 1 },
        // A stop with clients while the wait already runs changes nothing; an exit goes on.
        { CServerControlWindow::QUESTION_STOP, 2, true, "t87", false, false, 0 },
        { CServerControlWindow::QUESTION_EXIT, 2, true, "t87", false, true, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.question << " clients " << row.clients << " wait " << row.waitRuns);
        SetClients(row.clients);
        if (row.waitRuns)
            CreateClientWaitTask();
        window->closeAfterStop = 5;
        window->OnMessageBoxResult(3, row.question);
        EXPECT_TRUE(DrainGame().empty()) << "the second button does nothing";
        window->OnMessageBoxResult(2, row.question);
        EXPECT_EQ(QuestionText(), row.secondText);
        if (row.clients != 0)
            window->OnMessageBoxResult(2, row.question + 2);
        std::vector<std::string> calls = DrainGame();
        EXPECT_EQ(Has(calls, "BeginAreaStop()"), row.stopsAtOnce) << testing::PrintToString(calls);
        EXPECT_EQ(Has(calls, "SendChat(255,'t89')"), row.warns) << testing::PrintToString(calls);
        if (row.stopsAtOnce || row.warns) {
            EXPECT_EQ(WaitCaption(), "t88");
            EXPECT_EQ(window->closeAfterStop, row.closeAfterStop);
        }
        if (row.warns) {
            EXPECT_EQ(GetAreaStore()->clientSlots.Player(0).flagWord, 1u) << "marked as being disconnected";
            EXPECT_NE(g_pClientWaitTask, nullptr);
            // The wait's end stops the area.
            window->EndSessionAfterClientWait();
            EXPECT_TRUE(Has(DrainGame(), "BeginAreaStop()"));
        }
        if (g_pClientWaitTask != nullptr)
            g_pClientWaitTask->state = TASK_KILL;
        Frames(1);
        GetAreaStore()->clientSlots.ClearAll();
        window->closeAfterStop = 0;
        if (window->messageBoxChild != nullptr)
            window->messageBoxChild->Close();
        if (g_pServerWaitBox != nullptr)
            g_pServerWaitBox->Close();
        Frames(30);
    }
}

TEST_F(ServerControl, ExitWithoutAnAreaClosesOnlyWhenTheStopIsReported)
{
    // The exit question speaks of stopping the area only while one runs.
    CServerControlWindow::areaRunning.store(1);
    window->OnCloseBox();
    EXPECT_EQ(QuestionText(), "t86");
    ASSERT_NE(window->messageBoxChild, nullptr);
    window->messageBoxChild->Close();
    Frames(30);
    CServerControlWindow::areaRunning.store(0);
    window->OnCloseBox();
    EXPECT_EQ(QuestionText(), "t617");
    window->OnMessageBoxResult(2, CServerControlWindow::QUESTION_EXIT);
    EXPECT_TRUE(Has(DrainGame(), "BeginAreaStop()"));
    Frames(30);
    ASSERT_EQ(g_pServerControlWindow, window);
    EXPECT_EQ(window->closing, 0);
    // The stop handler's post reaches the window through the interface queue.
    uiQueue.Drain();
    EXPECT_EQ(window->closing, 1);
    Frames(30);
    EXPECT_EQ(g_pServerControlWindow, nullptr);
    EXPECT_FALSE(ui.ControlWindowExists());
}

TEST_F(ServerControl, BroadcastTitleFollowsTheClientsAndClosesAnOrphanDialog)
{
    Frames(25);
    EXPECT_EQ(window->broadcastTitle->enabled, 0);
    // In use but frozen (running word 0): left as it is.
    SetClients(1);
    GetAreaStore()->clientSlots.Player(0).valid = 0;
    Frames(1);
    EXPECT_EQ(window->broadcastTitle->enabled, 0);
    GetAreaStore()->clientSlots.Player(0).valid = 1;
    Frames(1);
    EXPECT_EQ(window->broadcastTitle->enabled, 1);
    window->OnControl(window->broadcastTitle);
    CWindowBase* dialog = g_pBroadcastDialog;
    ASSERT_NE(dialog, nullptr);
    window->OnControl(window->broadcastTitle);
    EXPECT_EQ(g_pBroadcastDialog, dialog) << "one dialog at a time";
    Frames(25);
    EXPECT_EQ(window->broadcastTitle->enabled, 0) << "disabled while the dialog is open";
    // The last client leaves: the open dialog closes.
    SetClients(0);
    Frames(1);
    EXPECT_NE(dialog->currentPhase, dialog->runningPhase);
    Frames(30);
    EXPECT_EQ(g_pBroadcastDialog, nullptr);
}

TEST_F(ServerControl, ViewerReturnTitleIsSavedAndRestoredAroundAGameStatusNotice)
{
    GetAreaStore()->mode.store(0);
    fakes.game.areaMainTask = true;
    fakes.game.viewer = true;
    fakes.game.viewerSlotState = 1;
    SetClients(1);
    window->SetSecondTitleFlag(1);
    ShowGameStatusPost("busy");
    EXPECT_EQ(window->GetSecondTitleFlag(), 0);
    EXPECT_EQ(window->rememberedReturnFlag, 1);
    EXPECT_EQ(window->openAreaItem->enabled, 0) << "no slot list while a game-status notice shows";
    ShowGameStatusPost("still busy");
    EXPECT_EQ(window->rememberedReturnFlag, 1) << "saved only once";
    CloseGameStatusPost();
    EXPECT_EQ(window->GetSecondTitleFlag(), 1);
    EXPECT_EQ(window->rememberedReturnFlag, -1);
    // Without a player left the viewer cannot be called back: the title stays off.
    ShowGameStatusPost("busy");
    SetClients(0);
    CloseGameStatusPost();
    EXPECT_EQ(window->GetSecondTitleFlag(), 0);
    GetAreaStore()->mode.store(2);
}

TEST_F(ServerControl, MainMenuIconMakesOneWindowAndTheRunningMarkIsAtomic)
{
    EXPECT_EQ(MainMenuIconWindow(MENU_ICON_CONTROL), window);
    EXPECT_TRUE(ui.ControlWindowExists());
    CServerControlWindow::areaRunning.store(1);
    ui.ClearControlRunningMark();
    EXPECT_EQ(CServerControlWindow::areaRunning.load(), 0);
    // The log window is a panel from the start, inside the client area.
    ASSERT_FALSE(window->children.empty());
    for (CWindowBase* panel : window->children) {
        EXPECT_GE(panel->x, window->clientX);
        EXPECT_GE(panel->y, window->clientY);
    }
}

} // namespace

namespace {

TEST_F(ServerControl, AClickOnTheBackPanelRaisesItAndDragsStayInTheClientArea)
{
    // The window fades in, then its panels.
    Frames(45);
    ASSERT_GE(window->children.size(), 2u);
    CWindowBase* back = window->children.front();
    ASSERT_NE(window->activeChild, back);
    env.Mouse(back->frameRect.left + 40, back->frameRect.top + 8, true);
    manager->Step();
    EXPECT_EQ(window->children.back(), back);
    EXPECT_EQ(window->activeChild, back);
    // Dragged by its title far to the left and up: it stops at the client area's edge.
    for (int step = 1; step <= 10; ++step) {
        env.Mouse(back->frameRect.left + 40 - 60 * step, back->frameRect.top + 8 - 60 * step, true);
        manager->Step();
    }
    env.Mouse(0, 0, false);
    manager->Step();
    EXPECT_GE(back->frameRect.left, window->clientRect.left);
    EXPECT_GE(back->frameRect.top, window->clientRect.top);
}

} // namespace
