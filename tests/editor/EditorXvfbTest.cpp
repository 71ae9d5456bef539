// The area editor with the object tool open, through SDL on a private X server (Xvfb), photographed
// (tests/editor/editor_object_tool_xvfb.png under the build folder; tools/screenshots.sh collects it
// with the main menu's and the hosting console's). The program runs in process on the bench's fakes
// of the game and the network, with the scripted input devices; the X server shows its frames.
#include "area/AreaData.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorServices.h"
#include "editor/FloorMapView.h"
#include "editor/ObjectPlacementTool.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/controls/Button.h"
#include "ui/window/UiFrame.h"

// Last: the X headers it brings define macros (None, Bool, Status, DisplayWidth) that clash.
#include "../ui/XvfbBench.h"

// SDL's video keeps buffers of the system libraries it loads for the life of the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

class EditorXvfb : public XvfbBench {
protected:
    void SetUp() override
    {
        XvfbBench::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallAreaEditor(services);
        installed = services.AllocEditorScratch();
        ASSERT_TRUE(installed);
    }
    void TearDown() override
    {
        // The windows go with the application, while the editor's hooks still stand.
        app.reset();
        if (installed) {
            services.FreeEditorScratch();
            RemoveAreaEditor();
        }
        XvfbBench::TearDown();
    }

    CEditorServices services;
    bool installed = false;
};

TEST_F(EditorXvfb, TheObjectToolOverTheEditorIsPhotographed)
{
    ASSERT_NE(RunningMenu(), nullptr);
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
    plat::input::GetScriptedInput().SetCursor(
        ::ui::Trunc(tool->clientX + b->x) + b->width / 2, ::ui::Trunc(tool->clientY + b->y) + b->height / 2);
    Frames(20);

    // The tool's left frame line, in the focused frame's olive, where the tool belongs.
    const int fx = ::ui::Trunc(tool->x), fy = ::ui::Trunc(tool->y) + 100;
    EXPECT_TRUE(PhotographWhen([&] { return Near(At(fx, fy), 0x808000); }))
        << "the tool's frame at " << fx << ", " << fy;
    SavePicture("tests/editor/editor_object_tool_xvfb.png");
}

} // namespace
