// The field-map view's drawing on the bench: the terrain shade read from the cached image for a
// height fixture, the icons' geometry as the device received it (mirrored like the view, tree
// groups part by part, the main structure's marker), the back-buffer corner left as it was, the
// event badge's blink, and the mini-map's frame and corner clamp for the field.
#include "EditorBench.h"

#include "app/DisplayDevice.h"
#include "app/SystemTextures.h"
#include "area/FieldLayout.h"
#include "area/FieldObjectIcons.h"
#include "editor/EditorLinks.h"
#include "editor/FieldMapView.h"
#include "editor/MiniMap.h"
#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace plat::gfx;

struct Uv {
    float u0, v0, u1, v1;
};

Uv AtlasUv(const FieldIconRect& r)
{
    return { r.x / 512.0f, r.y / 512.0f, (r.x + r.w) / 512.0f, (r.y + r.h) / 512.0f };
}

class FieldMapDrawBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
    }

    // The first world whose field passes the test, shown in the field view.
    template <typename Test>
    CFieldLayout* ShowField(Test test)
    {
        CWorldData* w = FindWorld([&](CWorldData& c) { return c.Field() != nullptr && test(*c.Field()); });
        if (w == nullptr)
            return nullptr;
        ShowWorld(w, 0);
        view = g_pFieldMapView;
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(view != nullptr ? view->fieldLayout : nullptr, w->Field());
        return w->Field();
    }

    // The vertices of every draw of one cached-image refresh.
    std::vector<RecordedVertex> RecordRefresh()
    {
        CallRecorder recorder;
        g_pD3DDevice->SetRecorder(&recorder);
        view->RefreshImage();
        g_pD3DDevice->SetRecorder(nullptr);
        std::vector<RecordedVertex> all;
        for (const RecordedCall* draw : recorder.Draws())
            all.insert(all.end(), draw->vertices.begin(), draw->vertices.end());
        return all;
    }
    // Whether a ground quad from (xa, za) with uv (u0, v0) to (xb, zb) with (u1, v1) was drawn.
    static bool HasQuad(const std::vector<RecordedVertex>& v, float xa, float za, float xb, float zb, const Uv& uv)
    {
        auto has = [&](float x, float z, float u, float t) {
            return std::any_of(v.begin(), v.end(), [&](const RecordedVertex& r) {
                return std::fabs(r.x - x) < 0.5f && std::fabs(r.z - z) < 0.5f && std::fabs(r.u - u) < 1e-5f
                    && std::fabs(r.v - t) < 1e-5f;
            });
        };
        return has(xa, za, uv.u0, uv.v0) && has(xb, zb, uv.u1, uv.v1) && has(xa, zb, uv.u0, uv.v1)
            && has(xb, za, uv.u1, uv.v0);
    }

    std::vector<uint32_t> BackBufferCorner(int32_t size)
    {
        std::vector<uint32_t> pixels;
        Surface* back = nullptr;
        EXPECT_EQ(g_pD3DDevice->GetBackBuffer(&back), Result::Ok);
        LockedRect locked {};
        const Rect rect { 0, 0, size, size };
        if (back == nullptr || back->LockRect(&locked, &rect, 0) != Result::Ok)
            return pixels;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                pixels.push_back(static_cast<const uint32_t*>(locked.bits)[y * locked.pitch / 4 + x]);
        back->UnlockRect();
        back->Release();
        return pixels;
    }

    CAreaEditorWindow* editor = nullptr;
    CFieldMapView* view = nullptr;
};

TEST_F(FieldMapDrawBench, TheTerrainIsShadedByHeightInTheCachedImage)
{
    CFieldLayout* field = ShowField([](const CFieldLayout&) { return true; });
    ASSERT_NE(field, nullptr);
    struct Case {
        float height;
        uint32_t grey;
    };
    // trunc(h x 127 / 1024 + 100); white once that passes 255 (heights are never negative).
    const Case cases[] = { { 0.0f, 100 }, { 500.0f, 162 }, { 1024.0f, 227 }, { 1249.0f, 254 },
                           { 2000.0f, 255 }, { 5000.0f, 255 } };
    // One free object cell per case; the height samples around its middle are set flat.
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t z = 2; z < 38 && cells.size() < std::size(cases); z += 3)
        for (int32_t x = 2; x < 38 && cells.size() < std::size(cases); x += 3)
            if (field->CoveredAt(x, z) == nullptr)
                cells.emplace_back(x, z);
    ASSERT_EQ(cells.size(), std::size(cases));
    for (size_t i = 0; i < cells.size(); ++i)
        for (int32_t dz = 0; dz < 3; ++dz)
            for (int32_t dx = 0; dx < 3; ++dx)
                field->SetHeight(cells[i].first * 2 + dx, cells[i].second * 2 + dz, cases[i].height);
    view->RecolourTerrain();
    view->RefreshImage();

    Texture* cache = GetSystemTextures().scratch;
    ASSERT_NE(cache, nullptr);
    LockedRect locked {};
    ASSERT_EQ(cache->LockRect(0, &locked, nullptr, kLockReadOnly), Result::Ok);
    for (size_t i = 0; i < cells.size(); ++i) {
        // The sample in the cell's middle, on the mirrored image (x grows to the left).
        const float wx = static_cast<float>(cells[i].first * 2 + 1) * 600.0f;
        const float wz = static_cast<float>(cells[i].second * 2 + 1) * 600.0f;
        const auto px = static_cast<int32_t>((48000.0f - wx) / 48000.0f * 336.0f);
        const auto py = static_cast<int32_t>(wz / 48000.0f * 336.0f);
        const uint32_t g = cases[i].grey;
        const uint16_t expected = static_cast<uint16_t>(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3));
        EXPECT_EQ(static_cast<const uint16_t*>(locked.bits)[py * locked.pitch / 2 + px], expected)
            << "height " << cases[i].height;
    }
    cache->UnlockRect(0);
}

TEST_F(FieldMapDrawBench, IconsAreMirroredAndTheMainStructureCarriesItsMarker)
{
    CFieldLayout* field = ShowField([](const CFieldLayout& f) {
        return FirstOfType(f, 0) != nullptr && FirstOfType(f, 1) != nullptr && FirstOfType(f, 8) != nullptr;
    });
    ASSERT_NE(field, nullptr);
    const std::vector<RecordedVertex> drawn = RecordRefresh();

    // A large object: a square of half side depth x 600 round its centre, its icon's left edge at
    // the larger x.
    const CFieldObject* large = FirstOfType(*field, 1);
    const FieldIconRect* rect = FieldObjectIconRect(1, field->GetFieldType(), large->variant);
    ASSERT_NE(rect, nullptr);
    float h = large->extentZ * 600.0f;
    EXPECT_TRUE(HasQuad(drawn, large->worldX + h, large->worldZ - h, large->worldX - h, large->worldZ + h, AtlasUv(*rect)));
    EXPECT_FALSE(HasQuad(drawn, large->worldX - h, large->worldZ - h, large->worldX + h, large->worldZ + h, AtlasUv(*rect)))
        << "drawn unmirrored";

    // A spawn point shows the magic circle's cell.
    const CFieldObject* spawn = FirstOfType(*field, 8);
    h = spawn->extentZ * 600.0f;
    EXPECT_TRUE(HasQuad(drawn, spawn->worldX + h, spawn->worldZ - h, spawn->worldX - h, spawn->worldZ + h,
                        { 200 / 512.0f, 238 / 512.0f, 216 / 512.0f, 254 / 512.0f }));

    // The main structure: its icon, and the marker cell (480, 320)-(492, 334) on a quad 840 d wide
    // and 980 d deep centred 600 d above it.
    const CFieldObject* main = FirstOfType(*field, 0);
    const float d = main->extentZ;
    const float mx = main->worldX, mz = main->worldZ - 600.0f * d;
    EXPECT_TRUE(HasQuad(drawn, mx + 420.0f * d, mz - 490.0f * d, mx - 420.0f * d, mz + 490.0f * d,
                        { 480 / 512.0f, 320 / 512.0f, 492 / 512.0f, 334 / 512.0f }));
}

TEST_F(FieldMapDrawBench, ATreeGroupIsDrawnPartByPart)
{
    CFieldLayout* field = ShowField([](const CFieldLayout& f) { return f.GetFieldType() == 1 && FirstOfType(f, 4) != nullptr; });
    ASSERT_NE(field, nullptr) << "the fixture area needs a ruins field with a wall";
    const CFieldObject* wall = FirstOfType(*field, 4);
    const TreeTemplate* tree = GetTreeTemplate(wall->variant);
    ASSERT_NE(tree, nullptr);
    ASSERT_GE(tree->partCount, 3);
    const std::vector<RecordedVertex> drawn = RecordRefresh();
    for (int32_t i = 0; i < tree->partCount; ++i) {
        const FieldIconRect* rect = FieldObjectIconRect(4, 1, tree->parts[i]);
        ASSERT_NE(rect, nullptr);
        const float x0 = (wall->x + i) * 1200.0f, z0 = wall->z * 1200.0f;
        EXPECT_TRUE(HasQuad(drawn, x0 + 1200.0f, z0, x0, z0 + 1200.0f, AtlasUv(*rect))) << "part " << i;
    }
}

TEST_F(FieldMapDrawBench, TheCachedImageLeavesTheBackBufferAndTheBadgeBlinks)
{
    CFieldLayout* field = ShowField([](const CFieldLayout&) { return true; });
    ASSERT_NE(field, nullptr);
    const std::vector<uint32_t> before = BackBufferCorner(336);
    view->RefreshImage();
    EXPECT_EQ(BackBufferCorner(336), before);

    RunFrames(2);
    EXPECT_EQ(view->lastBadgeAlpha, 0u);
    field->World()->SetEventFlag(1);
    std::vector<uint32_t> alphas;
    for (int i = 0; i < 6; ++i) {
        RunFrames(1);
        alphas.push_back(view->lastBadgeAlpha);
    }
    field->World()->SetEventFlag(0);
    for (size_t i = 1; i < alphas.size(); ++i)
        EXPECT_NE(alphas[i], alphas[i - 1]) << "frame " << i;
}

TEST_F(FieldMapDrawBench, ARefusedDragStepOutlinesItsTarget)
{
    CFieldLayout* field = ShowField([](const CFieldLayout& f) { return FirstOfType(f, 1) != nullptr && FirstOfType(f, 3) != nullptr; });
    ASSERT_NE(field, nullptr);
    CFieldObject* large = field->AnchorAt(FirstOfType(*field, 1)->x, FirstOfType(*field, 1)->z);
    const CFieldObject* rock = FirstOfType(*field, 3);
    const int32_t ax = large->x, az = large->z;
    // The screen point over a cell's middle at zoom 0 (the field is mirrored in x).
    auto cellPoint = [&](int32_t cx, int32_t cz) {
        const float s = 48000.0f / 336.0f;
        const float mx = 168.0f - ((static_cast<float>(cx) + 0.5f) * 1200.0f - 24000.0f) / s;
        const float my = 168.0f + ((static_cast<float>(cz) + 0.5f) * 1200.0f - 24000.0f) / s;
        int32_t rx = -1, rz = -1;
        view->ClientToCell(mx, my, &rx, &rz);
        EXPECT_EQ(std::make_pair(rx, rz), std::make_pair(cx, cz));
        return std::make_pair(static_cast<int32_t>(view->clientX + mx), static_cast<int32_t>(view->clientY + my));
    };
    // The map view on top, so the presses reach it.
    editor->RemoveChild(view);
    editor->AppendChild(view);
    editor->SetActivePanel(view);
    const auto [gx, gy] = cellPoint(ax, az);
    MouseTo(gx, gy);
    Button(0, true);
    RunFrames(1);
    ASSERT_EQ(view->heldObject, large);
    // Dragged by its anchor cell onto the rock: refused, the object stays, the outline marks the rock's cell.
    const auto [tx, ty] = cellPoint(rock->x, rock->z);
    MouseTo(tx, ty);
    RunFrames(1);
    EXPECT_EQ(std::make_pair(int32_t(large->x), int32_t(large->z)), std::make_pair(ax, az));
    EXPECT_EQ(view->outlineShown, 1);
    EXPECT_FLOAT_EQ(view->outlineRect[0], rock->x * 1200.0f + 1.0f);
    EXPECT_FLOAT_EQ(view->outlineRect[1], rock->z * 1200.0f);
    EXPECT_FLOAT_EQ(view->outlineRect[2], (rock->x + large->extentX) * 1200.0f - 1.0f);
    EXPECT_FLOAT_EQ(view->outlineRect[3], (rock->z + large->extentZ) * 1200.0f);
    // Back on its own cells the step is taken and the outline goes.
    MouseTo(gx, gy);
    RunFrames(1);
    EXPECT_EQ(view->outlineShown, 0);
    Button(0, false);
    RunFrames(1);
}

TEST_F(FieldMapDrawBench, TheMiniMapFramesTheFieldViewAndClampsItsCentre)
{
    CFieldLayout* field = ShowField([](const CFieldLayout&) { return true; });
    ASSERT_NE(field, nullptr);
    CMiniMapPanel* mini = g_pMiniMapPanel;
    ASSERT_NE(mini, nullptr);
    Click(static_cast<int32_t>(mini->x) + 40, static_cast<int32_t>(mini->y) + 8);
    RunFrames(40);
    ASSERT_EQ(editor->activeChild, mini);
    const int32_t cx = static_cast<int32_t>(mini->clientX), cy = static_cast<int32_t>(mini->clientY);
    for (int32_t i = 0; i < 220; ++i) {
        EXPECT_NE(Probe(cx, cy + i), kRed) << "no frame at zoom 0";
        EXPECT_NE(Probe(cx + i, cy), kRed) << "no frame at zoom 0";
    }

    // Factor 1.75: 27428.6 units wide; centred at x 30000, z 20000 the frame runs (19, 28)-(144, 154)
    // (the field is mirrored: the client's left edge is x 48000).
    view->zoomIndex = 3;
    view->ApplyZoom();
    view->CentreCamera(30000.0f, 20000.0f);
    RunFrames(1);
    for (int32_t x = 19; x < 144; x += 5) {
        EXPECT_EQ(Probe(cx + x, cy + 28), kRed) << "top at " << x;
        EXPECT_EQ(Probe(cx + x, cy + 154), kRed) << "bottom at " << x;
    }
    for (int32_t y = 28; y < 154; y += 5) {
        EXPECT_EQ(Probe(cx + 19, cy + y), kRed) << "left at " << y;
        EXPECT_EQ(Probe(cx + 144, cy + y), kRed) << "right at " << y;
    }

    // Held at the top-left corner: the field's far x side and its z 0 side, clamped half a width in.
    MouseTo(cx, cy);
    Button(0, true);
    RunFrames(3);
    Button(0, false);
    RunFrames(1);
    const float half = 48000.0f / 1.75f / 2.0f;
    EXPECT_NEAR(view->CentreX(), 48000.0f - half, 1.0f);
    EXPECT_NEAR(view->CentreZ(), half, 1.0f);
}

// The panels' phases leave the drawing to the editor, which draws each panel once after every
// phase has run: a map view drawn by its own phase as well composited (and re-rendered) twice.
TEST_F(FieldMapDrawBench, EveryPanelIsDrawnOnceAFrame)
{
    CFieldLayout* field = ShowField([](const CFieldLayout&) { return true; });
    ASSERT_NE(field, nullptr);
    RunFrames(2);
    std::vector<const CWindowBase*> running;
    for (CWindowBase* panel : std::vector<CWindowBase*>(editor->children)) {
        if (panel->state != WINDOW_SHOWN || panel->currentPhase != panel->runningPhase)
            continue;
        running.push_back(panel);
        CallRecorder recorder;
        g_pD3DDevice->SetRecorder(&recorder);
        panel->runningPhase(panel);
        g_pD3DDevice->SetRecorder(nullptr);
        EXPECT_EQ(recorder.Count(CallKind::Draw), 0u) << "the phase of " << (panel->caption ? panel->caption : "?");
    }
    EXPECT_NE(std::find(running.begin(), running.end(), view), running.end());
    EXPECT_GE(running.size(), 7u);

    // Over a whole frame the shown map view composites the off-screen target once (the fixture
    // world has one floor, so the second floor view shows none).
    const uint32_t offscreen = g_pDisplayDevice->offscreenTexture->Id();
    for (int32_t mode : { 0, 1 }) {
        g_pAreaSelectPanel->SetMapMode(mode);
        RunFrames(2);
        const CWindowBase* shown = MapViewOf(mode).window;
        ASSERT_NE(shown, nullptr);
        CallRecorder recorder;
        g_pD3DDevice->SetRecorder(&recorder);
        RunFrames(1);
        g_pD3DDevice->SetRecorder(nullptr);
        int composites = 0;
        for (const RecordedCall* draw : recorder.Draws()) {
            if (draw->textureId != offscreen || draw->vertices.empty())
                continue;
            const RecordedVertex& v = draw->vertices.front();
            if (v.x >= shown->clientX - 1.0f && v.x < shown->clientX + shown->clientWidth && v.y >= shown->clientY - 1.0f
                && v.y < shown->clientY + shown->clientHeight)
                ++composites;
        }
        EXPECT_EQ(composites, 1) << "map mode " << mode;
    }
}

} // namespace
