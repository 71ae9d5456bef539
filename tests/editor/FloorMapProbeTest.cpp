// The floor-map view's overlays read back from the off-screen target the frame pass draws into:
// footprints coloured by whether each room's exits are linked, and the picked room's preview, red
// where it would overlap a room and absent off the map or while the editor has no focus.
#include "EditorBench.h"

#include "app/DisplayDevice.h"
#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "editor/FloorMapView.h"
#include "editor/RoomCatalogue.h"
#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using namespace plat::gfx;

struct Rgb {
    int32_t r, g, b;
};

// Source over destination with the source's alpha byte.
Rgb Blend(uint32_t argb, Rgb dst)
{
    const int32_t a = static_cast<int32_t>(argb >> 24);
    auto mix = [&](int32_t src, int32_t d) { return (src * a + d * (255 - a)) / 255; };
    return { mix(static_cast<int32_t>((argb >> 16) & 0xFF), dst.r), mix(static_cast<int32_t>((argb >> 8) & 0xFF), dst.g),
             mix(static_cast<int32_t>(argb & 0xFF), dst.b) };
}

// Equal within one step of a 5-bit channel (the target may be R5G6B5).
::testing::AssertionResult Near(Rgb got, Rgb want)
{
    if (std::abs(got.r - want.r) <= 9 && std::abs(got.g - want.g) <= 9 && std::abs(got.b - want.b) <= 9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.r << "," << got.g << "," << got.b << " want " << want.r
                                         << "," << want.g << "," << want.b;
}

class FloorMapProbe : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        world = FindWorld([](CWorldData& w) { return w.Dungeon1() != nullptr && w.Dungeon1()->Kind() != 8; });
        ASSERT_NE(world, nullptr);
        ShowWorld(world, 1);
        view = g_pFloorMapView1;
        ASSERT_NE(view, nullptr);
        dungeon = world->Dungeon1();
        ASSERT_EQ(view->dungeon, dungeon);
        catalogue.Build(dungeon->Kind());
        for (int32_t list : { ROOM_LIST_SMALL, ROOM_LIST_MEDIUM, ROOM_LIST_LARGE })
            for (CCatalogueEntry* e : catalogue.List(list)) {
                int32_t index = 0;
                if (plain == nullptr && e->mark == 0 && !e->HasStartOrGoalVariant(&index))
                    plain = e;
            }
        ASSERT_NE(plain, nullptr);
    }

    CDungeonFloor* Floor() const { return dungeon->Floor(view->floorIndex); }

    // The screen point over the middle of a cell at zoom 0.
    std::pair<int32_t, int32_t> CellPoint(int32_t cx, int32_t cy) const
    {
        const auto mx = static_cast<int32_t>((static_cast<float>(cx) + 0.5f) * 3.7f);
        const auto my = static_cast<int32_t>((static_cast<float>(cy) + 0.5f) * 3.7f);
        return { static_cast<int32_t>(view->clientX) + 16 + mx, static_cast<int32_t>(view->clientY) + 30 + my };
    }
    // One frame with the start and goal labels at alpha 0, so that nothing pulses over the probes.
    // The mini-map renders its thumbnail in the same off-screen target later in the frame, so the
    // view's pass is run once more at the end to leave its own picture there for the probes.
    void Frame()
    {
        view->pulsePhase = 0.0f;
        RunFrames(1);
        view->pulsePhase = 0.0f;
        view->Draw();
    }
    // The off-screen target's pixel at the top-left corner of a cell (at zoom 0 the target shows the
    // whole map, 6.4 pixels a cell). A footprint's rim is the part of it its room's picture leaves
    // free, so a room's corner pixel shows the footprint over the cached image.
    Rgb Probe(int32_t cx, int32_t cy)
    {
        return ProbePixel(static_cast<int32_t>(std::ceil(static_cast<float>(cx) * 6.4f)),
                          static_cast<int32_t>(std::ceil(static_cast<float>(cy) * 6.4f)));
    }
    Rgb Probe(const CDungeonRoom& room) { return Probe(room.x, room.y); }
    // The pixel in the middle of a cell.
    Rgb ProbeMiddle(int32_t cx, int32_t cy)
    {
        return ProbePixel(static_cast<int32_t>((static_cast<float>(cx) + 0.5f) * 6.4f),
                          static_cast<int32_t>((static_cast<float>(cy) + 0.5f) * 6.4f));
    }
    Rgb ProbePixel(int32_t x, int32_t y)
    {
        Surface* target = g_pDisplayDevice->offscreenSurface;
        EXPECT_NE(target, nullptr);
        Rgb out { -1, -1, -1 };
        LockedRect locked {};
        if (target == nullptr || target->LockRect(&locked, nullptr, kLockReadOnly) != Result::Ok)
            return out;
        const auto* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
        if (target->GetFormat() == Format::R5G6B5) {
            uint16_t p = 0;
            std::memcpy(&p, row + 2 * x, 2);
            out = { ((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31 };
        } else {
            uint32_t p = 0;
            std::memcpy(&p, row + 4 * x, 4);
            out = { static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
                    static_cast<int32_t>(p & 0xFF) };
        }
        target->UnlockRect();
        return out;
    }
    // A cell where the plain room fits with a free ring of cells around it, so its exits meet nothing.
    bool FindLonelySpot(int32_t span, int32_t* x, int32_t* y) const
    {
        const CDungeonGrid& grid = dungeon->Grid();
        for (int32_t ty = 1; ty + span + 1 < kDungeonGridSize; ++ty)
            for (int32_t tx = 1; tx + span + 1 < kDungeonGridSize; ++tx) {
                bool free = true;
                for (int32_t cy = ty - 1; cy <= ty + span && free; ++cy)
                    for (int32_t cx = tx - 1; cx <= tx + span && free; ++cx)
                        free = grid.At(cx, cy)->room == nullptr;
                if (free) {
                    *x = tx;
                    *y = ty;
                    return true;
                }
            }
        return false;
    }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
    CFloorMapView* view = nullptr;
    CDungeonLayout* dungeon = nullptr;
    CRoomCatalogue catalogue;
    CCatalogueEntry* plain = nullptr;
};

// Footprints show while a part is picked: blue over rooms whose exits are linked, grey over a room
// whose exits meet nothing. Off the map the picked part shows no preview.
TEST_F(FloorMapProbe, FootprintsShowWhetherEachRoomIsLinked)
{
    int32_t span = 0, x = 0, y = 0;
    view->SetPickedEntry(plain);
    span = view->pickedPart->GetSpan();
    ASSERT_TRUE(FindLonelySpot(span, &x, &y));
    g_pAreaSelectPanel->SetFloorTool(1);
    const auto [sx, sy] = CellPoint(x + span / 2, y + span / 2);
    Click(sx, sy);
    const CDungeonRoom* lonely = Floor()->GetRoomAt(x, y);
    ASSERT_NE(lonely, nullptr);
    ASSERT_EQ(lonely->linked, 0);
    const CDungeonRoom* linked = nullptr;
    for (const CDungeonRoom* room : Floor()->Rooms())
        if (linked == nullptr && room->linked != 0 && room->name.empty())
            linked = room;
    ASSERT_NE(linked, nullptr);
    int32_t fx = 0, fy = 0;
    ASSERT_TRUE(FindLonelySpot(span, &fx, &fy));

    g_pAreaSelectPanel->SetFloorTool(0);
    Frame();
    const Rgb bareLinked = Probe(*linked), bareLonely = Probe(*lonely), bareFree = Probe(fx, fy);
    view->SetPickedEntry(plain);
    g_pAreaSelectPanel->SetFloorTool(1);
    ASSERT_NE(view->pickedPart, nullptr);
    MouseTo(0, 0);
    Frame();
    EXPECT_TRUE(Near(Probe(*linked), Blend(0xAA0000FF, bareLinked)));
    EXPECT_TRUE(Near(Probe(*lonely), Blend(0xAA888888, bareLonely)));
    EXPECT_TRUE(Near(Probe(fx, fy), bareFree));
}

// The picked part's preview is its footprint under its picture: blue on free cells, red over a room,
// not drawn off the map or while the editor has no focus. The part's picture covers its whole
// footprint, so the part is drawn here without one (as a part whose attribute map is missing).
TEST_F(FloorMapProbe, ThePreviewIsRedOnARoomAndGoneOffTheMapOrUnfocused)
{
    view->SetPickedEntry(plain);
    g_pAreaSelectPanel->SetFloorTool(1);
    ASSERT_NE(view->pickedPart, nullptr);
    view->pickedPart->SetAttrMap(nullptr);
    const int32_t span = view->pickedPart->GetSpan(), half = span / 2;
    int32_t fx = 0, fy = 0;
    ASSERT_TRUE(FindLonelySpot(span, &fx, &fy));
    const CDungeonRoom* room = Floor()->Rooms().front();
    MouseTo(0, 0);
    Frame();
    const Rgb underFree = ProbeMiddle(fx + half, fy + half);
    const Rgb underRoom = ProbeMiddle(room->x + half, room->y + half);

    const auto [sx, sy] = CellPoint(fx + half, fy + half);
    MouseTo(sx, sy);
    Frame();
    ASSERT_EQ(view->pickedPart->x, fx);
    ASSERT_EQ(view->pickedPart->y, fy);
    EXPECT_TRUE(Near(ProbeMiddle(fx + half, fy + half), Blend(0xAA0000FF, underFree)));
    editor->OnActivate(0);
    Frame();
    EXPECT_TRUE(Near(ProbeMiddle(fx + half, fy + half), underFree));
    editor->OnActivate(1);

    // Corner on corner over the floor's first room.
    const auto [rx, ry] = CellPoint(room->x + half, room->y + half);
    MouseTo(rx, ry);
    Frame();
    ASSERT_EQ(view->pickedPart->x, room->x);
    ASSERT_EQ(view->pickedPart->y, room->y);
    EXPECT_TRUE(Near(ProbeMiddle(room->x + half, room->y + half), Blend(0xAAFF0000, underRoom)));
    MouseTo(0, 0);
    Frame();
    EXPECT_TRUE(Near(ProbeMiddle(room->x + half, room->y + half), underRoom));
}

// The icons, footprints and labels of a floor go to the device as one batch: a floor full of them
// costs the frame about one draw more than an empty floor, not one per quad.
TEST_F(FloorMapProbe, TheOverlaysOfAFloorAreOneBatch)
{
    size_t quads = 0;
    for (const CDungeonRoom* room : dungeon->Floor(0)->Rooms())
        quads += room->objects.size() + 1;
    ASSERT_GE(quads, 20u);
    dungeon->Floor(1)->DeleteAllRooms();
    auto drawsOn = [&](int32_t floor) {
        view->SelectFloor(floor);
        view->SetPickedEntry(plain);
        g_pAreaSelectPanel->SetFloorTool(1);
        MouseTo(0, 0);
        Frame();
        CallRecorder recorder;
        g_pD3DDevice->SetRecorder(&recorder);
        view->Draw();
        g_pD3DDevice->SetRecorder(nullptr);
        return recorder.Draws().size();
    };
    const size_t empty = drawsOn(1), full = drawsOn(0);
    EXPECT_LE(full, empty + 2) << quads << " quads";
}

} // namespace
