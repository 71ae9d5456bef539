// The object tool's view in the editor on the bench: zoom and its buttons, scrolling and its
// clamp, the keys' own timing on the test clock, the preview drag, and what the room view and the
// preview draw, read back from the off-screen target.
#include "EditorBench.h"

#include "app/DisplayDevice.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "area/RoomObject.h"
#include "editor/AreaNameDialogs.h"
#include "editor/FloorMapView.h"
#include "editor/ObjectPlacementTool.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "platform/input/KeyCodes.h"
#include "ui/controls/Button.h"

#include <cmath>
#include <cstdlib>

namespace {

using namespace plat::gfx;
using namespace plat::input;

// An RGB picture of the off-screen target.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int32_t x, int32_t y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

int32_t Channel(uint32_t c, int shift)
{
    return static_cast<int32_t>((c >> shift) & 0xFF);
}

int32_t Distance(uint32_t a, uint32_t b)
{
    return std::abs(Channel(a, 16) - Channel(b, 16)) + std::abs(Channel(a, 8) - Channel(b, 8))
        + std::abs(Channel(a, 0) - Channel(b, 0));
}

bool IsRed(uint32_t c)
{
    return Channel(c, 16) > 0xE0 && Channel(c, 8) < 0x20 && Channel(c, 0) < 0x20;
}

bool IsBlue(uint32_t c)
{
    return Channel(c, 0) > 0xE0 && Channel(c, 8) < 0x20 && Channel(c, 16) < 0x20;
}

class ObjectViewBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        LoadSlot(editor);
        CWorldData* world = nullptr;
        for (CWorldData* w : editor->area->Worlds())
            if (world == nullptr && w->Dungeon1() != nullptr && w->Dungeon1()->FloorCount() > 0)
                world = w;
        ASSERT_NE(world, nullptr);
        g_pAreaSelectPanel->SelectWorld(world);
        g_pAreaSelectPanel->SetMapMode(1);
        RunFrames(2);
        ASSERT_NE(g_pFloorMapView1, nullptr);
        dungeon = world->Dungeon1();
        // A plain room with an attribute map whose middle cells take objects.
        for (CDungeonRoom* r : dungeon->Floor(0)->Rooms())
            if (room == nullptr && r->mark == 0 && r->GetAttrMap() != nullptr)
                room = r;
        ASSERT_NE(room, nullptr);
        room->DeleteAllObjects();
        tool = OpenObjectPlacementTool(g_pFloorMapView1, room, dungeon->Kind());
        ASSERT_NE(tool, nullptr);
        OpenEditorDialog(tool);
        for (int n = 0; n < 60 && tool->currentPhase != tool->runningPhase; ++n)
            RunFrames(1);
        ASSERT_EQ(tool->currentPhase, tool->runningPhase);
        ASSERT_NE(tool->focused, 0);
        ParkMouse();
    }
    void TearDown() override
    {
        GetScriptedInput().ReleaseAllKeys();
        EditorBench::TearDown();
    }

    // The pointer over the close button's row, away from both views.
    void ParkMouse() { MouseTo(static_cast<int32_t>(tool->clientX) + 400, static_cast<int32_t>(tool->clientY) + 400); }
    void MouseToPreview(float qx, float qy)
    {
        MouseTo(static_cast<int32_t>(tool->clientX + CObjectPlacementTool::kPreviewLeft + qx),
                static_cast<int32_t>(tool->clientY + CObjectPlacementTool::kPreviewTop + qy));
    }
    void SetZoom(int8_t level)
    {
        tool->zoomLevel = level;
        tool->ApplyZoom();
    }
    float CameraX() const { return tool->roomCamera(3, 0); }
    float CameraZ() const { return tool->roomCamera(3, 2); }
    // Scroll buttons up, down, left, right, then zoom in, zoom out, as "UDLRIO" with '-' for off.
    std::string States() const
    {
        std::string out;
        const char* names = "UDLRIO";
        const CButton* buttons[] = { tool->scrollUpButton, tool->scrollDownButton, tool->scrollLeftButton,
                                     tool->scrollRightButton, tool->zoomInButton, tool->zoomOutButton };
        for (int i = 0; i < 6; ++i)
            out += buttons[i]->enabled ? names[i] : '-';
        return out;
    }

    // The off-screen target as it stands after the last frame.
    Picture Target()
    {
        Picture p;
        CDisplayDevice* display = g_pDisplayDevice;
        EXPECT_NE(display, nullptr);
        if (display == nullptr || display->offscreenSurface == nullptr)
            return p;
        Surface* s = display->offscreenSurface;
        LockedRect locked {};
        EXPECT_EQ(s->LockRect(&locked, nullptr, kLockReadOnly), Result::Ok);
        p.width = static_cast<int32_t>(s->Width());
        p.height = static_cast<int32_t>(s->Height());
        const bool wide = s->GetFormat() != Format::R5G6B5;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
                if (wide) {
                    p.rgb.push_back(reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF);
                } else {
                    const uint16_t v = reinterpret_cast<const uint16_t*>(row)[x];
                    const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
                    p.rgb.push_back(((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2));
                }
            }
        s->UnlockRect();
        return p;
    }
    Picture FrameAndRead()
    {
        RunFrames(1);
        return Target();
    }

    // A room object of the given flags, added to the room.
    CRoomObject* AddObject(uint8_t type, float x, float z, uint8_t placement, uint8_t state)
    {
        auto* o = new CRoomObject;
        o->type = type;
        o->SetPosition(x, z);
        o->SetSize(270.0f);
        o->placementFlags = placement;
        o->stateFlags = state;
        o->SetFacing(0.0f, 0.0f, 1.0f);
        room->AddObject(o);
        return o;
    }
    // A room object at a world point.
    CRoomObject* AddObjectAtWorld(uint8_t type, float wx, float wz, uint8_t placement, uint8_t state)
    {
        float rx = 0.0f, rz = 0.0f;
        tool->WorldToRoom(wx, wz, &rx, &rz);
        return AddObject(type, rx, rz, placement, state);
    }
    // Pixels of a square of `half` pixels about (x, y) that pass the test.
    static int32_t Count(const Picture& p, int32_t x, int32_t y, int32_t half, bool (*test)(uint32_t))
    {
        int32_t n = 0;
        for (int32_t py = y - half; py <= y + half; ++py)
            for (int32_t px = x - half; px <= x + half; ++px)
                n += test(p.At(px, py)) ? 1 : 0;
        return n;
    }
    // The target pixel of a room point in the room view (the whole target) or the preview corner.
    void RoomPixel(float rx, float rz, bool preview, int32_t* px, int32_t* py) const
    {
        float wx = 0.0f, wz = 0.0f;
        tool->RoomToWorld(rx, rz, &wx, &wz);
        if (preview) {
            *px = static_cast<int32_t>((wx + 6000.0f) * 165.0f / 12000.0f);
            *py = static_cast<int32_t>((6000.0f - wz) * 165.0f / 12000.0f);
            return;
        }
        const float w = tool->visibleWidth;
        *px = static_cast<int32_t>((wx - CameraX() + w / 2) * 512.0f / w);
        *py = static_cast<int32_t>((CameraZ() + w / 2 - wz) * 512.0f / w);
    }
    // The summed colour change between two pictures over a square of `half` pixels about (x, y).
    static int64_t Change(const Picture& a, const Picture& b, int32_t x, int32_t y, int32_t half)
    {
        int64_t sum = 0;
        for (int32_t py = y - half; py <= y + half; ++py)
            for (int32_t px = x - half; px <= x + half; ++px)
                sum += Distance(a.At(px, py), b.At(px, py));
        return sum;
    }

    CAreaEditorWindow* editor = nullptr;
    CDungeonLayout* dungeon = nullptr;
    CDungeonRoom* room = nullptr;
    CObjectPlacementTool* tool = nullptr;
};

TEST_F(ObjectViewBench, ZoomSetsTheWidthAndTheButtonsAndStopsAtBothEnds)
{
    EXPECT_EQ(tool->zoomLevel, 0);
    EXPECT_FLOAT_EQ(tool->visibleWidth, 12000.0f);
    EXPECT_EQ(States(), "----I-") << "the whole room is in view";
    struct Case {
        int8_t level;
        float width;
    };
    const Case cases[] = { { 1, 9600.0f }, { 3, 12000.0f / 1.75f }, { 5, 4800.0f }, { 9, 2000.0f }, { 10, 12000.0f / 7.0f } };
    for (const Case& c : cases) {
        while (tool->zoomLevel < c.level)
            tool->OnControl(tool->zoomInButton);
        EXPECT_FLOAT_EQ(tool->visibleWidth, c.width) << int(c.level);
        // The projection follows: the view's right edge lands on the clip space's edge.
        plat::Vec3 edge { CameraX() + c.width / 2.0f, 0.0f, CameraZ() }, clip {};
        plat::Mat4 viewProjection {};
        plat::MatrixMultiply(&viewProjection, &tool->roomCamera.GetViewMatrix(), &tool->roomProjection);
        plat::Vec3TransformCoord(&clip, &edge, &viewProjection);
        EXPECT_NEAR(clip.x, 1.0f, 1e-4f) << int(c.level);
    }
    EXPECT_NEAR(tool->visibleWidth, 1714.2857f, 0.01f);
    EXPECT_EQ(States(), "UDLR-O");

    // Neither the button nor a key goes past 10.
    tool->OnControl(tool->zoomInButton);
    Press(kKeyPrior);
    RunFrames(2);
    EXPECT_EQ(tool->zoomLevel, 10);
    EXPECT_NEAR(tool->visibleWidth, 1714.2857f, 0.01f);
    EXPECT_EQ(tool->zoomInButton->enabled, 0);

    // Down to 0: the camera is pulled back to the middle, every scroll button off.
    tool->OnControl(tool->scrollRightButton);
    EXPECT_FLOAT_EQ(CameraX(), 100.0f);
    for (int i = 0; i < 12; ++i)
        tool->OnControl(tool->zoomOutButton);
    EXPECT_EQ(tool->zoomLevel, 0);
    EXPECT_FLOAT_EQ(CameraX(), 0.0f);
    EXPECT_EQ(States(), "----I-");
}

TEST_F(ObjectViewBench, ScrollingClampsToTheRoomAndIdlesOverThePreview)
{
    SetZoom(4);
    const float h = 3000.0f;
    for (int i = 0; i < 60; ++i)
        tool->OnControl(tool->scrollLeftButton);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f);
    RunFrames(1);
    EXPECT_EQ(States(), "UD-RIO");
    for (int i = 0; i < 60; ++i)
        tool->OnControl(tool->scrollUpButton);
    EXPECT_FLOAT_EQ(CameraZ(), 6000.0f - h);
    RunFrames(1);
    EXPECT_EQ(States(), "-D-RIO");
    tool->OnControl(tool->scrollDownButton);
    tool->OnControl(tool->scrollRightButton);
    EXPECT_FLOAT_EQ(CameraZ(), 6000.0f - h - 100.0f);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f + 100.0f);

    // Over the preview the buttons do nothing; just off it they scroll again.
    MouseToPreview(164.0f, 164.0f);
    RunFrames(1);
    for (CButton* b : { tool->scrollUpButton, tool->scrollDownButton, tool->scrollLeftButton, tool->scrollRightButton })
        tool->OnControl(b);
    EXPECT_FLOAT_EQ(CameraZ(), 6000.0f - h - 100.0f);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f + 100.0f);
    MouseToPreview(165.0f, 100.0f);
    RunFrames(1);
    tool->OnControl(tool->scrollRightButton);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f + 200.0f);
}

TEST_F(ObjectViewBench, HeldKeysScrollAfterMoreThan50MsAndZoomAfterMoreThan200Ms)
{
    SetZoom(5);
    // Frames of 10 ms: a held arrow moves the camera on its first frame, then every sixth.
    GetScriptedInput().SetKey(kKeyRight, true);
    RunFrames(1, 10);
    const float first = CameraX();
    EXPECT_FLOAT_EQ(first, 100.0f);
    RunFrames(5, 10);
    EXPECT_FLOAT_EQ(CameraX(), first) << "50 ms is not more than 50 ms";
    RunFrames(1, 10);
    EXPECT_FLOAT_EQ(CameraX(), first + 100.0f);
    RunFrames(12, 10);
    EXPECT_FLOAT_EQ(CameraX(), first + 300.0f);
    GetScriptedInput().SetKey(kKeyRight, false);
    // Numpad 8 and 4 together move on both axes in one step (the step's clock runs on without keys).
    RunFrames(10, 10);
    const float x = CameraX(), z = CameraZ();
    GetScriptedInput().SetKey(kKeyNumpad8, true);
    GetScriptedInput().SetKey(kKeyNumpad4, true);
    RunFrames(6, 10);
    EXPECT_FLOAT_EQ(CameraX(), x - 100.0f);
    EXPECT_FLOAT_EQ(CameraZ(), z + 100.0f);
    GetScriptedInput().ReleaseAllKeys();
    RunFrames(10, 10);

    // A zoom key acts on its press, then again only once more than 200 ms have passed.
    GetScriptedInput().SetKey(kKeyAdd, true);
    RunFrames(1, 10);
    EXPECT_EQ(tool->zoomLevel, 6);
    RunFrames(20, 10);
    EXPECT_EQ(tool->zoomLevel, 6) << "200 ms is not more than 200 ms";
    RunFrames(1, 10);
    EXPECT_EQ(tool->zoomLevel, 7);
    RunFrames(21, 10);
    EXPECT_EQ(tool->zoomLevel, 8);
    GetScriptedInput().SetKey(kKeyAdd, false);
    // A new press zooms at once, whatever the time since the last zoom.
    RunFrames(1, 10);
    Press(kKeyNext);
    EXPECT_EQ(tool->zoomLevel, 7);
    // Both held: in and out cancel each other once the wait is over.
    RunFrames(30, 10);
    GetScriptedInput().SetKey(kKeyNumpad9, true);
    GetScriptedInput().SetKey(kKeyNumpad3, true);
    RunFrames(25, 10);
    EXPECT_EQ(tool->zoomLevel, 8) << "the press of the zoom-in key wins; the repeat does both";
}

TEST_F(ObjectViewBench, APreviewDragCentresTheViewAndClamps)
{
    struct Case {
        int8_t zoom;
        float qx, qy, x, z;
    };
    const float h10 = 6000.0f / 7.0f;
    const Case cases[] = {
        { 10, 82, 83, 0, 0 },
        { 10, 120, 40, 38.0f * 12000.0f / 165.0f, 43.0f * 12000.0f / 165.0f },
        { 10, 0, 0, h10 - 6000.0f, 6000.0f - h10 },
        { 10, 164, 164, 6000.0f - h10, h10 - 6000.0f },
        { 0, 120, 40, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.zoom) << " at " << c.qx << "," << c.qy);
        SetZoom(c.zoom);
        MouseToPreview(c.qx, c.qy);
        Button(0, true);
        RunFrames(1);
        EXPECT_NEAR(CameraX(), c.x, 0.01f);
        EXPECT_NEAR(CameraZ(), c.z, 0.01f);
        Button(0, false);
        RunFrames(1);
    }
    // A held button outside the preview leaves the camera.
    SetZoom(10);
    const float x = CameraX();
    MouseToPreview(200.0f, 40.0f);
    Button(0, true);
    RunFrames(1);
    Button(0, false);
    EXPECT_FLOAT_EQ(CameraX(), x);
}

} // namespace

namespace {

TEST_F(ObjectViewBench, ThePreviewFrameIsAbout24PixelsWideAtZoom10AndAbsentAtZoom0)
{
    const Picture zoom0 = FrameAndRead();
    ASSERT_EQ(zoom0.width, 512);
    SetZoom(1);
    const Picture zoom1 = FrameAndRead();
    // Zoom 1's frame lies inside the preview; a frame at zoom 0 would run along its border.
    for (int32_t i = 0; i < 165; ++i)
        for (const auto& [x, y] : { std::pair { i, 0 }, std::pair { i, 164 }, std::pair { 0, i }, std::pair { 164, i } })
            ASSERT_EQ(zoom0.At(x, y), zoom1.At(x, y)) << x << "," << y;
    EXPECT_NE(zoom1.At(82, 17), zoom0.At(82, 17)) << "zoom 1 shows its frame";

    SetZoom(10);
    const Picture zoom10 = FrameAndRead();
    int32_t left = 165, right = -1, top = 165, bottom = -1, changed = 0;
    for (int32_t y = 0; y < 165; ++y)
        for (int32_t x = 0; x < 165; ++x)
            if (zoom10.At(x, y) != zoom0.At(x, y)) {
                ++changed;
                EXPECT_TRUE(IsRed(zoom10.At(x, y))) << x << "," << y;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(changed, 0);
    EXPECT_NEAR(right - left + 1, 165.0 / 7.0, 1.0);
    EXPECT_NEAR(bottom - top + 1, 165.0 / 7.0, 1.0);
    EXPECT_NEAR((left + right) / 2.0, 82.0, 1.0);
}

TEST_F(ObjectViewBench, OptionalSpotsNotInUseAreTranslucentAndFixedObjectsHaveNoBlueSquare)
{
    // World places clear of the preview's corner of the target and of the room's outline.
    const float wx = 3000.0f, wz = -3000.0f;
    const Picture bare = FrameAndRead();
    CRoomObject* spot = AddObjectAtWorld(0, wx, wz, kPlacementChestSpot | 0x03, kStateActive);
    const Picture inUse = FrameAndRead();
    spot->stateFlags = 0;
    const Picture idle = FrameAndRead();
    for (bool preview : { false, true }) {
        SCOPED_TRACE(preview ? "preview" : "room view");
        int32_t px = 0, py = 0;
        RoomPixel(spot->x, spot->z, preview, &px, &py);
        const int32_t half = preview ? 1 : 4;
        const double opaque = static_cast<double>(Change(inUse, bare, px, py, half));
        ASSERT_GT(opaque, 0.0);
        // Alpha 0x44 of the square and of the icon over it: between 0x44/255 and twice that.
        const double ratio = static_cast<double>(Change(idle, bare, px, py, half)) / opaque;
        EXPECT_GT(ratio, 0.2);
        EXPECT_LT(ratio, 0.55);
    }

    // The blue square shows where the icon is clear; an object the gimmick file placed has none.
    room->DeleteAllObjects();
    CRoomObject* box = AddObjectAtWorld(2, wx, wz, 0x03, 0);
    const Picture own = FrameAndRead();
    box->stateFlags = kStateGenerated;
    const Picture fixed = FrameAndRead();
    for (bool preview : { false, true }) {
        SCOPED_TRACE(preview ? "preview" : "room view");
        int32_t px = 0, py = 0;
        RoomPixel(box->x, box->z, preview, &px, &py);
        const int32_t half = preview ? 1 : 5;
        EXPECT_GT(Count(own, px, py, half, IsBlue), 0);
        EXPECT_EQ(Count(fixed, px, py, half, IsBlue), 0);
        EXPECT_GT(Change(fixed, bare, px, py, half), 0) << "its icon is drawn";
    }
}

TEST_F(ObjectViewBench, ThePendingObjectSitsOnABlueOrARedSquare)
{
    tool->OnControl(tool->icons[1]);
    ASSERT_NE(tool->pendingObject, nullptr);
    struct Case {
        float vx, vy;
        uint8_t valid;
    };
    // The room's middle takes objects; the view's bottom-left corner lies off the room's cells.
    const Case cases[] = { { 176, 176, 1 }, { 20, 340, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        MouseTo(static_cast<int32_t>(tool->clientX + 10 + c.vx), static_cast<int32_t>(tool->clientY + 10 + c.vy));
        const Picture p = FrameAndRead();
        ASSERT_EQ(tool->placeValid, c.valid);
        int32_t px = 0, py = 0;
        RoomPixel(tool->pendingObject->x, tool->pendingObject->z, false, &px, &py);
        EXPECT_EQ(Count(p, px, py, 5, IsBlue) > 0, c.valid == 1);
        EXPECT_EQ(Count(p, px, py, 5, IsRed) > 0, c.valid == 0);
    }
}

TEST_F(ObjectViewBench, ARefusedDragShowsTheRedOutlineWhereItWasTriedAndTheObjectStays)
{
    for (uint8_t placement : { uint8_t { 0x03 }, uint8_t { 0x02 } }) {
        SCOPED_TRACE(int(placement));
        room->DeleteAllObjects();
        CRoomObject* box = AddObjectAtWorld(2, 0.0f, 0.0f, placement, 0);
        const float x = box->x, z = box->z;
        const Picture before = FrameAndRead();
        // Grab it in the middle of the view and pull it to the view's bottom-left corner.
        MouseTo(static_cast<int32_t>(tool->clientX + 10 + 176), static_cast<int32_t>(tool->clientY + 10 + 176));
        Button(0, true);
        RunFrames(1);
        ASSERT_EQ(tool->selectedObject, box);
        MouseTo(static_cast<int32_t>(tool->clientX + 10 + 20), static_cast<int32_t>(tool->clientY + 10 + 340));
        const Picture during = FrameAndRead();
        EXPECT_EQ(tool->dragValid, 0);
        EXPECT_EQ(box->x, x);
        EXPECT_EQ(box->z, z);
        int32_t ox = 0, oy = 0;
        RoomPixel(x, z, false, &ox, &oy);
        EXPECT_EQ(Change(during, before, ox, oy, 6), 0) << "drawn where it was";
        // The outline's top edge, 270 units (11.5 pixels) wide.
        int32_t tx = 0, ty = 0;
        RoomPixel(tool->lastTriedX, tool->lastTriedZ, false, &tx, &ty);
        int32_t red = 0;
        for (int32_t dy = -7; dy <= -4; ++dy)
            for (int32_t dx = -4; dx <= 4; ++dx)
                red += IsRed(during.At(tx + dx, ty + dy)) && !IsRed(before.At(tx + dx, ty + dy)) ? 1 : 0;
        if (placement & 0x01)
            EXPECT_GE(red, 8);
        else
            EXPECT_EQ(red, 0) << "an object that cannot move shows no outline";
        Button(0, false);
        RunFrames(1);
    }
}

} // namespace
