// The area change's waits on the console's map, frame by frame: the change does not leave the old
// place before the map has let go of it, nor finish before the new map is shown; an interface that
// never answers costs a bounded number of frames, the stop flag and a missing window none.
#include "GameFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CallQueue.h"
#include "app/FakeServices.h"
#include "game/flow/MotherTask.h"
#include "platform/Log.h"

namespace game_test {
namespace {

constexpr int kNever = 1000;

class AreaMapWaitTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_pUiServices = &ui;
        g_pFlowLoader = &loader;
        CAreaModeCtrl::integrityCheck = [] { return true; };
        previousStop = CAreaMapWait::stopRequested;
        CAreaMapWait::stopRequested = [this] { return frame >= stopAt; };
        plat::SetLogSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override
    {
        mother.reset();
        plat::SetLogSink({});
        CAreaMapWait::stopRequested = previousStop;
        g_pUiServices = nullptr;
        g_pFlowLoader = nullptr;
        GameTest::TearDown();
    }

    // A fresh flow in its mode phase; the console's map follows `subject`.
    void Start(const void* subject)
    {
        mother.reset();
        mother = std::make_unique<CTaskMother>();
        mother->phase = 1;
        modes->ResetAll();
        modes->ResetLocation();
        frameQueue.Drain();
        uiQueue.Drain();
        ui.mapSubject.store(subject);
        journal.Take();
        logged.clear();
        frame = 0;
    }

    // One game frame, then the interface's frame, which answers from frame `uiFrom` on.
    void Frame()
    {
        ++frame;
        mother->RunModes();
        if (frame >= uiFrom) {
            uiQueue.Drain();
            frameQueue.Drain();
        }
    }

    // The frame in which the flow leaves `step` (0 when it never does within the bound and a bit).
    int FrameLeaving(int32_t step)
    {
        while (frame < CAreaMapWait::kBoundFrames + 5) {
            Frame();
            if (mother->step != step)
                return frame;
        }
        return 0;
    }

    int Count(const std::string& prefix)
    {
        int n = 0;
        for (const std::string& call : journal.Take())
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    CFrameCallQueue frameQueue;
    CUiCallQueue uiQueue;
    CallJournal journal;
    FakeUi ui { &journal };
    FakeLoader loader;
    std::unique_ptr<CTaskMother> mother;
    std::vector<std::string> logged;
    std::function<bool()> previousStop;
    int frame = 0;
    int uiFrom = 1;
    int stopAt = kNever;
};

struct Case {
    const char* name;
    int uiFrom; // the interface answers from this frame on
    int stopAt; // the stop flag is raised from this frame on
    bool controlWindow;
    int clearedLeave; // the frame in which the change leaves the old place
    int shownLeave; // the frame in which it leaves the step that shows the new map
};

const Case kCases[] = {
    { "the interface answers in its next frame", 1, kNever, true, 2, 2 },
    { "the interface is five frames late", 5, kNever, true, 6, 6 },
    { "the interface never answers", kNever, kNever, true, CAreaMapWait::kBoundFrames,
      CAreaMapWait::kBoundFrames + 1 },
    { "the stop flag rises while waiting", kNever, 4, true, 4, 4 },
    { "the game thread is stopping already", kNever, 0, true, 1, 1 },
    { "no control window holds a map", kNever, kNever, false, 1, 1 },
};

TEST_F(AreaMapWaitTest, TheChangeLeavesTheOldPlaceOnceTheMapIsCleared)
{
    const void* shown = reinterpret_cast<const void*>(1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        uiFrom = c.uiFrom;
        stopAt = c.stopAt;
        ui.controlWindow = c.controlWindow;
        Start(shown);
        modes->kind = 0;
        modes->town = 0;
        modes->ChangeArea(1, -2, 3, -1, -1, -1);
        int leave = FrameLeaving(0);
        EXPECT_EQ(leave, c.clearedLeave);
        EXPECT_EQ(loader.loads.size(), 1u) << "the new place's models were queued once";
        loader.loads.clear();
        EXPECT_EQ(logged.size(), c.uiFrom == kNever && c.stopAt == kNever && c.controlWindow ? 1u : 0u);
        // The displays of the new place go out when the wait ends, not before.
        uiQueue.Drain();
        frameQueue.Drain();
        EXPECT_EQ(Count("SetSessionIds(1,"), 1);
    }
}

TEST_F(AreaMapWaitTest, TheDisplaysWaitForTheMapToLetGo)
{
    uiFrom = 3;
    Start(reinterpret_cast<const void*>(1));
    modes->kind = 0;
    modes->ChangeArea(1, -2, 3, -1, -1, -1);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Frame();
        for (const std::string& call : journal.Take())
            seen.push_back(std::to_string(frame) + " " + call.substr(0, call.find('(')));
    }
    // Frame 3's interface clears the map; frame 4's game sees it, posts the displays and leaves.
    std::vector<std::string> expected = { "3 SetAreaMapSubject", "4 SetSessionIds", "4 InfoPanelSetMode" };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(mother->step, 1);
}

TEST_F(AreaMapWaitTest, TheChangeFinishesOnceTheNewMapIsShown)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        uiFrom = c.uiFrom;
        stopAt = c.stopAt;
        ui.controlWindow = c.controlWindow;
        Start(nullptr);
        modes->kind = 1;
        modes->prevKind = 0;
        modes->queue[0] = CAreaModeCtrl::kModeAreaChange;
        mother->step = 3;
        EXPECT_EQ(FrameLeaving(3), c.shownLeave);
        EXPECT_EQ(mother->step, 4);
        EXPECT_EQ(logged.size(), c.uiFrom == kNever && c.stopAt == kNever && c.controlWindow ? 1u : 0u);
        uiQueue.Drain();
        EXPECT_EQ(Count("SetAreaMapSubject"), 1) << "posted once, however long the wait";
        // The next change shows the map again.
        modes->queue[0] = CAreaModeCtrl::kModeAreaChange;
        mother->step = 3;
        ui.mapSubject.store(nullptr);
        frame = 0;
        EXPECT_EQ(FrameLeaving(3), c.shownLeave);
    }
}

TEST_F(AreaMapWaitTest, AStayInTheSamePlaceDoesNotWait)
{
    uiFrom = kNever;
    Start(reinterpret_cast<const void*>(1));
    modes->kind = 2;
    modes->dungeon = 4;
    modes->floor = 1;
    modes->ChangeArea(2, -2, -2, 4, 1, 3); // another room of the same floor
    EXPECT_FALSE(modes->mapCleared.IsWaiting());
    mother->step = 3;
    modes->queue[0] = CAreaModeCtrl::kModeAreaChange;
    EXPECT_EQ(FrameLeaving(3), 1);
    EXPECT_EQ(Count("SetAreaMapSubject"), 0);
}

} // namespace
} // namespace game_test
