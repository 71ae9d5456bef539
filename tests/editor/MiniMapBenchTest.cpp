// The mini-map in the editor on the bench: the red frame of the active view's visible region, read
// from the presented frame; holding the button recentres the view and clamps at the corners; the
// picture the floor views render into its texture; without a world only its frame.
#include "EditorBench.h"

#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "editor/FieldMapView.h"
#include "editor/FloorMapView.h"
#include "editor/MiniMap.h"
#include "editor/PlacementPalette.h"
#include "ui/controls/TabControl.h"
#include "platform/gfx/Resources.h"

#include <string>
#include <vector>

namespace {

class MiniMapBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        mini = g_pMiniMapPanel;
        ASSERT_NE(mini, nullptr);
        world = FindWorld([](CWorldData& w) { return w.Dungeon1() != nullptr && w.Field() != nullptr; });
        ASSERT_NE(world, nullptr);
    }

    // Selects the world in a map mode and brings the mini-map to the top by its title bar.
    void ShowMode(int32_t mode)
    {
        ShowWorld(world, mode);
        RaiseMiniMap();
    }
    void RaiseMiniMap()
    {
        Click(static_cast<int32_t>(mini->x) + 40, static_cast<int32_t>(mini->y) + 8);
        RunFrames(40);
        ASSERT_EQ(mini->alphaByte, 255);
        ASSERT_EQ(editor->activeChild, mini);
    }
    uint32_t ClientProbe(int32_t x, int32_t y) const
    {
        return Probe(static_cast<int32_t>(mini->clientX) + x, static_cast<int32_t>(mini->clientY) + y);
    }
    // The outline's four sides and the pixels just inside and outside its corners.
    void ExpectFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& what) const
    {
        for (int32_t x = x0; x < x1; x += 7) {
            EXPECT_EQ(ClientProbe(x, y0), kRed) << what << " top at " << x;
            EXPECT_EQ(ClientProbe(x, y1), kRed) << what << " bottom at " << x;
        }
        for (int32_t y = y0; y < y1; y += 7) {
            EXPECT_EQ(ClientProbe(x0, y), kRed) << what << " left at " << y;
            EXPECT_EQ(ClientProbe(x1, y), kRed) << what << " right at " << y;
        }
        EXPECT_NE(ClientProbe(x0 + 2, y0 + 2), kRed) << what;
        EXPECT_NE(ClientProbe(x1 - 2, y1 - 2), kRed) << what;
        EXPECT_NE(ClientProbe(x0 - 2, y0 - 2), kRed) << what;
        EXPECT_NE(ClientProbe(x1 + 2, y1 + 2), kRed) << what;
    }
    // Red pixels on the client's left column and top row, where a frame at zoom 0 would lie (the
    // pictures have red of their own inside).
    int RedOnEdges() const
    {
        int red = 0;
        for (int32_t i = 0; i < CMiniMapPanel::kClientSize; ++i)
            red += (ClientProbe(0, i) == kRed ? 1 : 0) + (ClientProbe(i, 0) == kRed ? 1 : 0);
        return red;
    }
    // Holds the left button on a client point of the mini-map for a few frames.
    void HoldAt(int32_t x, int32_t y)
    {
        MouseTo(static_cast<int32_t>(mini->clientX) + x, static_cast<int32_t>(mini->clientY) + y);
        Button(0, true);
        RunFrames(3);
        Button(0, false);
        RunFrames(1);
    }

    CAreaEditorWindow* editor = nullptr;
    CMiniMapPanel* mini = nullptr;
    CWorldData* world = nullptr;
};

TEST_F(MiniMapBench, TheFrameOfAFloorViewFollowsItsZoomAndCentre)
{
    // The editor keeps it at (340, 0), clear of the map views below it.
    EXPECT_EQ(mini->x, editor->clientX + 340.0f);
    EXPECT_EQ(mini->y, editor->clientY);
    EXPECT_GE(mini->x, g_pFloorMapView1->x + g_pFloorMapView1->width);
    ShowMode(1);
    CFloorMapView* view = g_pFloorMapView1;
    ASSERT_NE(view, nullptr);
    RunFrames(1);
    EXPECT_EQ(RedOnEdges(), 0) << "no frame at zoom 0";

    // Factor 1.75: 34285.7 units wide; centred at (20000, 40000) the frame runs (10, 10)-(135, 136).
    view->zoomIndex = 3;
    view->ApplyZoom();
    view->CentreCamera(20000.0f, 40000.0f);
    RunFrames(1);
    ExpectFrame(10, 10, 135, 136, "floor");

    // Held at the top-left corner the view goes to its top-left limit, half a width from both edges.
    HoldAt(0, 0);
    const float half = 60000.0f / 1.75f / 2.0f;
    EXPECT_NEAR(view->CentreX(), half, 1.0f);
    EXPECT_NEAR(view->CentreY(), 60000.0f - half, 1.0f);
    // And at the bottom-right corner to the opposite one; the frame is cut at the last column.
    HoldAt(219, 219);
    EXPECT_NEAR(view->CentreX(), 60000.0f - half, 1.0f);
    EXPECT_NEAR(view->CentreY(), half, 1.0f);
    RunFrames(1);
    EXPECT_EQ(ClientProbe(219, 150), kRed);
}

TEST_F(MiniMapBench, TheFloorViewRendersItsPictureIntoTheMiniMap)
{
    ShowMode(1);
    CFloorMapView* view = g_pFloorMapView1;
    ASSERT_NE(view, nullptr);
    view->RefreshImage();
    plat::gfx::Texture* texture = mini->texture;
    ASSERT_NE(texture, nullptr);
    plat::gfx::LockedRect locked {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, plat::gfx::kLockReadOnly), plat::gfx::Result::Ok);
    // A door cell is 2.5 pixels of the 200 x 200 picture; its middle reads the exit colour.
    int doors = 0, matched = 0;
    for (int32_t cx = 0; cx < 80; ++cx)
        for (int32_t cy = 0; cy < 80; ++cy) {
            const CDungeonGrid::Cell* cell = view->dungeon->Grid().At(cx, cy);
            if (cell->room == nullptr || cell->door == 0)
                continue;
            const auto px = static_cast<int32_t>((static_cast<float>(cx) + 0.5f) * 2.5f);
            const auto py = static_cast<int32_t>((static_cast<float>(cy) + 0.5f) * 2.5f);
            ++doors;
            matched += static_cast<const uint16_t*>(locked.bits)[py * locked.pitch / 2 + px] == 0xFAAA ? 1 : 0;
        }
    texture->UnlockRect(0);
    ASSERT_GT(doors, 0);
    // The picture is the cached one drawn again at 200 x 200 with point sampling: a few door cells
    // on sample boundaries may take their neighbour's colour, most must show.
    EXPECT_GE(matched * 4, doors * 3) << matched << " of " << doors;
}

// The floor views share the field view's cache and the mini-map's texture: whatever drew into them
// last, the field mode shows the field, as a fresh render of it does.
TEST_F(MiniMapBench, TheFieldModeShowsTheFieldAfterADungeonAndAWorldSwitch)
{
    CWorldData* other = FindWorld([&](CWorldData& w) {
        return w.Field() != nullptr && w.Dungeon1() != nullptr && w.Dungeon2() == nullptr
            && w.Dungeon1()->Kind() != world->Dungeon1()->Kind();
    });
    ASSERT_NE(other, nullptr) << "the fixture has fields over a single dungeon of two kinds";
    CPlacementPalette* palette = g_pPlacementPalette;
    ASSERT_NE(palette, nullptr);
    CFieldMapView* view = g_pFieldMapView;
    ASSERT_NE(view, nullptr);
    // What the operator sees of the field view and the mini-map.
    auto shown = [&] {
        std::vector<uint32_t> pixels = Crop(static_cast<int32_t>(view->clientX), static_cast<int32_t>(view->clientY),
                                            CFieldMapView::kClientSize, CFieldMapView::kClientSize);
        const std::vector<uint32_t> mini = Crop(static_cast<int32_t>(this->mini->clientX),
                                                static_cast<int32_t>(this->mini->clientY), 200, 200);
        pixels.insert(pixels.end(), mini.begin(), mini.end());
        return pixels;
    };
    auto fresh = [&] {
        view->RefreshImage();
        RunFrames(1);
        return shown();
    };
    ShowMode(0);

    palette->OnControl(palette->modeTabs[1]);
    RunFrames(2);
    palette->OnControl(palette->modeTabs[0]);
    RunFrames(2);
    ASSERT_EQ(g_pAreaSelectPanel->mapMode, 0);
    std::vector<uint32_t> seen = shown();
    EXPECT_TRUE(seen == fresh()) << "field -> dungeon -> field";

    // The hidden floor view draws the other world's floor as the palette's catalogue changes kind.
    g_pAreaSelectPanel->SelectWorld(other);
    RunFrames(2);
    ASSERT_EQ(g_pAreaSelectPanel->mapMode, 0);
    ASSERT_EQ(view->fieldLayout, other->Field());
    seen = shown();
    EXPECT_TRUE(seen == fresh()) << "a world whose dungeon is of another kind";
}

TEST_F(MiniMapBench, WithoutAWorldOnlyTheFrameShowsAndTheMouseIsIgnored)
{
    g_pAreaSelectPanel->SetMapMode(1);
    RunFrames(2);
    ASSERT_EQ(editor->worldSelected, 0);
    RaiseMiniMap();
    const int32_t cx = static_cast<int32_t>(mini->clientX), cy = static_cast<int32_t>(mini->clientY);
    const std::vector<uint32_t> plain = Crop(cx, cy, 220, 220);
    CFloorMapView* view = g_pFloorMapView1;
    view->zoomIndex = 3;
    view->ApplyZoom();
    view->CentreCamera(30000.0f, 30000.0f);
    HoldAt(0, 0);
    EXPECT_NEAR(view->CentreX(), 30000.0f, 0.01f);
    EXPECT_NEAR(view->CentreY(), 30000.0f, 0.01f);
    EXPECT_EQ(RedOnEdges(), 0);

    // With a world the picture and the frame show; once the world goes, the plain client again,
    // though the texture still holds the last picture.
    ShowMode(1);
    RunFrames(1);
    EXPECT_NE(Crop(cx, cy, 220, 220), plain);
    g_pAreaSelectPanel->SelectWorld(nullptr);
    RunFrames(2);
    ASSERT_EQ(editor->worldSelected, 0);
    EXPECT_EQ(Crop(cx, cy, 220, 220), plain);
}

} // namespace
