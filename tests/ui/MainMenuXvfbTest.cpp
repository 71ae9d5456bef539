// The operator program through SDL on a real X server (Xvfb): after the logos and the boot screen
// the main menu runs in the window, and the screen is photographed (main_menu_xvfb.png beside the
// test).
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"

#include "platform/gfx/ImageIo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Xlib's macros (None, Bool, Status) come last, after every header that may use those names.
#include "support/XWindows.h"
#include <X11/Xutil.h>
#include "support/ReadFile.h"
#include "support/BuildPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class MainMenuXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = xvfb.StartInstalled(); !why.empty())
            GTEST_SKIP() << why << "; the window test is skipped";
        fs::create_directories(dir.File("data"));
        for (const auto& entry : fs::directory_iterator(BinaryDir() + "/data"))
            if (entry.path().extension() == ".bin")
                fs::copy_file(entry.path(), dir.File("data/") + entry.path().filename().string());
        fs::create_directories(dir.File("save"));
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20047\n";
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
    void StartProgram(const std::string& out)
    {
        program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            if (chdir(dir.Path().c_str()) != 0)
                _exit(90);
            setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
            unsetenv("VELDRAN_VIDEO");
            // SDL's video keeps its session-bus connection at exit; see the shell's Xvfb test.
            std::string lsan = "detect_leaks=0";
            if (const char* old = std::getenv("ASAN_OPTIONS"))
                lsan = std::string(old) + ":" + lsan;
            setenv("ASAN_OPTIONS", lsan.c_str(), 1);
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            const std::string program = std::string(BinaryDir()) + "/veldran";
            execl(program.c_str(), "veldran", static_cast<char*>(nullptr));
            _exit(91);
        }
    }
    // The whole screen into `shot`, with the window's corner in x, y; false before the window is mapped.
    bool TakeShot()
    {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (display == nullptr)
            display = XOpenDisplay(xvfb.DisplayName().c_str());
        if (display == nullptr)
            return false;
        const Window root = DefaultRootWindow(display);
        const Window window = FindNamed(display, root, "VELDRAN");
        XWindowAttributes attributes {};
        if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0
            || attributes.map_state != IsViewable)
            return false;
        Window child;
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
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
                shot[static_cast<size_t>(py) * width + static_cast<size_t>(px)] =
                    0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFFu);
        XDestroyImage(image);
        return true;
    }
    // A pixel of the program's client area, 0xRRGGBB.
    uint32_t At(int px, int py) const
    {
        const int sx = x + px, sy = y + py;
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(width) || sy >= static_cast<int>(height))
            return 0xDEADBEEF;
        return shot[static_cast<size_t>(sy) * width + static_cast<size_t>(sx)] & 0xFFFFFF;
    }
    // The running menu: the exit icon's plate has slid home over the black left column and the
    // sky is drawn beside it.
    bool MenuRuns() const { return At(55, 430) != 0 && At(108, 300) == 0 && At(700, 20) != 0; }

    TempDir dir;
    XvfbServer xvfb;
    pid_t program = -1;
    Display* display = nullptr;
    std::vector<uint32_t> shot;
    uint32_t width = 0, height = 0;
    int x = 0, y = 0;
};

TEST_F(MainMenuXvfb, TheRunningMainMenuIsPhotographed)
{
    const std::string out = dir.File("out.txt");
    StartProgram(out);
    // The logos last about 27 s and the boot screen a few more; a busy machine drops part of a tick
    // with each frame, so the wait leaves room.
    bool running = false;
    const auto until = Clock::now() + std::chrono::seconds(150);
    while (!running && Clock::now() < until) {
        ASSERT_EQ(WaitFor(program, 250), -1) << ReadFile(out);
        running = TakeShot() && MenuRuns();
    }
    ASSERT_TRUE(running) << ReadFile(out);
    // A second more of the running phase (the animation and the bars move), then the picture.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(TakeShot());
    EXPECT_TRUE(MenuRuns());
    const std::string path = fs::absolute("main_menu_xvfb.png").string();
    EXPECT_TRUE(plat::gfx::WritePng(path, shot.data(), width, height, false));
    std::printf("screenshot: %s (window at %d,%d)\n", path.c_str(), x, y);
}

} // namespace
