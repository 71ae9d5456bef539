// The area editor with the object tool open, through SDL on a private X server (Xvfb), photographed
// (tests/editor/editor_object_tool_xvfb.png under the build folder; tools/screenshots.sh collects it
// with the main menu's and the hosting console's). The program runs in process on the bench's fakes
// of the game and the network, with the scripted input devices; the X server shows its frames.
#include "../app/FakeServices.h"
#include "support/AppInFolder.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/Xvfb.h"

#include "app/Input.h"
#include "app/ServerCore.h"
#include "app/TarnServerApp.h"
#include "area/AreaData.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "data/SystemSettings.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/EditorServices.h"
#include "editor/FloorMapView.h"
#include "editor/ObjectPlacementTool.h"
#include "platform/Time.h"
#include "platform/gfx/ImageIo.h"
#include "platform/input/InputBackend.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "ui/ProgramUiServices.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/Button.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

// Xlib's macros (None, Bool, Status) come last, after every header that may use those names.
#include "support/XWindows.h"
#include <X11/Xutil.h>
#include "support/BuildPaths.h"

// SDL's video keeps buffers of the system libraries it loads for the life of the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class EditorXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string xvfbPath = FindProgram("Xvfb");
        if (xvfbPath.empty())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb); the photograph is skipped";
        if (!xvfb.Start(xvfbPath))
            GTEST_SKIP() << "Xvfb did not start; the photograph is skipped";
        setenv("DISPLAY", xvfb.DisplayName().c_str(), 1);
        std::string error;
        window = plat::sdl::CreateSdlWindowSystem(&error);
        if (!window)
            GTEST_SKIP() << "SDL cannot use the X server (" << error << "); the photograph is skipped";
        const std::string build = BinaryDir();
        fs::copy(build + "/run-template", dir.Path(), fs::copy_options::recursive);
        fs::copy(build + "/data", dir.File("data"), fs::copy_options::recursive);
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20048\n";
        previous = fs::current_path();
        fs::current_path(dir.Path());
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
        g_pInput->Init(std::shared_ptr<plat::input::InputBackend>(&plat::input::GetScriptedInput(),
                                                                [](plat::input::InputBackend*) { }));
        InstallAreaEditor(services);
        ASSERT_TRUE(services.AllocEditorScratch());
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
        app.reset();
        window.reset();
        if (ui) {
            services.FreeEditorScratch();
            RemoveAreaEditor();
        }
        ui.reset();
        g_makeTextureCache = nullptr;
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
        plat::SetClock(nullptr);
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
        if (!previous.empty())
            fs::current_path(previous);
        SDL_Quit();
        xvfb.Stop();
    }

    void Frames(int n, uint32_t stepMs = 17)
    {
        int code = -1;
        for (int i = 0; i < n; ++i) {
            clock.Advance(stepMs);
            ASSERT_TRUE(app->RunOnce(&code)) << "the loop ended with " << code;
        }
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
    uint32_t At(int px, int py) const
    {
        const int sx = x + px, sy = y + py;
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(width) || sy >= static_cast<int>(height))
            return 0xDEADBEEF;
        return shot[static_cast<size_t>(sy) * width + static_cast<size_t>(sx)] & 0xFFFFFF;
    }

    XvfbServer xvfb;
    TempDir dir;
    fs::path previous;
    plat::TestClock clock { 0xFFFF0000u };
    CallJournal journal;
    FakeGame game { &journal };
    FakeNet net { &journal };
    CEditorServices services;
    std::unique_ptr<CProgramUiServices> ui;
    std::unique_ptr<IWindowSystem> window;
    std::unique_ptr<CTarnServerApp> app;
    Display* display = nullptr;
    std::vector<uint32_t> shot;
    uint32_t width = 0, height = 0;
    int x = 0, y = 0;
};

TEST_F(EditorXvfb, TheObjectToolOverTheEditorIsPhotographed)
{
    // A click skips the logos; then the boot screen and the menu's reveal.
    Click(799, 599);
    for (int n = 0; n < 3000 && g_pMainMenuScreen == nullptr; ++n)
        Frames(1, 250);
    CMainMenuScreen* menu = g_pMainMenuScreen;
    ASSERT_NE(menu, nullptr);
    for (int n = 0; n < 400 && menu->currentPhase != MainMenuRunningPhase; ++n)
        Frames(1);
    ASSERT_TRUE(CreateMainMenuIconWindow(MENU_ICON_EDITOR));
    Frames(40);
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->NewAreaRecord(), 1);
    ASSERT_EQ(editor->area->LoadAreaData(0), 1) << editor->area->GetLoadFailure();
    editor->SetSlot(0);
    editor->UpdateCommandStates();
    CWorldData* world = nullptr;
    for (CWorldData* w : editor->area->Worlds())
        if (world == nullptr && w->Dungeon1() != nullptr && w->Dungeon1()->Floor(0) != nullptr)
            world = w;
    ASSERT_NE(world, nullptr);
    g_pAreaSelectPanel->SelectWorld(world);
    g_pAreaSelectPanel->SetMapMode(1);
    Frames(10);
    CFloorMapView* view = g_pFloorMapView1;
    ASSERT_NE(view, nullptr);
    const auto& rooms = world->Dungeon1()->Floor(0)->Rooms();
    ASSERT_FALSE(rooms.empty());
    view->OnContextMenuCommand(1, 0);
    Frames(40);
    auto* tool = dynamic_cast<CObjectPlacementTool*>(editor->dialogChild);
    ASSERT_NE(tool, nullptr);
    // The mouse over a scroll button: its tooltip shows in the picture.
    const CButton* b = tool->scrollUpButton;
    plat::input::GetScriptedInput().SetCursor(::ui::Trunc(tool->clientX + b->x) + b->width / 2,
                                              ::ui::Trunc(tool->clientY + b->y) + b->height / 2);
    Frames(20);

    // The tool's left frame line, in the focused frame's olive (0x808000, or its nearest 16-bit
    // colour), where the tool belongs; a busy X server may show a frame late, so the picture is
    // taken again until it does.
    auto Olive = [](uint32_t c) {
        const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF), bl = static_cast<int>(c & 0xFF);
        return r >= 0x7C && r <= 0x86 && g >= 0x7C && g <= 0x84 && bl <= 4;
    };
    const int fx = ::ui::Trunc(tool->x), fy = ::ui::Trunc(tool->y) + 100;
    const auto until = Clock::now() + std::chrono::seconds(60);
    bool shown = false;
    while (!shown && Clock::now() < until) {
        Frames(1);
        shown = TakeShot() && Olive(At(fx, fy));
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(shown) << "the tool's frame at (" << fx << ", " << fy << ")";
    const std::string path = std::string(BinaryDir()) + "/tests/editor/editor_object_tool_xvfb.png";
    EXPECT_TRUE(plat::gfx::WritePng(path, shot.data(), width, height, false));
    std::printf("screenshot: %s (window at %d,%d)\n", path.c_str(), x, y);
}

} // namespace
