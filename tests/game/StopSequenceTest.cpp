// The stop of an open area, frame by frame: the kill groups in their order, the editor's listener,
// the visitor save and the stop notice.
#include "GameFixture.h"

#include <map>
#include <string>
#include <vector>

#include "app/CallQueue.h"
#include "app/FakeServices.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/GameServices.h"
#include "game/flow/TaskIds.h"
#include "platform/Time.h"
#include "area/SaveFiles.h"
#include "support/TempDir.h"

namespace game_test {
namespace {

std::map<uint16_t, uint32_t>* g_deletedAt = nullptr;
uint32_t g_frame = 0;

// A task that notes the frame in which it went.
class Witness : public CTask {
public:
    void OnDelete() override { (*g_deletedAt)[id] = g_frame; }
};

class StopSequenceTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_deletedAt = &deletedAt;
        g_pUiServices = &fakes.ui;
        g_pEditorServices = &fakes.editor;
        g_pFlowLoader = &loader; // the main task makes the flow task, which must not load anything
        services = std::make_unique<CGameServices>();
        main = new CTaskAreaMain();
        main->id = main->order = kTaskIdAreaMain;
        main->stateFunction = TaskNoop;
        tasks->AddTask(main);
        for (uint16_t id : { kTaskIdPlayer, kTaskIdBoss, kTaskIdEntry, kTaskIdSkill, kTaskIdBossEffect,
                             kTaskIdLobbyKeepAlive, kTaskIdGameCtrl, kTaskIdMother, kTaskIdLobbyLogin,
                             kTaskIdServerSocket }) {
            auto* task = new Witness();
            task->id = task->order = id;
            task->stateFunction = TaskNoop;
            tasks->AddTask(task);
        }
    }
    void TearDown() override
    {
        tasks->DeleteAll();
        services.reset();
        g_pUiServices = nullptr;
        g_pEditorServices = nullptr;
        g_pFlowLoader = nullptr;
        g_deletedAt = nullptr;
        GameTest::TearDown();
    }
    void Frame()
    {
        ++g_frame;
        tasks->RunFrame();
        frameQueue.Drain();
        uiQueue.Drain();
    }
    // Frames after the stop in which each task went.
    std::map<uint16_t, uint32_t> RunStop()
    {
        g_frame = 0;
        services->BeginAreaStop();
        for (int i = 0; i < 8; ++i) {
            if (!g_pTaskAreaMain && deletedAt.count(kTaskIdAreaMain) == 0)
                deletedAt[kTaskIdAreaMain] = g_frame;
            Frame();
        }
        return deletedAt;
    }

    std::map<uint16_t, uint32_t> deletedAt;
    CFrameCallQueue frameQueue;
    CUiCallQueue uiQueue;
    InstalledFakes fakes;
    FakeLoader loader;
    std::unique_ptr<CGameServices> services;
    CTaskAreaMain* main = nullptr;
};

TEST_F(StopSequenceTest, KillsTheAreaTasksGroupByGroupOneFrameApart)
{
    std::map<uint16_t, uint32_t> at = RunStop();
    // Frame 1 saves; frame 2 the play tasks; 3 the flow; 4 the login; 5 the listener; 6 the main task.
    for (uint16_t id : { kTaskIdPlayer, kTaskIdBoss, kTaskIdEntry, kTaskIdSkill, kTaskIdBossEffect, kTaskIdLobbyKeepAlive })
        EXPECT_EQ(at[id], 2u) << id;
    EXPECT_EQ(at[kTaskIdGameCtrl], 3u);
    EXPECT_EQ(at[kTaskIdMother], 3u);
    EXPECT_EQ(at[kTaskIdLobbyLogin], 4u);
    EXPECT_EQ(at[kTaskIdServerSocket], 5u);
    EXPECT_EQ(at[kTaskIdAreaMain], 6u);
    EXPECT_EQ(GetAreaStore()->mode.load(), 2);
}

TEST_F(StopSequenceTest, TheListenerStaysWhileTheEditorIsOpen)
{
    fakes.editor.open = true;
    std::map<uint16_t, uint32_t> at = RunStop();
    EXPECT_EQ(at.count(kTaskIdServerSocket), 0u);
    EXPECT_NE(tasks->FindTask(kTaskIdServerSocket), nullptr);
    EXPECT_EQ(at[kTaskIdAreaMain], 6u);
}

TEST_F(StopSequenceTest, VisitorsAreSavedFirstAndAFailedSaveIsOnlyLogged)
{
    // Slot 0 with a visitor to save, in a folder where the save folder cannot be made.
    TempDir dir;
    SetSaveDirectory(dir.Write("save", "a file where the save folder should be"));
    GetAreaStore()->LoadSlot(0);
    GetAreaStore()->kifDirty = 1;
    std::map<uint16_t, uint32_t> at = RunStop();
    SetSaveDirectory("");
    EXPECT_EQ(at[kTaskIdAreaMain], 6u) << "the stop goes on";
    std::vector<std::string> calls = fakes.journal.Take();
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.find("(message 62)") != std::string::npos; }),
              calls.end());
}

TEST_F(StopSequenceTest, TheStopNoticeEndsAfterMoreThanFiveSeconds)
{
    CTaskList render;
    render.Init();
    g_pRenderTaskList = &render;
    plat::TestClock clock;
    plat::ScopedClock useClock(&clock);
    RunStop();
    ASSERT_NE(g_pTaskStopNotice, nullptr) << "made through the render-task post";
    clock.Advance(5000);
    render.Run();
    EXPECT_NE(g_pTaskStopNotice, nullptr) << "exactly 5000 ms is not over";
    clock.Advance(1);
    render.Run();
    EXPECT_EQ(g_pTaskStopNotice, nullptr);
    render.DeleteAll();
    g_pRenderTaskList = nullptr;
}

} // namespace
} // namespace game_test
