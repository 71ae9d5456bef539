// The area change's waits on the console's map with the program's two threads: a game thread runs
// the flow's changes (town, field, dungeon floors and back, over and over) while this thread, the
// interface's, drains the call queues and steps the real control panel with the real area view
// container and its views. Game frames are paced by interface frames, one for one, through relaxed
// counters that order nothing else, so the race detector sees the threads as they are; a wait that
// hits its bound then means the interface's answer was lost, not that a machine was slow.
#include "MapViewRig.h"
#include "PanelTestWindow.h"
#include "Watchdog.h"
#include "game/GameFixture.h"

#include "app/CallQueue.h"
#include "data/TextTable.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/MotherTask.h"
#include "platform/Log.h"
#include "ui/ProgramUiServices.h"
#include "ui/console/AreaMapPanel.h"
#include "ui/console/AreaViewContainer.h"
#include "ui/window/WindowManager.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "support/BuildPaths.h"

namespace {

struct Place {
    int32_t kind, town, field, dungeon, floor, room;
};

// Each step moves the map but the one that only changes the room (no wait, the map stays).
const Place kRoute[] = {
    { 1, -2, 3, -1, -1, -1 }, // field
    { 2, -2, -2, 4, 0, 0 },   // dungeon, first floor
    { 2, -2, -2, 4, 1, 0 },   // the next floor
    { 2, -2, -2, 4, 1, 2 },   // another room of that floor
    { 1, -2, 5, -1, -1, -1 }, // another field
    { 0, 1, -1, -1, -1, -1 }, // a town
};
constexpr int kRounds = 8;
// Far beyond the frames a change takes when every wait is answered in time.
constexpr int kFramesPerChangeLimit = 4 * CAreaMapWait::kBoundFrames;
const void* const kShownSubject = reinterpret_cast<const void*>(1);

// The control window draws only its panels: its own large background would spend the software
// rasteriser's time (slow under the race detector) on nothing the test looks at.
class ControlWithPanels : public PanelTestWindow {
public:
    void Draw() override { DrawChildren(); }
};

class AreaMapWaitThreads : public MapViewRig {
protected:
    void SetUp() override
    {
        MapViewRig::SetUp();
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        ui = std::make_unique<CProgramUiServices>();
        InstallFieldAndDungeonMapViews();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        control = new ControlWithPanels();
        manager->OpenWindow(control, 1);
        container = CreateAreaViewContainer(control, 0);
        control->AddChild(container);
        for (int32_t kind = 0; kind < AREA_MAP_KIND_COUNT; ++kind)
            ASSERT_NE(container->View(kind), nullptr) << "kind " << kind;

        gameTasks.Init();
        gameTasks.SetSleepFunction([](uint32_t) {});
        g_pClientManager = &clients;
        g_pAreaModeCtrl = &modes;
        g_pFlowLoader = &loader;
        previousCheck = CAreaModeCtrl::integrityCheck;
        CAreaModeCtrl::integrityCheck = [] { return true; };
        mother = std::make_unique<CTaskMother>();
        mother->phase = 1;
        mother->lobbyPending = 0;
        plat::SetLogSink([this](std::string_view line) {
            std::lock_guard<std::mutex> hold(logLock);
            logged.emplace_back(line);
        });
    }
    void TearDown() override
    {
        plat::SetLogSink({});
        mother.reset();
        gameTasks.DeleteAll();
        CAreaModeCtrl::integrityCheck = previousCheck;
        g_pFlowLoader = nullptr;
        g_pAreaModeCtrl = nullptr;
        g_pClientManager = nullptr;
        // The windows go before the textures and the display they draw with.
        env.tasks.DeleteAll();
        for (int32_t kind = 0; kind < AREA_MAP_KIND_COUNT; ++kind)
            SetAreaMapViewMaker(kind, nullptr);
        ui.reset();
        MapViewRig::TearDown();
    }

    // The interface thread's frame as the program runs it: the queues, then the windows.
    void InterfaceFrame()
    {
        CheckFinishedChange();
        frameQueue.Drain();
        uiQueue.Drain();
        env.vsync.lastTime += 17;
        manager->Step();
        uiFrames.fetch_add(1, std::memory_order_relaxed);
    }

    // The game thread's frame: the flow's look at its mode queue, then the rest of the frame's time,
    // in which the interface completes a frame.
    void GameFrame()
    {
        const int seen = uiFrames.load(std::memory_order_relaxed);
        mother->RunModes();
        while (uiFrames.load(std::memory_order_relaxed) <= seen)
            std::this_thread::yield();
    }

    bool ChangeGoesOn() const
    {
        return mother->step != 0 || modes.queue[0] != 0 || modes.mapCleared.IsWaiting();
    }

    // One change on the game thread, frame by frame until the flow is idle again; then the
    // interface thread looks at the container before the next change begins.
    void RunChange(const Place& p, int index)
    {
        modes.ChangeArea(p.kind, p.town, p.field, p.dungeon, p.floor, p.room);
        int frames = 0;
        do {
            GameFrame();
        } while (ChangeGoesOn() && ++frames < kFramesPerChangeLimit);
        if (ChangeGoesOn())
            gameFailures.push_back("change " + std::to_string(index) + " never finished");
        const int before = checksDone.load(std::memory_order_relaxed);
        checkKind.store(p.kind, std::memory_order_relaxed);
        while (checksDone.load(std::memory_order_relaxed) == before)
            std::this_thread::yield();
    }

    // The container after a finished change: following the shown subject with the view of the
    // place's kind, and only that view shown.
    void CheckFinishedChange()
    {
        const int kind = checkKind.exchange(-1, std::memory_order_relaxed);
        if (kind < 0)
            return;
        const std::string at = "check " + std::to_string(checksDone.load(std::memory_order_relaxed)) + ": ";
        if (CAreaViewContainer::subject.load() != kShownSubject)
            uiFailures.push_back(at + "the subject is not the shown one");
        if (CurrentAreaKind() != kind)
            uiFailures.push_back(at + "kind " + std::to_string(CurrentAreaKind()) + ", not " + std::to_string(kind));
        for (int32_t k = 0; k < AREA_MAP_KIND_COUNT; ++k)
            if (container->View(k)->IsShown() != (k == kind ? 1 : 0))
                uiFailures.push_back(at + "view " + std::to_string(k) + " shown wrongly");
        checksDone.fetch_add(1, std::memory_order_relaxed);
    }

    int BoundLines()
    {
        std::lock_guard<std::mutex> hold(logLock);
        int n = 0;
        for (const std::string& line : logged)
            n += line.find("The area map was not") != std::string::npos ? 1 : 0;
        return n;
    }

    CTextTable texts;
    CFrameCallQueue frameQueue;
    CUiCallQueue uiQueue;
    std::unique_ptr<CProgramUiServices> ui;
    CWindowManager* manager = nullptr;
    PanelTestWindow* control = nullptr;
    CAreaViewContainer* container = nullptr;

    CGameTaskList gameTasks;
    CClientManager clients;
    CAreaModeCtrl modes;
    game_test::FakeLoader loader;
    std::unique_ptr<CTaskMother> mother;
    std::function<bool()> previousCheck;

    std::atomic<int> uiFrames { 0 };
    std::atomic<int> checkKind { -1 };
    std::atomic<int> checksDone { 0 };
    std::vector<std::string> gameFailures; // the game thread's, read after it ends
    std::vector<std::string> uiFailures;
    std::mutex logLock;
    std::vector<std::string> logged;
};

TEST_F(AreaMapWaitThreads, EveryChangeIsAnsweredWithinTheBoundAndShowsItsPlace)
{
    Watchdog watchdog(std::chrono::seconds(240), "the game thread and the interface");
    std::atomic<bool> gameDone { false };
    int changes = 0;
    std::thread game([&] {
        RunChange({ 0, 0, -1, -1, -1, -1 }, changes++); // the home town first
        for (int round = 0; round < kRounds; ++round)
            for (const Place& p : kRoute)
                RunChange(p, changes++);
        gameDone.store(true, std::memory_order_relaxed);
    });
    while (!gameDone.load(std::memory_order_relaxed))
        InterfaceFrame();
    game.join();

    EXPECT_EQ(changes, 1 + kRounds * static_cast<int>(std::size(kRoute)));
    EXPECT_EQ(checksDone.load(), changes);
    EXPECT_EQ(BoundLines(), 0) << "a wait for the map ran out";
    EXPECT_TRUE(gameFailures.empty()) << gameFailures.front();
    EXPECT_TRUE(uiFailures.empty()) << uiFailures.front();
    EXPECT_EQ(loader.loads.size(), static_cast<size_t>(changes)) << "every change went through all its steps";
}

} // namespace
