#pragma once
// The interface test bench: the real operator start-up on the null window system with the built
// data set, 800 x 600 X8R8G8B8 in a window, one frame per loop pass with the clock stepped 1/60 s,
// input through the scripted devices and the frame window's messages, and probes of the last
// presented frame. Later interface work drives its windows through the same helpers.
#include "../app/FakeServices.h"
#include "support/AppInFolder.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include "app/ServerCore.h"
#include "app/TarnServerApp.h"
#include "app/services/TextureCacheServices.h"
#include "data/SystemSettings.h"
#include "platform/Time.h"
#include "platform/gfx/ImageIo.h"
#include "platform/gfx/NullBackend.h"
#include "platform/input/InputBackend.h"
#include "platform/window/NullWindowSystem.h"
#include "platform/window/WindowMessages.h"
#include "ui/ProgramUiServices.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"
#include "ui/window/WindowManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "support/BuildPaths.h"
#include "support/seams/AreaGameServicesBase.h"

class UiBench : public ::testing::Test {
protected:
    // Milliseconds the clock moves per frame: one frame step of 1/60 s.
    static constexpr uint32_t kFrameMs = 17;

    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string build = BinaryDir();
        fs::copy(build + "/run-template", dir.Path(), fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(build + "/data", dir.File("data"), fs::copy_options::recursive | fs::copy_options::skip_existing);
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20046\n[GENERAL]\nVRAM_ONLY=1\n";
        StoreWindowedMode();
        m_previous = fs::current_path();
        fs::current_path(dir.Path());
        plat::SetClock(&clock);
        plat::input::GetScriptedInput().ReleaseAllKeys();
        for (int b = 0; b < 3; ++b)
            plat::input::GetScriptedInput().SetButton(b, false);
        g_pGameServices = &game;
        g_pNetServices = &net;
        g_pEditorServices = &editor;
        ui = std::make_unique<CProgramUiServices>();
        g_makeTextureCache = MakeTextureCache;
        window = std::make_unique<CNullWindowSystem>();
        app = std::make_unique<CTarnServerApp>(window.get());
        KeepAppInFolder(*app, dir.Path());
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(g_pWindowManager, nullptr);
        // A click skips the logos; the boot screen that follows draws under the windows.
        Click(799, 599);
        RunFrames(2);
    }

    void TearDown() override
    {
        app.reset();
        ui.reset();
        g_makeTextureCache = nullptr;
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
        g_pEditorServices = nullptr;
        plat::SetClock(nullptr);
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
        std::filesystem::current_path(m_previous);
    }

    void StoreWindowedMode()
    {
        CSystemSettings& s = GetSystemSettings();
        s.SetDirectory(dir.Path());
        s.width = 800;
        s.height = 600;
        s.refresh = 0;
        s.format = 22; // X8R8G8B8
        s.fullScreen = 0;
        s.vsync = 1;
        ASSERT_EQ(s.Save(), 1);
        s.Reset();
    }

    // Loop passes, each one frame with the clock a frame step further.
    void RunFrames(int frames, uint32_t stepMs = kFrameMs)
    {
        int code = -1;
        for (int i = 0; i < frames; ++i) {
            clock.Advance(stepMs);
            ASSERT_TRUE(app->RunOnce(&code)) << "the loop ended with " << code;
        }
        m_frame = window->Gfx().LastFrame();
        m_frameWidth = static_cast<int32_t>(window->Gfx().FrameWidth());
        m_frameHeight = static_cast<int32_t>(window->Gfx().FrameHeight());
    }
    // Frames until `done` holds, for what another thread brings about (the boot's loader, a slot
    // worker): the bound is the shared real-time wait, since a count of frames passes quicker the
    // less the other thread gets of the machine. False when it never held.
    bool FramesUntil(const std::function<bool()>& done, uint32_t stepMs = kFrameMs)
    {
        return WaitUntil([&] {
            if (done() || HasFatalFailure())
                return true;
            RunFrames(1, stepMs);
            return false;
        }) && !HasFatalFailure();
    }

    // A message to the program window, and the loop passes that take it: a pass hands every posted
    // message to the frame at once, so an empty queue after it shows the message was handled.
    void PostToWindow(const WindowMessage& message)
    {
        window->PostMessage(message);
        RunFrames(2);
        WindowMessage left {};
        EXPECT_FALSE(window->PeekMessage(&left)) << "the message was not taken: " << left.message;
    }

    // The mouse moves to (x, y), the left button goes down for a frame and up for the next.
    void Click(int32_t x, int32_t y)
    {
        MouseTo(x, y);
        Button(0, true);
        RunFrames(1);
        Button(0, false);
        RunFrames(1);
    }
    void MouseTo(int32_t x, int32_t y) { plat::input::GetScriptedInput().SetCursor(x, y); }
    void Button(int32_t button, bool down) { plat::input::GetScriptedInput().SetButton(button, down); }

    // A click on the middle of the window's title bar, clear of its close box; true when the
    // manager then has it on top of the stack with the focus, above every other window.
    bool RaiseByClick(CWindowBase* w)
    {
        Click(::ui::Trunc(w->x + w->width / 2), ::ui::Trunc(w->y) + 8);
        return !g_pWindowManager->windows.empty() && g_pWindowManager->windows.back() == w
            && g_pWindowManager->focusedWindow == w;
    }

    // A key held for a frame and let go for the next (key codes of the 256-byte key state).
    void Press(uint8_t keyCode)
    {
        plat::input::GetScriptedInput().SetKey(keyCode, true);
        RunFrames(1);
        plat::input::GetScriptedInput().SetKey(keyCode, false);
        RunFrames(1);
    }

    // Characters as the frame window receives them, one message each, then a frame.
    void Type(const std::string& text)
    {
        for (unsigned char c : text)
            window->PostMessage({ WM_CHAR, c, 0 });
        RunFrames(1);
    }

    // The topmost window of the manager's list of that class, or null.
    template <typename T>
    T* FindWindow() const
    {
        if (g_pWindowManager == nullptr)
            return nullptr;
        for (auto it = g_pWindowManager->windows.rbegin(); it != g_pWindowManager->windows.rend(); ++it)
            if (auto* w = dynamic_cast<T*>(*it))
                return w;
        return nullptr;
    }

    // A pixel of the last presented frame, 0xRRGGBB.
    uint32_t Probe(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= m_frameWidth || y >= m_frameHeight)
            return 0xDEADBEEF;
        return m_frame[static_cast<size_t>(y) * static_cast<size_t>(m_frameWidth) + static_cast<size_t>(x)] & 0xFFFFFF;
    }

    // A w x h rectangle of the last presented frame from (left, top), row by row, opaque.
    std::vector<uint32_t> Crop(int32_t left, int32_t top, uint32_t w, uint32_t h) const
    {
        std::vector<uint32_t> crop;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                crop.push_back(0xFF000000u | Probe(left + static_cast<int32_t>(x), top + static_cast<int32_t>(y)));
        return crop;
    }

    // The w x h pixels equal tests/ui/golden/<file> in every RGB value. After an intended change
    // VELDRAN_REGENERATE_GOLDEN=1 writes them there instead (and skips), to be looked at.
    void ExpectGolden(const std::string& file, const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h)
    {
        const std::string path = std::string(SourceDir()) + "/tests/ui/golden/" + file;
        const char* regenerate = std::getenv("VELDRAN_REGENERATE_GOLDEN");
        if (regenerate != nullptr && *regenerate == '1') {
            ASSERT_TRUE(plat::gfx::WritePng(path, pixels.data(), w, h, false));
            GTEST_SKIP() << "regenerated " << path;
        }
        std::vector<uint32_t> golden;
        uint32_t gw = 0, gh = 0;
        ASSERT_TRUE(plat::gfx::ReadPng(path, golden, gw, gh)) << path;
        ASSERT_EQ(gw, w);
        ASSERT_EQ(gh, h);
        int differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            differing += (pixels[i] & 0xFFFFFF) != (golden[i] & 0xFFFFFF);
        EXPECT_EQ(differing, 0) << file;
    }

    TempDir dir;
    plat::TestClock clock { 0xFFFF0000u };
    CallJournal journal;
    FakeGame game { &journal };
    // The area code's game seam, for the editor's area work.
    ScopedAreaGameBase areaGame;
    FakeNet net { &journal };
    FakeEditor editor { &journal };
    std::unique_ptr<CProgramUiServices> ui;
    std::unique_ptr<CNullWindowSystem> window;
    std::unique_ptr<CTarnServerApp> app;

private:
    std::filesystem::path m_previous;
    // The last presented frame, taken after every run of frames.
    std::vector<uint32_t> m_frame;
    int32_t m_frameWidth = 0, m_frameHeight = 0;
};

// Colour channels within `tolerance` of each other.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}
