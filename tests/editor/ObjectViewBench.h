#pragma once
// The object tool opened on a room of the fixture area in the editor on the bench, with the
// off-screen target read back as RGB for the drawing's probes.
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

namespace objview {

using namespace plat::gfx;
using namespace plat::input;

// An RGB picture of the off-screen target.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int32_t x, int32_t y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline int32_t Channel(uint32_t c, int shift)
{
    return static_cast<int32_t>((c >> shift) & 0xFF);
}

inline int32_t Distance(uint32_t a, uint32_t b)
{
    return std::abs(Channel(a, 16) - Channel(b, 16)) + std::abs(Channel(a, 8) - Channel(b, 8))
        + std::abs(Channel(a, 0) - Channel(b, 0));
}

inline bool IsRed(uint32_t c)
{
    return Channel(c, 16) > 0xE0 && Channel(c, 8) < 0x20 && Channel(c, 0) < 0x20;
}

inline bool IsBlue(uint32_t c)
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
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        CWorldData* world = FindWorld([](CWorldData& w) { return w.Dungeon1() != nullptr && w.Dungeon1()->FloorCount() > 0; });
        ASSERT_NE(world, nullptr);
        ShowWorld(world, 1);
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

} // namespace objview
