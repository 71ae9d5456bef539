// The editor's background left out under the map view's and the mini-map's opaque composites: after
// every kind of change (a pick, drag steps taken and refused, a drop, zoom and scroll, the cached
// image redrawn) a frame with the covers presents the same editor as a frame drawing the whole
// background. The background's pieces around the covers are checked pixel by pixel.
#include "EditorBench.h"

#include "app/DisplayDevice.h"
#include "area/FieldLayout.h"
#include "editor/EditorCovers.h"
#include "editor/FieldMapView.h"
#include "editor/MiniMap.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace plat::gfx;

class EditorCoversBench : public EditorBench {
protected:
    void TearDown() override
    {
        g_opaqueEditorCovers = true;
        EditorBench::TearDown();
    }
    std::vector<uint32_t> ClientOf(const CWindowBase& w) const
    {
        return Crop(static_cast<int32_t>(w.clientX), static_cast<int32_t>(w.clientY),
                    static_cast<uint32_t>(w.clientWidth), static_cast<uint32_t>(w.clientHeight));
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    }
    CFieldMapView* view = nullptr;
};

TEST_F(EditorCoversBench, TheBackgroundLeftOutUnderTheCompositesShowsNowhere)
{
    CAreaEditorWindow* editor = OpenLoadedEditor();
    ASSERT_NE(editor, nullptr);
    CWorldData* world = FindWorld([](CWorldData& w) {
        return w.Field() != nullptr && FirstOfType(*w.Field(), 1) != nullptr && FirstOfType(*w.Field(), 3) != nullptr;
    });
    ASSERT_NE(world, nullptr);
    ShowWorld(world, 0);
    view = g_pFieldMapView;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(g_pMiniMapPanel, nullptr);
    CFieldLayout* field = world->Field();
    CFieldObject* large = field->AnchorAt(FirstOfType(*field, 1)->x, FirstOfType(*field, 1)->z);
    const CFieldObject* rock = FirstOfType(*field, 3);
    // The map view on top, so the presses reach it.
    editor->RemoveChild(view);
    editor->AppendChild(view);
    editor->SetActivePanel(view);
    RunFrames(5);
    // The screen point over a cell's middle at zoom 0 (the field is mirrored in x).
    auto cellPoint = [&](int32_t cx, int32_t cz) {
        const float s = 48000.0f / 336.0f;
        const float mx = 168.0f - ((static_cast<float>(cx) + 0.5f) * 1200.0f - 24000.0f) / s;
        const float my = 168.0f + ((static_cast<float>(cz) + 0.5f) * 1200.0f - 24000.0f) / s;
        return std::make_pair(static_cast<int32_t>(view->clientX + mx), static_cast<int32_t>(view->clientY + my));
    };
    const auto grab = cellPoint(large->x, large->z);
    const auto onRock = cellPoint(rock->x, rock->z);
    const auto free = cellPoint(large->x == 20 ? 21 : 20, 38);
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        { "nothing changed", [] {} },
        { "object picked", [&] { MouseTo(grab.first, grab.second); Button(0, true); } },
        { "held, nothing changed", [] {} },
        { "drag refused on a rock", [&] { MouseTo(onRock.first, onRock.second); } },
        { "drag step taken", [&] { MouseTo(free.first, free.second); } },
        { "dropped", [&] { Button(0, false); } },
        { "zoom 3", [&] { view->zoomIndex = 3; view->ApplyZoom(); } },
        { "scrolled", [&] { view->ScrollLeft(); view->ScrollUp(); } },
        { "picked at zoom 3", [&] { view->PickObjectAt(large->x, large->z); view->dragging = 0; } },
        { "cached image redrawn", [&] { field->SetHeight(0, 0, field->GetHeight(0, 0) + 2048.0f); view->RecolourTerrain(); view->RefreshImage(); } },
        { "back to zoom 0", [&] { view->zoomIndex = 0; view->ApplyZoom(); } },
    };
    for (const auto& [name, change] : steps) {
        change();
        g_opaqueEditorCovers = true;
        // The panels follow some changes a frame later (the palettes' states).
        RunFrames(2);
        CoverRect covers[2];
        EXPECT_EQ(OpaqueEditorCovers(covers), 2) << name;
        const std::vector<uint32_t> covered = ClientOf(*editor);
        g_opaqueEditorCovers = false;
        RunFrames(1);
        EXPECT_EQ(Differing(covered, ClientOf(*editor)), 0) << name;
    }
    EXPECT_NE(view->heldObject, nullptr);
}

} // namespace

namespace {

// Pixel centres inside the rectangle (a quad's coverage on the device).
bool Covers(const CoverRect& r, int32_t x, int32_t y)
{
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    return cx >= r.x0 && cx < r.x1 && cy >= r.y0 && cy < r.y1;
}

TEST(EditorCovers, ThePiecesCoverTheAreaOutsideTheCoversOnce)
{
    const CoverRect area { 2.0f, 42.0f, 90.0f, 87.0f };
    const std::vector<std::pair<std::string, std::vector<CoverRect>>> cases = {
        { "none", {} },
        { "inside", { { 10.0f, 50.0f, 40.0f, 70.0f } } },
        { "across an edge and a corner", { { 0.0f, 60.0f, 30.0f, 100.0f }, { 80.0f, 30.0f, 120.0f, 50.0f } } },
        { "overlapping", { { 10.0f, 50.0f, 40.0f, 70.0f }, { 30.0f, 60.0f, 60.0f, 86.0f } } },
        { "fractional edges", { { 10.5f, 50.25f, 40.75f, 70.5f } } },
        { "the whole area", { { 0.0f, 0.0f, 100.0f, 100.0f } } },
        { "outside", { { 95.0f, 0.0f, 99.0f, 10.0f } } },
    };
    for (const auto& [name, covers] : cases) {
        CoverRect pieces[16];
        const int32_t n = SubtractCovers(area, covers.data(), static_cast<int32_t>(covers.size()), pieces, 16);
        ASSERT_GE(n, 0) << name;
        int wrong = 0;
        for (int32_t y = 30; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x) {
                bool covered = false;
                for (const CoverRect& c : covers)
                    covered = covered || Covers(c, x, y);
                const int expected = Covers(area, x, y) && !covered ? 1 : 0;
                int drawn = 0;
                for (int32_t i = 0; i < n; ++i)
                    drawn += Covers(pieces[i], x, y) ? 1 : 0;
                wrong += drawn != expected ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << name;
    }
    // Too little room: the caller draws the area whole.
    const CoverRect inside { 10.0f, 50.0f, 40.0f, 70.0f };
    CoverRect few[2];
    EXPECT_EQ(SubtractCovers(area, &inside, 1, few, 2), -1);
}

} // namespace
