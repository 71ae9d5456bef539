// The frame ticker, the GETKEY and frames-per-second tasks and the credit line, on a stepped clock.
#include "StartupRig.h"

#include "app/startup/CreditLine.h"
#include "app/startup/DebugTask.h"
#include "platform/window/NullWindowSystem.h"

#include <cmath>

namespace {

// One Vsync check: the clock start, the milliseconds passed before the second Update, and the
// step, whole-step count and lastTime expected after it.
struct VsyncCase {
    const char* what;
    uint32_t start;
    uint32_t gap;
    float step;
    int32_t count;
    bool moved; // the last time follows the clock
};

TEST(Vsync, StepFollowsTheTimeSinceTheLastStep)
{
    // At period 16, 50 ms is 50 / 16 = 3.125 steps, counted as 3. A start of 0xFFFFFFF0 plus 50
    // wraps the 32-bit clock, yet the unsigned difference is still 50. A gap below 16 ms yields no
    // step.
    const VsyncCase cases[] = {
        { "10 ms: below the period", 1000, 10, 0.0f, 0, false },
        { "16 ms: one period", 1000, 16, 1.0f, 1, true },
        { "50 ms", 1000, 50, 3.125f, 3, true },
        { "50 ms across the wrap", 0xFFFFFFF0u, 50, 3.125f, 3, true },
        { "10 ms across the wrap", 0xFFFFFFFCu, 10, 0.0f, 0, false },
    };
    for (const VsyncCase& c : cases) {
        plat::TestClock clock(c.start);
        plat::ScopedClock scoped(&clock);
        CTaskVsync vsync;
        vsync.OnCreate();
        EXPECT_EQ(vsync.period, 16) << c.what;
        // A pass at once: nothing passed yet.
        vsync.Update();
        EXPECT_EQ(vsync.stepCount, 0) << c.what;
        clock.Advance(c.gap);
        vsync.Update();
        EXPECT_FLOAT_EQ(vsync.step, c.step) << c.what;
        EXPECT_EQ(vsync.stepCount, c.count) << c.what;
        // With 50 ms passed, lastTime jumps to the clock (1050) rather than to 1000 + 3 * 16; the
        // 2 ms left over is dropped.
        EXPECT_EQ(vsync.lastTime, c.moved ? c.start + c.gap : c.start) << c.what;
    }
}

TEST(Vsync, RateResetAndRegistration)
{
    plat::TestClock clock(500);
    plat::ScopedClock scoped(&clock);
    CTaskVsync vsync;
    vsync.OnCreate();
    EXPECT_EQ(g_pVsyncTask, &vsync);
    vsync.SetRate(30);
    // 1000 / 30 = 33.3, truncated to 33.
    EXPECT_EQ(vsync.period, 33);
    // A rate of 0 is ignored: both rate and period keep their earlier values.
    vsync.SetRate(0);
    EXPECT_EQ(vsync.rate, 30);
    EXPECT_EQ(vsync.period, 33);
    clock.Advance(100);
    vsync.Update();
    // 100 ms / 33 = 3.03, so 3 whole steps.
    EXPECT_EQ(vsync.stepCount, 3);
    EXPECT_EQ(GetVsyncStepCount(), 3);
    clock.Advance(7);
    ResetVsyncStep();
    EXPECT_EQ(vsync.stepCount, 0);
    EXPECT_EQ(vsync.step, 0.0f);
    // The reset sets lastTime to the current clock: 500 + 100 + 7 = 607.
    EXPECT_EQ(vsync.lastTime, 607u);
}

TEST(DebugTasks, OnlyIdsThreeAndFiveAreMade)
{
    StartupRig rig(64, 64, false);
    for (uint16_t id : { 0, 2, 4, 6, 10034 })
        EXPECT_EQ(CreateDebugTask(id), nullptr) << id;
    CTaskDebug* getKey = CreateDebugTask(3);
    CTaskDebug* fps = CreateDebugTask(5);
    ASSERT_NE(getKey, nullptr);
    ASSERT_NE(fps, nullptr);
    EXPECT_STREQ(getKey->name, "GETKEY");
    EXPECT_EQ(getKey->order, 2);
    EXPECT_STREQ(fps->name, "DRAW_FPS_TO_TITLEBAR");
    EXPECT_EQ(fps->order, 5);
    // Sorted behind VSYNC (order 1).
    EXPECT_EQ(rig.list.Head()->next, rig.vsync);
    EXPECT_EQ(rig.vsync->next, getKey);
    EXPECT_EQ(getKey->next, fps);
}

TEST(DebugTasks, GetKeyPollsTheInputEveryFrame)
{
    StartupRig rig(64, 64, false);
    auto scripted = std::make_shared<plat::input::ScriptedInput>();
    CInput input;
    input.Init(scripted);
    CreateDebugTask(3);
    scripted->SetButton(0, true);
    scripted->SetCursor(12, 34);
    rig.Frame();
    // leftPressed is 1 only on the first frame the button is down; on the next frame, with the
    // button still held, it reads 0.
    EXPECT_EQ(input.leftPressed, 1);
    EXPECT_EQ(input.cursor.x, 12);
    rig.Frame();
    EXPECT_EQ(input.leftPressed, 0);
}

TEST(DebugTasks, FpsTaskShowsTheFramesOfTheLastSecondInTheTitle)
{
    StartupRig rig(64, 64, false);
    CNullWindowSystem window;
    g_pWindowSystem = &window;
    window.CreateFrameWindow("VELDRAN", 64, 64);
    CreateDebugTask(5);
    rig.Frame(10);
    // The first frame after the task is made shows FPS=0, before a full second has been counted.
    EXPECT_EQ(window.Title(), "FPS=0");
    // 1000 ms is not yet past the window; the frame after it is.
    for (int i = 0; i < 98; ++i)
        rig.Frame(10);
    EXPECT_EQ(window.Title(), "FPS=0");
    rig.Frame(10);
    rig.Frame(10);
    EXPECT_EQ(window.Title(), "FPS=101");
    rig.Frame(10);
    EXPECT_EQ(window.Title(), "FPS=101");
    // 102 equals the frames run in this test: 1 + 98 + 2 + 1.
    EXPECT_EQ(window.TitleChanges(), 102);
    g_pWindowSystem = nullptr;
}

TEST(CreditLine, FormatsTheCreditIntoTextSixtyFiveSafely)
{
    EXPECT_EQ(FormatCreditLine("VELDRAN Area Host  %s", "version 1.0"), "VELDRAN Area Host  version 1.0");
    // %% becomes a single percent sign.
    EXPECT_EQ(FormatCreditLine("100%% %s", "x"), "100% x");
    // Any other conversion would read an argument that is not there.
    EXPECT_EQ(FormatCreditLine("%s %s", "x"), "x");
    EXPECT_EQ(FormatCreditLine("%d", "x"), "x");
    EXPECT_EQ(FormatCreditLine(nullptr, "x"), "x");
}

TEST(CreditLine, DrawsTheLineTwiceAtTheFootWithThePulsingAlpha)
{
    StartupRig rig(320, 240);
    // The phase is a global, so it is reset to make the expected alphas fixed.
    g_creditLinePhase = 0.0f;
    CTaskCreditLine* task = CreateCreditLineTask();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->id, 10034);
    EXPECT_STREQ(task->name, rig.texts.Get(64));
    // Each frame steps the phase by 0.02 a tick; three frames of 50 ms are nine ticks.
    for (int frame = 0; frame < 3; ++frame) {
        const float phase = g_creditLinePhase;
        rig.recorder.Clear();
        rig.Frame(50);
        // Unlike the boot screen's text, this alpha comes from the phase as it stood before the
        // frame, with no step added.
        const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(std::fabs(std::sin(phase)) * 255.0f));
        std::vector<const plat::gfx::RecordedVertex*> black, white;
        for (const plat::gfx::RecordedCall* draw : rig.recorder.Draws())
            for (const plat::gfx::RecordedVertex& v : draw->vertices)
                ((v.diffuse & 0xFFFFFF) == 0 ? black : white).push_back(&v);
        ASSERT_FALSE(black.empty());
        ASSERT_EQ(black.size(), white.size());
        for (size_t i = 0; i < black.size(); ++i) {
            EXPECT_EQ(black[i]->diffuse, alpha << 24);
            EXPECT_EQ(white[i]->diffuse, alpha << 24 | 0xFFFFFF);
            // The black shadow is drawn one pixel to the right of the white text, vertex for
            // vertex.
            EXPECT_FLOAT_EQ(black[i]->x, white[i]->x + 1.0f);
            EXPECT_FLOAT_EQ(black[i]->y, white[i]->y);
        }
        // The glyphs' tops stand on y = h - 16 = 224.
        float top = 1e9f;
        for (const auto* v : white)
            top = std::min(top, v->y);
        EXPECT_NEAR(top, 224.0f, 1.0f);
        EXPECT_NEAR(g_creditLinePhase, phase + 3 * 0.02f, 1e-6f);
    }
}

} // namespace
