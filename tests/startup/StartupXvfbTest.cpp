// The start-up screens through SDL on a real X server (Xvfb): the first logo shows in the window,
// and with town.bin missing the program passes the error phases and quits by itself with the
// reason in its output.
#include "support/Process.h"
#include "support/Xvfb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Xlib's macros (None, Bool, Status) come last, after every header that may use those names.
#include "support/XWindows.h"
#include <X11/Xutil.h>
#include "support/ReadFile.h"
#include "support/BuildPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class StartupXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = xvfb.StartInstalled(); !why.empty())
            GTEST_SKIP() << why << "; the window test is skipped";
        displayName = xvfb.DisplayName();
        fs::create_directories(dir.File("data"));
        for (const auto& entry : fs::directory_iterator(BinaryDir() + "/data"))
            if (entry.path().extension() == ".bin" && entry.path().filename() != "town.bin")
                fs::copy_file(entry.path(), dir.File("data/") + entry.path().filename().string());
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
    void StartProgram(const std::string& out)
    {
        program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            if (chdir(dir.Path().c_str()) != 0)
                _exit(90);
            setenv("DISPLAY", displayName.c_str(), 1);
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
            const std::string path = std::string(BinaryDir()) + "/veldran";
            execl(path.c_str(), "veldran", static_cast<char*>(nullptr));
            _exit(91);
        }
    }
    // The colour at the centre of the program's window, once it is mapped; 0 before.
    uint32_t WindowCentre()
    {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (display == nullptr)
            display = XOpenDisplay(displayName.c_str());
        if (display == nullptr)
            return 0;
        const Window root = DefaultRootWindow(display);
        // The FPS task is not made at start-up, so the caption stays the program's name.
        const Window window = FindNamed(display, root, "VELDRAN");
        XWindowAttributes attributes {};
        if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0
            || attributes.map_state != IsViewable)
            return 0;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, root, attributes.width / 2, attributes.height / 2, &x, &y, &child);
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const uint32_t pixel = 0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixel;
    }

    TempDir dir;
    std::string displayName;
    XvfbServer xvfb;
    pid_t program = -1;
    Display* display = nullptr;
};

TEST_F(StartupXvfb, TheLogoShowsAndWithoutTownBinTheProgramQuitsByItself)
{
    const std::string out = dir.File("out.txt");
    StartProgram(out);
    // The first second is black (the program presents frames), then the first logo fades in.
    bool blackSeen = false, logoSeen = false;
    const auto until = Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!logoSeen && Clock::now() < until) {
        const uint32_t centre = WindowCentre();
        if (centre == 0xFF000000u)
            blackSeen = true;
        else if (blackSeen && centre != 0)
            logoSeen = true;
        ASSERT_EQ(WaitFor(program, 50), -1) << ReadFile(out);
    }
    EXPECT_TRUE(blackSeen);
    EXPECT_TRUE(logoSeen);
    // About 31 s; a busy machine drops part of a tick with each frame (see the e2e tests).
    const int status = WaitFor(program, 120000);
    const std::string said = ReadFile(out);
    ASSERT_NE(status, -1) << said;
    program = -1;
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find(dir.File("data/town.bin")), std::string::npos) << said;
}

} // namespace
