// The shell: start, the loop, close handling, the lost device, keep-awake, the modal render thread.
#include "ShellFixture.h"

#include "app/FrameCalls.h"
#include "app/MainFrame.h"
#include "app/Projection.h"
#include "app/SplashWindow.h"

#include "platform/Time.h"
#include "platform/gfx/ImageIo.h"
#include "support/TempDir.h"

namespace {

using plat::gfx::Format;

TEST_F(ShellTest, StartShowsTheWindowAndRendersFrames)
{
    Started();
    EXPECT_EQ(window->Title(), "VELDRAN");
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(window->IsFullScreenStyle());
    // The splash came once and went when the start ended.
    EXPECT_EQ(window->SplashShows(), 1);
    EXPECT_FALSE(window->IsSplashShown());
    EXPECT_EQ(g_pSplashWindow, nullptr);
    EXPECT_EQ(window->ScreenSaverDisables(), 1);
    EXPECT_TRUE(window->Boxes().empty());

    ASSERT_NE(g_pD3DDevice, nullptr);
    EXPECT_EQ(Gfx().CurrentParams().backBufferWidth, 800u);
    EXPECT_EQ(Gfx().CurrentParams().backBufferHeight, 600u);
    EXPECT_TRUE(Gfx().CurrentParams().windowed);

    uint64_t before = Gfx().FrameCount();
    EXPECT_EQ(RunPasses(3), -1);
    EXPECT_EQ(Gfx().FrameCount(), before + 3);
    EXPECT_EQ(Gfx().FrameWidth(), 800u);
    EXPECT_EQ(Gfx().FrameHeight(), 600u);
}

TEST_F(ShellTest, FixedRenderStatesComeBackEveryFrame)
{
    Started();
    RunPasses(1);
    g_pD3DDevice->SetRenderState(plat::gfx::RenderState::CullMode, plat::gfx::kCullCw);
    g_pD3DDevice->SetRenderState(plat::gfx::RenderState::AlphaBlendEnable, 1);
    g_pD3DDevice->SetRenderState(plat::gfx::RenderState::SrcBlend, plat::gfx::kBlendSrcAlpha);
    RunPasses(1);
    EXPECT_EQ(g_pD3DDevice->GetRenderState(plat::gfx::RenderState::CullMode), plat::gfx::kCullNone);
    EXPECT_EQ(g_pD3DDevice->GetRenderState(plat::gfx::RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(g_pD3DDevice->GetRenderState(plat::gfx::RenderState::AlphaFunc), plat::gfx::kCmpGreater);
    EXPECT_EQ(g_pD3DDevice->GetSamplerState(1, plat::gfx::SamplerState::MinFilter), plat::gfx::kFilterLinear);
    // States outside the fixed block keep what a task left.
    EXPECT_EQ(g_pD3DDevice->GetRenderState(plat::gfx::RenderState::SrcBlend), plat::gfx::kBlendSrcAlpha);
}

// The close table: before the main menu a close quits; with it the exit request is posted (and
// opens the confirmation); while the confirmation or the busy notice is open a close opens nothing
// and answers nothing: it asks for the window that exists again, which brings it back to the top.
TEST_F(ShellTest, CloseHandlingTable)
{
    struct Case {
        const char* name;
        WindowMessage message;
        bool mainMenu, exitOpen, busyOpen;
        bool quits;
        std::vector<std::string> calls;
    };
    const WindowMessage close { WM_CLOSE, 0, 0 };
    const WindowMessage altF4 { WM_SYSKEYDOWN, VK_F4, 1 << 29 };
    const WindowMessage sysClose { WM_SYSCOMMAND, SC_CLOSE, 0 };
    const Case cases[] = {
        { "close before the menu", close, false, false, false, true, {} },
        { "Alt+F4 before the menu", altF4, false, false, false, true, {} },
        { "system close before the menu", sysClose, false, false, false, true, {} },
        { "close with the menu", close, true, false, false, false, { "OpenExitWindow()" } },
        { "Alt+F4 with the menu", altF4, true, false, false, false, { "OpenExitWindow()" } },
        { "close while the busy notice is open", close, true, false, true, false, { "BringBackExitWindow()" } },
        { "Alt+F4 while the busy notice is open", altF4, true, false, true, false, { "BringBackExitWindow()" } },
        { "close while the exit window is open", close, true, true, false, false, { "BringBackExitWindow()" } },
        { "Alt+F4 while the exit window is open", altF4, true, true, false, false, { "BringBackExitWindow()" } },
        { "system close while the exit window is open", sysClose, true, true, false, false, { "BringBackExitWindow()" } },
        { "session end with the menu", { WM_ENDSESSION, 1, 0 }, true, false, false, true, {} },
        { "session end refused", { WM_ENDSESSION, 0, 0 }, true, false, false, false, {} },
        { "other Alt key", { WM_SYSKEYDOWN, 'X', 1 << 29 }, false, false, false, false, {} },
        { "system close with low bits", { WM_SYSCOMMAND, SC_CLOSE | 2, 0 }, false, false, false, false, {} },
        { "system menu by mouse", { WM_SYSCOMMAND, SC_MOUSEMENU, 0 }, false, false, false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started();
        ui.mainMenu = c.mainMenu;
        ui.exitOpen = c.exitOpen;
        ui.busyOpen = c.busyOpen;
        journal.Take();
        window->PostMessage(c.message);
        // The first pass handles the message and drains the queues; the quit then destroys the
        // window, and the quit message ends the loop.
        int code = RunPasses(4);
        EXPECT_EQ(code != -1, c.quits);
        if (c.quits) {
            EXPECT_EQ(code, 0);
            EXPECT_FALSE(window->FrameWindowExists());
        }
        // Every call of the exit handling: what opens and what is brought back.
        std::vector<std::string> calls;
        for (const std::string& call : journal.Take())
            if (call.rfind("Open", 0) == 0 || call.rfind("BringBack", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
        app.reset();
        window = std::make_unique<CNullWindowSystem>();
    }
}

TEST_F(ShellTest, ExitStopsTheGameThreadAndReleasesTheLock)
{
    Started();
    ASSERT_TRUE(app->GetCore()->IsGameThreadRunning());
    CServerCore* core = app->GetCore();
    ASSERT_TRUE(PostQuit());
    EXPECT_EQ(RunPasses(3), 0);
    EXPECT_EQ(g_pServerCore, nullptr);
    (void)core;
    // The lock went with the exit: another copy may start.
    plat::InstanceLock next;
    EXPECT_TRUE(next.Acquire("VELDRAN", dir.Path()));
}

TEST_F(ShellTest, SecondCopyEndsWithoutWindowOrBox)
{
    plat::InstanceLock first;
    ASSERT_TRUE(first.Acquire("VELDRAN", dir.Path()));
    EXPECT_FALSE(MakeApp().InitInstance());
    EXPECT_FALSE(window->FrameWindowExists());
    EXPECT_EQ(window->SplashShows(), 0);
    EXPECT_TRUE(window->Boxes().empty());
    EXPECT_EQ(app->GetCore(), nullptr);
}

// With the device lost no frame is drawn, but both queues are still drained and the keep-awake
// call still comes every 15 s of the clock; once the device can be reset, it is, and what the
// reset dropped (projection, off-screen target, default-pool textures) comes back.
TEST_F(ShellTest, LostDeviceSkipsFramesButKeepsTheLoopAlive)
{
    plat::TestClock clock;
    plat::ScopedClock scoped(&clock);
    Started();
    RunPasses(1);
    const int awakeAtStart = window->KeepAwakeCalls();
    ASSERT_EQ(awakeAtStart, 1);
    uint64_t frames = Gfx().FrameCount();

    Gfx().SimulateDeviceLost();
    for (int second = 1; second <= 45; ++second) {
        ASSERT_TRUE(PostLogText("line"));
        clock.Advance(1000);
        RunPasses(1);
    }
    EXPECT_EQ(Gfx().FrameCount(), frames);
    size_t logged = 0;
    for (const std::string& call : journal.Take())
        logged += call.rfind("AppendLogLine", 0) == 0 ? 1 : 0;
    EXPECT_EQ(logged, 45u);
    // 45 s after the first call: three more, at 15, 30 and 45 s (across the clock's wrap).
    EXPECT_EQ(window->KeepAwakeCalls(), awakeAtStart + 3);

    auto* cache = static_cast<TestTextureCache*>(g_pTextureCache);
    ASSERT_NE(cache, nullptr);
    const plat::Mat4 zero {};
    g_pD3DDevice->SetTransform(plat::gfx::TransformType::Projection, &zero);
    Gfx().SimulateDeviceNotReset();
    RunPasses(1); // the reset pass
    EXPECT_EQ(cache->releases, 1);
    EXPECT_EQ(cache->restores, 1);
    EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), plat::gfx::Result::Ok);
    plat::Mat4 projection;
    g_pD3DDevice->GetTransform(plat::gfx::TransformType::Projection, &projection);
    EXPECT_FLOAT_EQ(projection.m[3][2], g_pCamera->Get().m[3][2]);
    EXPECT_FLOAT_EQ(projection.m[0][0], g_pCamera->Get().m[0][0]);
    EXPECT_NE(g_pDisplayDevice->offscreenTexture, nullptr);
    EXPECT_NE(g_pDisplayDevice->depthSurface, nullptr);
    RunPasses(1);
    EXPECT_EQ(Gfx().FrameCount(), frames + 1);
}

TEST_F(ShellTest, ModalRenderThreadRendersUntilTheNextIdlePass)
{
    Started();
    RunPasses(1);
    uint64_t frames = Gfx().FrameCount();
    app->GetMainFrame()->WindowProc(WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_EQ(app->inSizeMove.load(), 1);
    EXPECT_TRUE(app->IsModalRenderThreadRunning());
    EXPECT_TRUE(g_modalRenderThreadRunning.load());
    // The interface thread is "inside the move": only the modal thread renders.
    for (int i = 0; i < 6000 && Gfx().FrameCount() < frames + 3; ++i)
        plat::Sleep(5);
    EXPECT_GE(Gfx().FrameCount(), frames + 3);
    RunPasses(1);
    EXPECT_FALSE(app->IsModalRenderThreadRunning());
    EXPECT_FALSE(g_modalRenderThreadRunning.load());
    EXPECT_EQ(app->inSizeMove.load(), 0);
    // A system command starts it too; the end of the move stops it.
    app->GetMainFrame()->WindowProc(WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_TRUE(app->IsModalRenderThreadRunning());
    app->GetMainFrame()->WindowProc(WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(app->IsModalRenderThreadRunning());
}

TEST_F(ShellTest, QuitDuringTheModalLoopEndsAtTheNextIdlePass)
{
    Started();
    app->GetMainFrame()->WindowProc(WM_ENTERSIZEMOVE, 0, 0);
    ASSERT_TRUE(PostQuit());
    for (int i = 0; i < 6000 && app->IsModalRenderThreadRunning(); ++i)
        plat::Sleep(5);
    EXPECT_FALSE(app->IsModalRenderThreadRunning());
    EXPECT_TRUE(window->FrameWindowExists());
    EXPECT_EQ(RunPasses(3), 0);
}

TEST_F(ShellTest, SuspendQueryAsksTheOpenWindowsAndIsGranted)
{
    Started();
    ui.controlWindow = false;
    editor.open = false;
    EXPECT_EQ(app->GetMainFrame()->WindowProc(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
    EXPECT_EQ(ui.suspendQueries + editor.suspendQueries, 0);
    ui.controlWindow = true;
    editor.open = true;
    EXPECT_EQ(app->GetMainFrame()->WindowProc(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
    EXPECT_EQ(app->GetMainFrame()->WindowProc(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 1);
    EXPECT_EQ(ui.suspendQueries, 1);
    EXPECT_EQ(editor.suspendQueries, 1);
}

TEST_F(ShellTest, ActivationReachesTheCore)
{
    Started();
    window->PostMessage({ WM_ACTIVATEAPP, 0, 0 });
    RunPasses(1);
    EXPECT_EQ(g_appActive.load(), 0);
    window->PostMessage({ WM_ACTIVATEAPP, 1, 0 });
    RunPasses(1);
    EXPECT_EQ(g_appActive.load(), 1);
}

TEST(Splash, PictureIsOurOwn)
{
    std::vector<uint32_t> picture = MakeSplashPicture();
    ASSERT_EQ(picture.size(), 400u * 300u);
    // Opaque everywhere, framed, with the lettering in the middle band.
    for (uint32_t p : picture)
        ASSERT_EQ(p >> 24, 0xFFu);
    EXPECT_EQ(picture[0], 0xFFD8B040u);
    size_t letters = 0;
    for (uint32_t p : picture)
        letters += p == 0xFFF0E6C8u ? 1 : 0;
    EXPECT_GT(letters, 1000u);
    // It goes out as a picture file, in a folder of the test's own that goes with it.
    TempDir dir;
    EXPECT_TRUE(plat::gfx::WritePng(dir.File("splash.png"), picture.data(), 400, 300, false));
}

} // namespace
