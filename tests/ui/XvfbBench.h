#pragma once
// The operator program in process through SDL on a private X server (Xvfb), for photographs of its
// screens: the bench's fakes of the game and the network, the scripted input devices (the X server
// only shows the frames), a stepped clock, and the whole X screen read back. Skipped with a
// message when there is no X server or SDL cannot use it. Include it after every other header:
// the X headers define macros that clash with names elsewhere.
#include "../app/FakeServices.h"
#include "support/AppInFolder.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/Xvfb.h"

#include "app/Input.h"
#include "app/ServerCore.h"
#include "app/TarnServerApp.h"
#include "data/SystemSettings.h"
#include "platform/Time.h"
#include "platform/gfx/ImageIo.h"
#include "platform/input/InputBackend.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "ui/ProgramUiServices.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/window/TextureCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, Status) come last, after every header that may use those names.
#include "support/BuildPaths.h"
#include "support/XWindows.h"
#include <X11/Xutil.h>

class XvfbBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = xvfb.StartInstalled(); !why.empty())
            GTEST_SKIP() << why << "; the photograph is skipped";
        setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
        std::string error;
        window = plat::sdl::CreateSdlWindowSystem(&error);
        if (!window)
            GTEST_SKIP() << "SDL cannot use the X server (" << error << "); the photograph is skipped";
        const std::string build = BinaryDir();
        std::filesystem::copy(build + "/run-template", dir.Path(), std::filesystem::copy_options::recursive);
        std::filesystem::copy(build + "/data", dir.File("data"), std::filesystem::copy_options::recursive);
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20048\n";
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        plat::SetClock(&clock);
        plat::input::GetScriptedInput().ReleaseAllKeys();
        for (int b = 0; b < 3; ++b)
            plat::input::GetScriptedInput().SetButton(b, false);
        g_pGameServices = &game;
        g_pNetServices = &net;
        ui = std::make_unique<CProgramUiServices>();
        g_makeTextureCache = MakeTextureCache;
        app = std::make_unique<CTarnServerApp>(window.get());
        KeepAppInFolder(*app, dir.Path());
        ASSERT_TRUE(app->InitInstance());
        // The program reads the scripted devices; the X server only shows its frames.
        g_pInput->Init(std::shared_ptr<plat::input::InputBackend>(
            &plat::input::GetScriptedInput(), [](plat::input::InputBackend*) {}));
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
        app.reset();
        window.reset();
        ui.reset();
        g_makeTextureCache = nullptr;
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
        plat::SetClock(nullptr);
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
        if (!previous.empty())
            std::filesystem::current_path(previous);
        SDL_Quit();
        xvfb.Stop();
    }

    // The running main menu: a click skips the logos, then the boot screen and the reveal.
    CMainMenuScreen* RunningMenu()
    {
        Click(799, 599);
        FramesUntil([] { return g_pMainMenuScreen != nullptr; }, 250);
        CMainMenuScreen* menu = g_pMainMenuScreen;
        for (int n = 0; menu != nullptr && n < 400 && menu->currentPhase != MainMenuRunningPhase; ++n)
            Frames(1);
        return menu;
    }
    // Frames until the picture of the X server passes the test; a busy server may show a frame
    // late, so the picture is taken again until it does or a minute has passed.
    template <typename Test> bool PhotographWhen(Test test)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            Frames(1);
            if (TakeShot() && test())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The picture under the build folder; its path is printed for tools/screenshots.sh.
    void SavePicture(const std::string& relative)
    {
        const std::string path = std::string(BinaryDir()) + "/" + relative;
        EXPECT_TRUE(plat::gfx::WritePng(path, shot.data(), width, height, false));
        std::printf("screenshot: %s (window at %d,%d)\n", path.c_str(), x, y);
    }
    // Colour channels within a step of a 16-bit back buffer of the colour.
    static bool Near(uint32_t actual, uint32_t expected)
    {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>(actual >> shift & 0xFF),
                      e = static_cast<int>(expected >> shift & 0xFF);
            if (a - e > 6 || e - a > 6)
                return false;
        }
        return true;
    }

    void Frames(int n, uint32_t stepMs = 17)
    {
        int code = -1;
        for (int i = 0; i < n; ++i) {
            clock.Advance(stepMs);
            ASSERT_TRUE(app->RunOnce(&code)) << "the loop ended with " << code;
        }
    }
    // Frames until `done` holds, for what another thread brings about (the boot's loader, a slot
    // worker): the bound is the shared real-time wait, since a count of frames passes quicker the
    // less the other thread gets of the machine. False when it never held.
    bool FramesUntil(const std::function<bool()>& done, uint32_t stepMs = 17)
    {
        return WaitUntil([&] {
            if (done() || HasFatalFailure())
                return true;
            Frames(1, stepMs);
            return false;
        }) && !HasFatalFailure();
    }
    void Click(int32_t x, int32_t y)
    {
        plat::input::GetScriptedInput().SetCursor(x, y);
        plat::input::GetScriptedInput().SetButton(0, true);
        Frames(1);
        plat::input::GetScriptedInput().SetButton(0, false);
        Frames(1);
    }

    // The whole screen, with the window's client corner in x, y; false before the window shows.
    bool TakeShot()
    {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (display == nullptr)
            display = XOpenDisplay(xvfb.DisplayName().c_str());
        if (display == nullptr)
            return false;
        const ::Window root = DefaultRootWindow(display);
        const ::Window frame = FindNamed(display, root, "VELDRAN");
        XWindowAttributes attributes {};
        if (frame == 0 || XGetWindowAttributes(display, frame, &attributes) == 0
            || attributes.map_state != IsViewable)
            return false;
        ::Window child;
        XTranslateCoordinates(display, frame, root, 0, 0, &x, &y, &child);
        XWindowAttributes rootAttributes {};
        XGetWindowAttributes(display, root, &rootAttributes);
        XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(rootAttributes.width),
            static_cast<unsigned>(rootAttributes.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        width = static_cast<uint32_t>(image->width);
        height = static_cast<uint32_t>(image->height);
        shot.assign(static_cast<size_t>(width) * height, 0);
        for (int py = 0; py < image->height; ++py)
            for (int px = 0; px < image->width; ++px)
                shot[static_cast<size_t>(py) * width + static_cast<size_t>(px)]
                    = 0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFFu);
        XDestroyImage(image);
        return true;
    }
    uint32_t At(int px, int py) const
    {
        const int sx = x + px, sy = y + py;
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(width) || sy >= static_cast<int>(height))
            return 0xDEADBEEF;
        return shot[static_cast<size_t>(sy) * width + static_cast<size_t>(sx)] & 0xFFFFFF;
    }

    XvfbServer xvfb;
    TempDir dir;
    std::filesystem::path previous;
    plat::TestClock clock { 0xFFFF0000u };
    CallJournal journal;
    FakeGame game { &journal };
    FakeNet net { &journal };
    std::unique_ptr<CProgramUiServices> ui;
    std::unique_ptr<IWindowSystem> window;
    std::unique_ptr<CTarnServerApp> app;
    Display* display = nullptr;
    std::vector<uint32_t> shot;
    uint32_t width = 0, height = 0;
    int x = 0, y = 0;
};
