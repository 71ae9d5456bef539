// The hosting console with three players through SDL on a private X server (Xvfb), photographed:
// the picture is kept under the build folder (tests/e2e/operator_console_xvfb.png) and the players'
// rows of the status panel are checked in it. And the windowed program in a child process, ended
// by SIGTERM without the exit confirmation.
#include "OperatorConsoleFixture.h"
#include "OperatorInChild.h"

#include "support/Process.h"
#include "support/Xvfb.h"

#include "draw/FontRenderer.h"
#include "platform/gfx/ImageIo.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "ui/common/WaitBox.h"
#include "ui/console/AreaStatusPanel.h"
#include "ui/console/ServerControlWindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

// Xlib's macros (None, Bool, Status) come last, after every header that may use those names.
#include "support/XWindows.h"
#include <X11/Xutil.h>
#include "support/BuildPaths.h"

// SDL's video keeps buffers of the system libraries it loads (the session bus among them) for the
// life of the process, and those libraries carry no frame pointers to match a suppression against:
// the leak check is off for this one program. The null-backend session runs the same code of ours
// with the check on.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace operator_e2e {
namespace {

class XvfbOperatorConsole : public OperatorConsole {
protected:
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override
    {
        if (const std::string why = xvfb.StartInstalled(); !why.empty()) {
            skipReason = why + "; the photograph is skipped";
            return nullptr;
        }
        setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
        std::string error;
        std::unique_ptr<IWindowSystem> sdl = plat::sdl::CreateSdlWindowSystem(&error);
        if (!sdl)
            skipReason = "SDL cannot use the X server (" + error + "); the photograph is skipped";
        return sdl;
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
        display = nullptr;
        OperatorConsole::TearDown();
        SDL_Quit();
        xvfb.Stop();
    }

    // The whole screen, with the program window's corner in x, y; false before the window shows.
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
        if (frame == 0 || XGetWindowAttributes(display, frame, &attributes) == 0 || attributes.map_state != IsViewable)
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
            return 0;
        return shot[static_cast<size_t>(sy) * width + static_cast<size_t>(sx)] & 0xFFFFFF;
    }
    // Pixels of the rectangle clearly brighter than the row frames' gradient (whose lightest is
    // 0xAAAAAA): the white of a name.
    int BrightPixels(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px) {
                const uint32_t c = At(px, py);
                if ((c >> 16 & 0xFF) > 0xC8 && (c >> 8 & 0xFF) > 0xC8 && (c & 0xFF) > 0xC8)
                    ++n;
            }
        return n;
    }

    XvfbServer xvfb;
    Display* display = nullptr;
    std::vector<uint32_t> shot;
    uint32_t width = 0, height = 0;
    int x = 0, y = 0;
};

TEST_F(XvfbOperatorConsole, TheConsoleWithThreePlayersIsPhotographed)
{
    ServeLobby();
    ASSERT_NO_FATAL_FAILURE(HostSlotZero());
    lobbyThread.join();
    ASSERT_TRUE(served);
    for (const char* name : { "Ann", "Ben", "Cid" })
        Join(name);
    ASSERT_TRUE(Until([&] {
        std::vector<std::string> names = SlotNames();
        return std::count_if(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); }) == 3;
    }));
    CAreaStatusPanel* panel = g_pAreaStatusPanel;
    ASSERT_NE(panel, nullptr);
    // The players' names are drawn white once every window has faded in; a busy X server may show
    // a frame late, so the picture is taken again until the rows show or a minute has passed.
    const std::vector<std::string> names = SlotNames();
    auto rowsDrawn = [&] {
        for (int32_t row = 0; row < CAreaStatusPanel::kRows; ++row) {
            const int left = ::ui::Trunc(panel->RowX()) + 3, top = ::ui::Trunc(panel->RowY(row)) + 3;
            const auto nameWidth = static_cast<int>(g_pFontRenderer->MeasureWidth(names[static_cast<size_t>(row)].c_str()));
            if (BrightPixels(left, top, left + nameWidth, top + static_cast<int>(g_pFontRenderer->GetLineHeight())) < 8)
                return false;
        }
        return true;
    };
    MouseTo(799, 599); // away from the names, which turn blue under the mouse
    EXPECT_TRUE(Until([&] { return TakeShot() && rowsDrawn(); }));
    // Between the names and the numbers the rows show only their gradient.
    for (int32_t row = 0; row < CAreaStatusPanel::kRows; ++row) {
        const int left = ::ui::Trunc(panel->RowX()) + 60, top = ::ui::Trunc(panel->RowY(row)) + 3;
        EXPECT_EQ(BrightPixels(left, top, left + 40, top + 15), 0) << "row " << row;
    }
    const std::string path = std::string(BinaryDir()) + "/tests/e2e/operator_console_xvfb.png";
    EXPECT_TRUE(plat::gfx::WritePng(path, shot.data(), width, height, false));
    std::printf("screenshot: %s (window at %d,%d)\n", path.c_str(), x, y);
}

// SDL's video leaves the program's stop signals in place (it installs its own only where it finds
// none), so a SIGTERM quits at once instead of opening the exit confirmation nobody answers.
class XvfbOperatorInChild : public OperatorInChild {
protected:
    void SetUp() override
    {
        OperatorInChild::SetUp();
        if (const std::string why = xvfb.StartInstalled(); !why.empty())
            GTEST_SKIP() << why;
        setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
    }
    void TearDown() override
    {
        OperatorInChild::TearDown();
        xvfb.Stop();
    }
    std::unique_ptr<IWindowSystem> MakeWindowSystem() override
    {
        std::string error;
        return plat::sdl::CreateSdlWindowSystem(&error);
    }

    XvfbServer xvfb;
};

TEST_F(XvfbOperatorInChild, SigtermEndsTheWindowedProgramWithoutTheExitConfirmation)
{
    StartChild([&] {
        CMainMenuScreen* menu = RunningMenu();
        ASSERT_TRUE(menu != nullptr && menu->currentPhase == MainMenuRunningPhase);
    });
    ASSERT_NO_FATAL_FAILURE(AwaitChildReady());
    if (IsSkipped())
        return;
    kill(child, SIGTERM);
    EXPECT_EQ(AwaitChildExit(30000), 0);
}

} // namespace
} // namespace operator_e2e
