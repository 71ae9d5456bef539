// Real key events on a real X server (Xvfb): the X server hands them to SDL, SDL's keyboard state
// goes through the key table into the program's key state, and the frame window gets its key and
// character messages. Skipped with a message when no X server can be started.
#include "app/GameCore.h"
#include "app/Input.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"

#include "platform/gfx/Backend.h"
#include "platform/input/InputBackend.h"
#include "platform/input/KeyCodes.h"
#include "platform/sdl/SdlWindowSystem.h"

#include "support/Process.h"
#include "support/WaitUntil.h"
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <unistd.h>
#include <vector>

// Xlib's macros (None, Bool, Status) come last, after every header that may use those names.
#include "support/XWindows.h"
#include <X11/Xutil.h>
#include <X11/keysym.h>

// libdbus (SDL talks to the session bus) keeps one buffer for the life of the process; the leak
// check of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace plat::input;

class XvfbKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = xvfb.StartInstalled(); !why.empty())
            GTEST_SKIP() << why << "; the real key event test is skipped";
        const std::string& name = xvfb.DisplayName();
        setenv("DISPLAY", name.c_str(), 1);
        display = XOpenDisplay(name.c_str());
        if (display == nullptr)
            GTEST_SKIP() << "cannot open the X display " << name << "; the real key event test is skipped";
        std::string error;
        windows = plat::sdl::CreateSdlWindowSystem(&error);
        if (!windows)
            GTEST_SKIP() << "SDL cannot use the X server (" << error << "); the real key event test is skipped";
    }

    void TearDown() override
    {
        input.reset();
        if (windows)
            windows->DestroyFrameWindow();
        windows.reset();
        // SDL's own helpers (its session-bus connection) end only with SDL itself.
        SDL_Quit();
        if (display != nullptr)
            XCloseDisplay(display);
        xvfb.Stop();
    }

    // Pumps and polls until `done` holds or the shared wait is over.
    bool PollUntil(const std::function<bool()>& done)
    {
        return WaitUntil([&] {
            windows->PumpEvents();
            WindowMessage m;
            while (windows->PeekMessage(&m))
                messages.push_back(m);
            input->Poll();
            pressed |= input->pressedMask;
            released |= input->releasedMask;
            return done();
        });
    }

    void SendKey(KeySym sym, bool press)
    {
        ::KeyCode code = XKeysymToKeycode(display, sym);
        ASSERT_NE(code, 0) << "no key code for keysym " << sym;
        XEvent event {};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = 0;
        event.xkey.time = ++time;
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        event.xkey.state = 0;
        XSendEvent(display, window, False, press ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(display);
    }

    bool HasMessage(uint32_t message, uintptr_t wParam) const
    {
        for (const WindowMessage& m : messages)
            if (m.message == message && m.wParam == wParam)
                return true;
        return false;
    }

    XvfbServer xvfb;
    Display* display = nullptr;
    ::Window window = 0;
    unsigned long time = 1000;
    std::unique_ptr<IWindowSystem> windows;
    std::unique_ptr<CInput> input;
    std::vector<WindowMessage> messages;
    uint8_t pressed = 0, released = 0;
};

TEST_F(XvfbKeys, RealKeyEventsReachTheKeyState)
{
    ASSERT_TRUE(windows->CreateFrameWindow("VELDRAN KEYS", 800, 600));
    windows->ShowFrameWindow();
    g_appActive.store(1);
    input = std::make_unique<CInput>();
    ASSERT_EQ(input->Init(), 1);
    ASSERT_NE(GetInputBackend().get(), static_cast<InputBackend*>(&GetScriptedInput())) << "the SDL devices are in use";

    XWindowAttributes attributes {};
    WaitUntil([&] {
        windows->PumpEvents();
        window = FindNamed(display, DefaultRootWindow(display), "VELDRAN KEYS");
        return window != 0 && XGetWindowAttributes(display, window, &attributes) != 0
            && attributes.map_state == IsViewable;
    });
    ASSERT_NE(window, 0u) << "the frame window did not appear";

    KeySym keypad9 = XKeysymToKeycode(display, XK_KP_9) != 0 ? XK_KP_9 : XK_KP_Prior;
    SendKey(XK_Return, true);
    SendKey(keypad9, true);
    SendKey(XK_Shift_R, true);
    SendKey(XK_Control_L, true);
    SendKey(XK_Control_L, false);
    SendKey(XK_a, true);
    EXPECT_TRUE(PollUntil([&] {
        return input->IsKeyDown(kKeyReturn) && input->IsKeyDown(kKeyNumpad9) && input->IsKeyDown(kKeyRShift) &&
            input->IsKeyDown(kKeyA);
    })) << "the keys never showed in the key state";
    EXPECT_EQ(pressed & 0x50, 0x50) << "Enter confirms and keypad 9 pages up";
    EXPECT_FALSE(input->IsKeyDown(kKeyLControl));
    EXPECT_TRUE(input->IsShiftDown());
    // The frame window got the key messages, Enter's synthesised character and the typed one.
    EXPECT_TRUE(HasMessage(WM_KEYDOWN, VK_RETURN));
    EXPECT_TRUE(HasMessage(WM_CHAR, 0x0D));
    EXPECT_TRUE(HasMessage(WM_CHAR, 'a'));

    SendKey(XK_Return, false);
    SendKey(keypad9, false);
    SendKey(XK_Shift_R, false);
    SendKey(XK_a, false);
    EXPECT_TRUE(PollUntil([&] {
        return !input->IsKeyDown(kKeyReturn) && !input->IsKeyDown(kKeyNumpad9) && !input->IsKeyDown(kKeyA);
    }));
    EXPECT_EQ(released & 0x50, 0x10) << "keypad 9 never releases page up";

    // The cursor in client coordinates, inside and outside the client area. SDL re-reads the
    // pointer after its own warps (a real mouse tells it through the X server's raw motion).
    int left = 0, top = 0;
    ::Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    for (auto [x, y] : { std::pair { 30, 40 }, std::pair { -5, 650 } }) {
        SDL_WarpMouseGlobal(left + x, top + y);
        EXPECT_TRUE(PollUntil([&] { return input->cursor.x == x && input->cursor.y == y; }))
            << "cursor at " << input->cursor.x << "," << input->cursor.y << " for " << x << "," << y;
    }

    // Full screen over the 1024x768 desktop shows the 800x600 back buffer scaled by 1.28: the
    // cursor reads in back-buffer pixels.
    plat::gfx::PresentParams params;
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    params.windowed = false;
    ASSERT_TRUE(windows->GetGfxBackend()->ApplyPresentParams(params));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(PollUntil([&] {
        windows->GetClientSize(&width, &height);
        return width == 1024 && height == 768;
    })) << "the window is " << width << "x" << height << " in full screen";
    for (auto [x, y] : { std::pair { 512, 384 }, std::pair { 64, 128 } }) {
        XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y);
        XFlush(display);
        int32_t wantX = x * 800 / 1024, wantY = y * 600 / 768;
        EXPECT_TRUE(PollUntil([&] { return input->cursor.x == wantX && input->cursor.y == wantY; }))
            << "cursor at " << input->cursor.x << "," << input->cursor.y << " for " << wantX << "," << wantY;
    }
}

} // namespace
