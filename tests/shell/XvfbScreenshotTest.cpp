// The operator program on a real X server (Xvfb): its window opens at 800x600 titled "VELDRAN",
// shows the presented frame, is photographed, and closes on SIGTERM through the close handling.
#include "support/Process.h"
#include "support/Xvfb.h"
#include "support/TempDir.h"

#include "data/SystemSettings.h"

#include "platform/gfx/ImageIo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Xlib's macros (None, Bool, Status) come last, after every header that may use those names.
#include "support/XWindows.h"
#include <X11/Xutil.h>
#include "support/BuildPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

class XvfbShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A white root, so the program's (black) frame stands out where its window is.
        if (const std::string why = xvfb.StartInstalled({ "-wr" }); !why.empty())
            GTEST_SKIP() << why << "; the window test is skipped";
        displayName = xvfb.DisplayName();

        std::filesystem::create_directories(dir.File("data"));
        for (const char* name : { "text.bin", "pack.bin" })
            std::filesystem::copy_file(std::string(BinaryDir()) + "/data/" + name, dir.File("data/") + name);
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20042\n";
    }

    void TearDown() override
    {
        if (program > 0) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        if (display != nullptr)
            XCloseDisplay(display);
        xvfb.Stop();
    }

    void StartProgram()
    {
        program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            if (chdir(dir.Path().c_str()) != 0)
                _exit(90);
            setenv("DISPLAY", displayName.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
            unsetenv("VELDRAN_VIDEO");
            // Under the sanitizers the leak check is off for this one run: SDL's video keeps its
            // session-bus connection (libdbus) at exit, and those libraries carry no frame
            // pointers to match a suppression against. Our own code's leaks are checked by the
            // null-backend tests, which run the same start-up and shut-down.
            std::string lsan = "detect_leaks=0";
            if (const char* old = std::getenv("ASAN_OPTIONS"))
                lsan = std::string(old) + ":" + lsan;
            setenv("ASAN_OPTIONS", lsan.c_str(), 1);
            std::string path = std::string(BinaryDir()) + "/veldran";
            execl(path.c_str(), "veldran", static_cast<char*>(nullptr));
            _exit(91);
        }
    }

    // Waits until the program's window is mapped at `width` pixels (0: any); its place in x, y.
    void WaitForWindow(int width)
    {
        // Windows come and go while the tree is searched (the program's helper windows); an error
        // about a window that just went away must not end the test process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (display == nullptr)
            display = XOpenDisplay(displayName.c_str());
        ASSERT_NE(display, nullptr);
        Window root = DefaultRootWindow(display);
        Window window = 0;
        auto until = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (Clock::now() < until) {
            window = FindNamed(display, root, "VELDRAN");
            if (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
                attributes.map_state == IsViewable && (width == 0 || attributes.width == width))
                break;
            window = 0;
            ASSERT_EQ(WaitFor(program, 50), -1) << "the program ended before its window opened";
        }
        ASSERT_NE(window, 0u) << "no window titled VELDRAN of width " << width << " (last seen: "
                              << attributes.width << "x" << attributes.height << ", map state "
                              << attributes.map_state << ")";
        Window child;
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    }

    // Photographs the whole screen and keeps the picture beside the test. A busy machine may not have
    // shown the first frames yet: the shot is taken again until `ready` holds or the wait is over.
    void Photograph(const char* name, const std::function<bool()>& ready = {})
    {
        auto until = Clock::now() + std::chrono::milliseconds(kWaitMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ASSERT_NO_FATAL_FAILURE(TakeShot());
        } while (ready && !ready() && Clock::now() < until);
        std::string path = std::filesystem::absolute(name).string();
        EXPECT_TRUE(plat::gfx::WritePng(path, shot.data(), shotWidth, shotHeight, false));
        std::printf("screenshot: %s (window at %d,%d)\n", path.c_str(), x, y);
    }

    void TakeShot()
    {
        Window root = DefaultRootWindow(display);
        XWindowAttributes rootAttributes {};
        XGetWindowAttributes(display, root, &rootAttributes);
        XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(rootAttributes.width),
                                  static_cast<unsigned>(rootAttributes.height), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        shotWidth = static_cast<uint32_t>(image->width);
        shotHeight = static_cast<uint32_t>(image->height);
        shot.assign(static_cast<size_t>(shotWidth) * shotHeight, 0);
        for (int py = 0; py < image->height; ++py)
            for (int px = 0; px < image->width; ++px)
                shot[static_cast<size_t>(py) * shotWidth + px] =
                    0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFFu);
        XDestroyImage(image);
    }

    uint32_t At(int px, int py) const { return shot[static_cast<size_t>(py) * shotWidth + px]; }

    // SIGTERM is the close box here: before the main menu it quits.
    void StopProgram()
    {
        kill(program, SIGTERM);
        int status = WaitFor(program, kWaitMs);
        EXPECT_EQ(status, 0);
        if (status != -1)
            program = -1;
    }

    TempDir dir;
    std::string displayName;
    XvfbServer xvfb;
    pid_t program = -1;
    Display* display = nullptr;
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    std::vector<uint32_t> shot;
    uint32_t shotWidth = 0, shotHeight = 0;
};

TEST_F(XvfbShell, WindowOpensIsPhotographedAndCloses)
{
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(WaitForWindow(800));
    EXPECT_EQ(attributes.width, 800);
    EXPECT_EQ(attributes.height, 600);
    // The first logo draws at the centre only; outside it the frame is black for its first seconds.
    ASSERT_NO_FATAL_FAILURE(Photograph("veldran_xvfb.png", [&] { return At(x + 400, y + 20) == 0xFF000000u; }));
    // The window's area shows the frame over the white root.
    EXPECT_EQ(At(x + 400, y + 20), 0xFF000000u);
    EXPECT_EQ(At(x + 5, y + 5), 0xFF000000u);
    EXPECT_EQ(At(x + 794, y + 594), 0xFF000000u);
    if (x > 2) {
        EXPECT_EQ(At(x - 2, y + 300), 0xFFFFFFFFu);
    }
    if (x + 802 < static_cast<int>(shotWidth)) {
        EXPECT_EQ(At(x + 802, y + 300), 0xFFFFFFFFu);
    }
    StopProgram();
}

// The full-screen road through SDL: the start succeeds (a failure would end in the error box and
// never show the window), frames come and the program stops cleanly. Xvfb has no window manager
// to carry full screen out, so the window's size there proves nothing.
TEST_F(XvfbShell, FullScreenRoadStartsAndStops)
{
    CSystemSettings settings;
    settings.SetDirectory(dir.Path());
    settings.width = 800;
    settings.height = 600;
    settings.format = 23;
    settings.fullScreen = 1;
    settings.vsync = 1;
    ASSERT_EQ(settings.Save(), 1);
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(WaitForWindow(0));
    ASSERT_NO_FATAL_FAILURE(
        Photograph("veldran_xvfb_fullscreen.png", [&] { return At(x + 400, y + 20) == 0xFF000000u; }));
    EXPECT_EQ(At(x + 400, y + 20), 0xFF000000u);
    EXPECT_EQ(WaitFor(program, 0), -1);
    StopProgram();
}

} // namespace
