// The boot screen with scripted loader outcomes: its phases, the wait for the loader, the main
// menu on success and the error road that quits.
#include "StartupRig.h"

#include "app/CallQueue.h"
#include "app/startup/BootScreen.h"
#include "platform/Thread.h"

#include <cmath>

namespace {

using Phase = CTaskBootScreen::Phase;
using plat::gfx::RecordedCall;

void Succeed(CTaskBootScreen* task)
{
    task->settingsOk.store(1);
    task->started.store(1);
    task->dataFilesOk.store(1);
    task->loaderDone.store(1, std::memory_order_release);
}

void FailDataFiles(CTaskBootScreen* task)
{
    task->settingsOk.store(1);
    task->started.store(1);
    task->SetMessage("data/town.bin is missing");
    task->SetMessage("a later failure is not kept");
    task->loaderDone.store(1, std::memory_order_release);
}

class BootScreenTest : public ::testing::Test {
protected:
    // Installing the recording menu UI lets the tests count main menus opened through `ui.menus`.
    void SetUp() override { g_pUiServices = &ui; }
    void TearDown() override
    {
        // DeleteAll removes every task, the sentinels and VSYNC included; Init rebuilds an empty
        // list for the next test.
        rig.list.DeleteAll();
        rig.list.Init();
        g_pUiServices = nullptr;
        // Clearing the hook keeps this test's loader from running for a boot screen made by a
        // later test.
        SetBootLoaderForTests(nullptr);
    }

    CTaskBootScreen* Boot(std::function<void(CTaskBootScreen*)> loader)
    {
        // The loader is installed before the task is made, so the loader thread the task starts
        // runs the scripted function instead of the real one.
        SetBootLoaderForTests(std::move(loader));
        CTaskBootScreen* task = CreateBootScreenTask();
        EXPECT_NE(task, nullptr);
        return task;
    }
    // The wait phase ends only once the loader thread set its done mark, so a test that counts the
    // wait's ticks or steps past it waits for that mark first (a loader that returns at once).
    static void AwaitLoader(const CTaskBootScreen* task)
    {
        // The acquire load pairs with the release store every scripted loader ends with, so the
        // flags and message written before it are visible once the loop ends.
        while (task->loaderDone.load(std::memory_order_acquire) == 0)
            plat::Sleep(1);
    }
    // The draws of the last frame that used the font's screen vertices (the pulsing text).
    std::vector<const RecordedCall*> TextDraws() const
    {
        std::vector<const RecordedCall*> out;
        for (const RecordedCall* d : rig.recorder.Draws())
            if (d->fvf == plat::gfx::kFvfScreenVertex)
                out.push_back(d);
        return out;
    }
    // The first draw made with world vertices is taken as the bar; the text uses screen vertices.
    const RecordedCall* BarDraw() const
    {
        for (const RecordedCall* d : rig.recorder.Draws())
            if (d->fvf == plat::gfx::kFvfWorldVertex)
                return d;
        return nullptr;
    }
    // Runs frames of one tick until the task is gone or `limit` frames ran; the frames run.
    int RunUntilGone(CTaskBootScreen* task, int limit, std::vector<Phase>* phases = nullptr)
    {
        int frames = 0;
        // The listing check comes before each frame, so the count stops at the frame in which the
        // task removed itself. The phase is pushed before the frame runs, so each entry is the
        // phase that frame ran in.
        while (frames < limit && StillListed(task)) {
            if (phases)
                phases->push_back(task->phase);
            rig.Frame(16);
            ++frames;
        }
        return frames;
    }
    bool StillListed(CTask* task) const
    {
        for (CTask* t = rig.list.Head(); t != nullptr; t = t->next)
            if (t == task)
                return true;
        return false;
    }

    StartupRig rig { 800, 600 };
    CallJournal journal;
    MenuUi ui { &journal };
};

// One pass: the phase and counter forced before one 16 ms frame, what that frame must draw, and
// the phase and counter it must leave; `text` is the id of the line drawn, 20 or 21.
struct BootPhaseCase {
    Phase phase;
    int32_t counter;
    float scaleX, scaleY;
    int32_t alpha;
    int32_t text; // 0 none, else the text shown
    uint32_t clearFlags;
    Phase nextPhase;
    int32_t nextCounter;
};

TEST_F(BootScreenTest, EachPhaseScalesAndFadesTheBar)
{
    const uint32_t target = plat::gfx::kClearTarget, both = plat::gfx::kClearTarget | plat::gfx::kClearZBuffer;
    // A third of 255: at counter 85 a fade is one third done.
    const float third = 85.0f / 255.0f;
    // Worked row: fade-in at counter 85 gives x scale (1 - 1/3) * 5 + 1 ≈ 4.33, y scale 1/3 and
    // alpha 85. The counter moves 20 a tick during fades and 1 a tick in kWait and kError. A
    // fade-in at 260 is drawn as at 255 and moves to kWait with the counter at 0. The error fade
    // scales x from 6.6 down to 1.6, wider than the normal 6 to 1.
    const BootPhaseCase cases[] = {
        { Phase::kFadeIn, 0, 6.0f, 0.0f, 0, 0, target, Phase::kFadeIn, 20 },
        { Phase::kFadeIn, 85, (1 - third) * 5 + 1, third, 85, 0, target, Phase::kFadeIn, 105 },
        { Phase::kFadeIn, 260, 1.0f, 1.0f, 255, 0, target, Phase::kWait, 0 },
        { Phase::kWait, 30, 1.0f, 1.0f, 255, 20, both, Phase::kWait, 31 },
        { Phase::kWait, 60, 1.0f, 1.0f, 255, 20, both, Phase::kFadeOut, 0 },
        { Phase::kFadeOut, 85, third * 5 + 1, 1 - third, 170, 0, both, Phase::kFadeOut, 105 },
        { Phase::kErrorFadeIn, 0, 6.6f, 0.0f, 0, 0, target, Phase::kErrorFadeIn, 20 },
        { Phase::kErrorFadeIn, 255, 1.6f, 1.0f, 255, 0, target, Phase::kError, 0 },
        { Phase::kError, 100, 1.6f, 1.0f, 255, 21, both, Phase::kError, 101 },
        { Phase::kError, 180, 1.6f, 1.0f, 255, 21, both, Phase::kErrorFadeOut, 0 },
        { Phase::kErrorFadeOut, 0, 1.0f, 1.0f, 255, 0, both, Phase::kErrorFadeOut, 20 },
    };
    CTaskBootScreen* task = Boot(FailDataFiles);
    AwaitLoader(task);
    // One frame runs first, so the task has already had a pass before its phase and counter are
    // overwritten.
    rig.Frame(16);
    for (const BootPhaseCase& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(static_cast<int>(c.phase)) + " counter " + std::to_string(c.counter));
        task->phase = c.phase;
        task->counter = c.counter;
        // The phases B and E keep the scale the fade before them left.
        if (c.phase == Phase::kWait || c.phase == Phase::kError) {
            // kWait and kError draw with the scale in `world` instead of computing one, so the
            // test seeds it and then checks it was kept.
            task->world(0, 0) = c.scaleX;
            task->world(1, 1) = c.scaleY;
        }
        rig.recorder.Clear();
        rig.Frame(16);
        EXPECT_FLOAT_EQ(task->world(0, 0), c.scaleX);
        EXPECT_FLOAT_EQ(task->world(1, 1), c.scaleY);
        EXPECT_EQ(task->barAlpha, c.alpha);
        const RecordedCall* bar = BarDraw();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->primitiveCount, 6u);
        EXPECT_EQ(bar->vertices.size(), 18u);
        // The alpha sits in the top byte of every bar vertex's diffuse colour.
        for (const auto& v : bar->vertices)
            EXPECT_EQ(v.diffuse >> 24, static_cast<uint32_t>(c.alpha));
        EXPECT_EQ(TextDraws().empty(), c.text == 0);
        std::vector<const RecordedCall*> clears;
        for (const RecordedCall& call : rig.recorder.calls)
            if (call.kind == plat::gfx::CallKind::Clear)
                clears.push_back(&call);
        // There is exactly one clear per frame: the fade-in phases clear only the target, and the
        // later ones also clear the Z buffer.
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_EQ(clears[0]->a, c.clearFlags);
        EXPECT_EQ(task->phase, c.nextPhase);
        EXPECT_EQ(task->counter, c.nextCounter);
    }
}

TEST_F(BootScreenTest, SuccessWaitsForTheLoaderThenOpensTheMainMenuOnce)
{
    plat::ManualResetEvent release;
    CTaskBootScreen* task = Boot([&release](CTaskBootScreen* t) {
        release.Wait();
        Succeed(t);
    });
    // The id and order differ by one.
    EXPECT_EQ(task->id, 10028);
    EXPECT_EQ(task->order, 10027);
    EXPECT_STREQ(task->name, rig.texts.Get(22));
    // Phase A takes 14 ticks; then B waits far past its 60 ticks for the loader.
    for (int i = 0; i < 300; ++i)
        rig.Frame(16);
    EXPECT_EQ(task->phase, Phase::kWait);
    EXPECT_EQ(ui.menus, 0);
    release.Set();
    AwaitLoader(task);
    rig.Frame(16);
    EXPECT_EQ(task->phase, Phase::kFadeOut);
    // Fourteen frames: the fade-out counter runs 0, 20, …, 260, and the task is gone after the
    // frame that passes 255, having opened the menu.
    EXPECT_EQ(RunUntilGone(task, 100), 14);
    EXPECT_EQ(ui.menus, 1);
}

TEST_F(BootScreenTest, WithAQuickLoaderTheWaitLastsSixtyTicks)
{
    CTaskBootScreen* task = Boot(Succeed);
    AwaitLoader(task);
    std::vector<Phase> phases;
    RunUntilGone(task, 1000, &phases);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kFadeIn), 14);
    // The kWait entries cover counters 0 through 60, and the frame at 60 turns to kFadeOut, so
    // kWait appears 61 times.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kWait), 61);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kFadeOut), 14);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kErrorFadeIn), 0);
    EXPECT_EQ(ui.menus, 1);
}

TEST_F(BootScreenTest, AFailureShowsTextTwentyOneWithTheReasonThenQuits)
{
    CFrameCallQueue frameQueue;
    // The queue is emptied first, so the quit request checked at the end can only come from this
    // run.
    frameQueue.Clear();
    CTaskBootScreen* task = Boot(FailDataFiles);
    AwaitLoader(task);
    std::vector<Phase> phases;
    int frames = 0;
    float lastAngle = 0.0f;
    bool sawReasonLine = false;
    while (frames < 2000 && StillListed(task)) {
        phases.push_back(task->phase);
        lastAngle = task->angle;
        rig.recorder.Clear();
        rig.Frame(16);
        ++frames;
        if (phases.back() == Phase::kError) {
            // Two lines: text 21, then the reason under it, both with the pulse's alpha.
            float top = 1e9f, bottom = -1e9f;
            // The expected alpha uses the angle read before the frame plus 0.05, so the frame
            // steps the angle by 0.05 before drawing. The value is truncated to an integer, as the
            // task does.
            const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(std::fabs(std::sin(lastAngle + 0.05f)) * 255.0f));
            for (const RecordedCall* d : TextDraws())
                for (const auto& v : d->vertices) {
                    top = std::min(top, v.y);
                    bottom = std::max(bottom, v.y);
                    EXPECT_EQ(v.diffuse, alpha << 24 | 0xFFFFFF);
                }
            // A span of more than two line heights can only come from a second line drawn under
            // text 21.
            sawReasonLine = sawReasonLine || bottom - top > 2 * rig.font.GetLineHeight();
        }
    }
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kWait), 61);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kFadeOut), 14);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kErrorFadeIn), 14);
    // kError runs for counters 0 through 180, which is 181 frames.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kError), 181);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::kErrorFadeOut), 14);
    EXPECT_TRUE(sawReasonLine);
    EXPECT_EQ(ui.menus, 0);
    // The quit and exit status show only after the queue is drained, so the task queues them
    // instead of quitting during its frame.
    frameQueue.Drain();
    EXPECT_TRUE(frameQueue.IsQuitRequested());
    EXPECT_EQ(frameQueue.GetExitStatus(), 1);
}

TEST_F(BootScreenTest, TheFirstFailureTextWins)
{
    CTaskBootScreen task;
    task.SetMessage("first");
    task.SetMessage("second");
    EXPECT_EQ(task.GetMessage(), "first");
}

TEST_F(BootScreenTest, DeletingTheScreenWaitsForItsLoader)
{
    std::atomic<bool> finished { false };
    CTaskBootScreen* task = Boot([&finished](CTaskBootScreen* t) {
        // The 100 ms sleep keeps the loader working while DeleteAll runs; `finished` being true
        // afterwards shows the delete waited for it.
        plat::Sleep(100);
        // Writing into the task after this would be a use after free if delete did not wait.
        t->SetMessage("still here");
        finished.store(true);
        t->loaderDone.store(1, std::memory_order_release);
    });
    ASSERT_NE(task, nullptr);
    rig.list.DeleteAll();
    EXPECT_TRUE(finished.load());
}

TEST_F(BootScreenTest, TheShutDownWaitsForALoaderStillAtWork)
{
    std::atomic<bool> finished { false };
    Boot([&finished](CTaskBootScreen* t) {
        plat::Sleep(100);
        finished.store(true);
        t->loaderDone.store(1, std::memory_order_release);
    });
    // JoinBootLoaders waits on its own, without deleting the task; TearDown deletes the task
    // afterwards.
    JoinBootLoaders();
    EXPECT_TRUE(finished.load());
}

} // namespace
