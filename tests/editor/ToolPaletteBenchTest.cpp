// The map tool palette and the select panel's map modes in the editor on the bench, with test
// panels that carry the floor-map camera and stand in for the map views: the button states by
// world and zoom, the key repeat across the clock's wrap, and the viewer target's map modes and
// floors (the real floor view goes along).
#include "EditorBench.h"

#include "app/UiCalls.h"
#include "editor/FloorMapView.h"
#include "editor/MapToolPalette.h"
#include "editor/MapViewCamera.h"
#include "platform/input/KeyCodes.h"
#include "ui/controls/Button.h"
#include "ui/controls/TabControl.h"

namespace {

using namespace plat::input;

// A map view stand-in: a panel with the floor-map camera, registered for its map mode.
class CameraPanel : public CPanelWindow, public CFloorMapCamera {
public:
    explicit CameraPanel(int32_t m)
        : mode(m)
    {
        MapViewOf(mode) = { this, this };
    }
    ~CameraPanel() override { MapViewOf(mode) = {}; }
    void Open() override
    {
        CWindowBase::Open();
        runningPhase = EmptyHook;
        state = WINDOW_SHOWN;
        SetClientSize(100, 100);
    }
    int32_t mode;
};

class PaletteBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        for (int32_t m = 0; m < kMapModeCount; ++m) {
            views[m] = new CameraPanel(m);
            editor->AddPanel(views[m]);
            views[m]->PlaceInParent(editor, 0, 184);
        }
        palette = g_pMapToolPalette;
        ASSERT_NE(palette, nullptr);
        editor->SetActivePanel(palette);
        RunFrames(2);
    }
    void TearDown() override
    {
        ReleaseKeys();
        EditorBench::TearDown();
    }
    void Hold(uint8_t key, bool down) { GetScriptedInput().SetKey(key, down); }
    void ReleaseKeys() { GetScriptedInput().ReleaseAllKeys(); }
    // The states of up, down, left, right, zoom in, zoom out as "UDLRIO" with '-' for disabled.
    std::string States() const
    {
        std::string out;
        const char* names = "UDLRIO";
        CButton* buttons[] = { palette->scrollUp, palette->scrollDown, palette->scrollLeft,
                               palette->scrollRight, palette->zoomIn, palette->zoomOut };
        for (int i = 0; i < 6; ++i)
            out += buttons[i]->enabled ? names[i] : '-';
        return out;
    }
    CFloorMapCamera* Camera() const { return views[g_pAreaSelectPanel->mapMode]; }

    CAreaEditorWindow* editor = nullptr;
    CMapToolPalette* palette = nullptr;
    CameraPanel* views[kMapModeCount] = {};
};

TEST_F(PaletteBench, ButtonStatesFollowTheWorldAndTheZoom)
{
    EXPECT_EQ(States(), "------") << "no world selected";
    LoadSlot(editor);
    g_pAreaSelectPanel->SelectWorld(editor->area->Worlds()[0]);
    struct Case {
        int8_t zoom;
        float cx, cy;
        const char* states;
    };
    const Case cases[] = {
        { 0, 30000, 30000, "----I-" },
        { 1, 30000, 30000, "UDLRIO" },
        { 3, 0, 0, "U--RIO" },
        { 5, 60000, 60000, "-DL-IO" },
        { 6, 30000, 30000, "UDLR-O" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.zoom));
        Camera()->zoomIndex = c.zoom;
        Camera()->ApplyZoom();
        Camera()->CentreCamera(c.cx, c.cy);
        Camera()->UpdateScrollFlags();
        RunFrames(1);
        EXPECT_EQ(States(), c.states);
    }
    // The buttons act on the camera; zoom in at 6 stays at 6.
    palette->OnControl(palette->zoomIn);
    EXPECT_EQ(Camera()->zoomIndex, 6);
    palette->OnControl(palette->zoomOut);
    EXPECT_EQ(Camera()->zoomIndex, 5);
    const float y = Camera()->CentreY();
    palette->OnControl(palette->scrollDown);
    EXPECT_FLOAT_EQ(Camera()->CentreY(), y - 500.0f);
}

TEST_F(PaletteBench, HeldKeysRepeatAcrossTheClockWrapEvenWithButtonsDisabled)
{
    // No world: every button is off, the keys still reach the current camera.
    ASSERT_EQ(States(), "------");
    CFloorMapCamera* camera = views[0];
    camera->zoomIndex = 6;
    camera->ApplyZoom();
    camera->CentreCamera(10000, 30000);
    clock.Set(0xFFFFFFFFu - 100);
    palette->lastKeyScroll = clock.Now();
    palette->lastKeyZoom = clock.Now();
    Hold(kKeyRight, true);
    // 30 frames of 10 ms: 300 ms over the wrap, a scroll every 50 ms.
    RunFrames(30, 10);
    Hold(kKeyRight, false);
    EXPECT_FLOAT_EQ(camera->CentreX(), 10000.0f + 6 * 500.0f);

    camera->zoomIndex = 2;
    camera->ApplyZoom();
    Hold(kKeyPrior, true);
    RunFrames(1, 10);
    EXPECT_EQ(camera->zoomIndex, 3) << "the press edge zooms at once";
    RunFrames(19, 10);
    EXPECT_EQ(camera->zoomIndex, 3) << "held: the next zoom waits 200 ms";
    RunFrames(1, 10);
    EXPECT_EQ(camera->zoomIndex, 4);
    RunFrames(100, 10);
    EXPECT_EQ(camera->zoomIndex, 6) << "the keys stop at 6";
    Hold(kKeyPrior, false);
    RunFrames(1, 10);
    Hold(kKeyNext, true);
    RunFrames(1, 10);
    EXPECT_EQ(camera->zoomIndex, 5);
    Hold(kKeyNext, false);
}

TEST_F(PaletteBench, MapModesFollowTheWorldAndTheViewer)
{
    LoadSlot(editor);
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    CWorldData* withField = nullptr;
    CWorldData* twoDungeons = nullptr;
    for (CWorldData* w : editor->area->Worlds()) {
        if (w->Field() != nullptr && withField == nullptr)
            withField = w;
        if (w->Field() == nullptr && w->Dungeon2() != nullptr && twoDungeons == nullptr)
            twoDungeons = w;
    }
    if (twoDungeons == nullptr) {
        // A world of field type 4: two dungeons and no field.
        for (int32_t id3 = 0; id3 < 900 && twoDungeons == nullptr; ++id3) {
            CWorldData* w = editor->area->AddWorld(withField->Id1(), withField->Id2(), id3);
            if (w != nullptr && w->Field() == nullptr && w->Dungeon2() != nullptr)
                twoDungeons = w;
        }
    }
    ASSERT_NE(withField, nullptr);
    ASSERT_NE(twoDungeons, nullptr);
    panel->FillWorldList(nullptr);

    panel->SelectWorld(twoDungeons);
    EXPECT_EQ(panel->mapMode, 1) << "no field: the first dungeon's view";
    EXPECT_EQ(views[1]->state, WINDOW_SHOWN);
    EXPECT_EQ(views[0]->state, WINDOW_HIDDEN);

    // A dragged view keeps its place when the mode changes.
    views[1]->MoveTo(40, 250);
    auto target = [](int32_t kind, int32_t dungeon, int32_t floor) {
        ViewerTarget t {};
        t.values[0] = kind;
        t.values[3] = dungeon;
        t.values[4] = floor;
        return t;
    };
    PostSetViewerTarget(target(2, 1, 0));
    RunFrames(2);
    EXPECT_EQ(panel->mapMode, 2);
    EXPECT_EQ(views[2]->state, WINDOW_SHOWN);
    EXPECT_EQ(views[2]->x, 40.0f);
    EXPECT_EQ(views[2]->y, 250.0f);
    // A walk down to another floor keeps the mode; the floor view goes along, its tool back to 0.
    ASSERT_GT(twoDungeons->Dungeon2()->FloorCount(), 3);
    CFloorMapView* floors = g_pFloorMapView2;
    ASSERT_NE(floors, nullptr);
    panel->SetFloorTool(1);
    PostSetViewerTarget(target(2, 1, 3));
    RunFrames(2);
    EXPECT_EQ(panel->mapMode, 2);
    EXPECT_EQ(floors->GetCurrentFloor(), 3);
    EXPECT_EQ(floors->tabControl->selectedTab, floors->tabs[3]);
    EXPECT_EQ(panel->floorTool, 0);
    // A floor the dungeon does not have is not followed.
    PostSetViewerTarget(target(2, 1, twoDungeons->Dungeon2()->FloorCount()));
    RunFrames(2);
    EXPECT_EQ(floors->GetCurrentFloor(), 3);
    // This world has no field: a field target is not followed.
    PostSetViewerTarget(target(1, 0, 0));
    RunFrames(2);
    EXPECT_EQ(panel->mapMode, 2);

    panel->SelectWorld(withField);
    EXPECT_EQ(panel->mapMode, withField->Dungeon2() != nullptr ? 1 : 0);
    PostSetViewerTarget(target(1, 0, 0));
    RunFrames(2);
    EXPECT_EQ(panel->mapMode, 0);
    // Without a selected world nothing is followed.
    panel->SelectWorld(nullptr);
    PostSetViewerTarget(target(2, 0, 0));
    RunFrames(2);
    EXPECT_EQ(panel->mapMode, 0);
}

} // namespace
