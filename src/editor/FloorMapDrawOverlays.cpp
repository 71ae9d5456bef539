// The floor-map view's per-frame overlays over the cached image: object icons, footprints, the
// preview of the picked or lifted room, the start and goal labels, the map-text icons, the
// viewer's marker and the event badge.
#include "editor/FloorMapView.h"

#include "editor/FloorMapDraw.h"

#include "app/DisplayDevice.h"
#include "app/Matrix.h"
#include "app/SystemTextures.h"
#include "area/AreaStore.h"
#include "area/ClientSlot.h"
#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/FloorMapIcons.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

#include <cmath>
#include <cstring>

using namespace plat::gfx;
using namespace floormap;

namespace {

// The footprint of a room at its cell, in map units (row 0 at the top).
void DrawFootprint(const CDungeonRoom& room, uint32_t colour)
{
    // Cells become map units; rows count down from the top while map y grows upward, so the top
    // edge is kMapSize less the row offset, and the bottom edge lies one span below it.
    const float span = static_cast<float>(room.GetSpan()) * kDungeonCellUnits;
    const float x0 = static_cast<float>(room.x) * kDungeonCellUnits;
    const float top = CFloorMapView::kMapSize - static_cast<float>(room.y) * kDungeonCellUnits;
    QueueSolid(x0, top, x0 + span, top - span, colour);
}

} // namespace

void CFloorMapView::DrawFloorImage()
{
    // The floor picture is the one cached in the scratch system texture; without that texture no
    // image is drawn.
    Texture* cache = GetSystemTextures().scratch;
    if (cache == nullptr)
        return;
    g_pD3DDevice->SetTexture(0, cache);
    // The 296-pixel image fills the top-left corner of a 512-texel texture, so the UVs end at
    // 296/512 = 0.578125.
    constexpr float kImageUv = 296.0f / 512.0f;
    QueueQuad(0.0f, kMapSize, kMapSize, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f, kImageUv, kImageUv);
    // The quad is submitted while the cache is still bound, because later overlays bind other
    // textures.
    FlushQuads();
}

void CFloorMapView::DrawRoomIcons(const CDungeonRoom& room)
{
    for (const CRoomObject* object : room.objects) {
        float cx = 0.0f, cy = 0.0f;
        // Object x/z are in room space; RoomPointOnMap turns them into a map point.
        RoomPointOnMap(room, object->x, object->z, &cx, &cy);
        const IconRect icon = GetObjectIconRect(object->type);
        const float half = object->size * 0.5f;
        // The quad is centred on that point with a side of object->size: size 1000 spans
        // cx−500..cx+500, and its top is cy+half because map y grows upward.
        QueueQuad(cx - half, cy + half, cx + half, cy - half, 0xFFFFFFFF, icon.left, icon.top, icon.right, icon.bottom);
    }
}

void CFloorMapView::DrawFootprints()
{
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    const uint8_t tool = FloorToolShown();
    // Footprints are shown only while a picked part is being placed (tool 1) or a room is carried
    // (tool 0).
    if (floor == nullptr || !((tool == 1 && pickedPart != nullptr) || (tool == 0 && liftedRoom != nullptr)))
        return;
    // A lifted room is coloured by whether its exits would be linked where it now stands.
    CDungeonRoom* lifted = tool == 0 ? liftedRoom : nullptr;
    // Adding the lifted room for a while, with the second argument true, makes the floor link
    // exits with it where it now stands; if the floor refuses it, the footprints are drawn without
    // it.
    if (lifted != nullptr && !floor->AddRoom(lifted, true))
        lifted = nullptr;
    for (const CDungeonRoom* room : floor->Rooms())
        DrawFootprint(*room, room->linked != 0 ? kLinkedColour : kUnlinkedColour);
    // It leaves the floor again, so the floor ends as it began and the view keeps the room.
    if (lifted != nullptr)
        floor->RemoveRoom(lifted);
}

void CFloorMapView::DrawPreview(CDungeonRoom& room, bool picked)
{
    const CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (floor == nullptr)
        return;
    if (picked) {
        int32_t mx = 0, my = 0;
        const bool focusedEditor = g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->focused != 0;
        // The picked preview is drawn only while the editor window is focused and the mouse is
        // over the map; StepPickedPart has already moved the part to the mouse.
        if (!focusedEditor || !ScreenToMap(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my))
            return;
        // The footprint shows whether the part's cell is free; the room's geometry is then drawn
        // without a texture.
        DrawFootprint(room, floor->IsRoomSpaceFree(room) ? kLinkedColour : kRefusedColour);
        FlushQuads();
        g_pD3DDevice->SetTexture(0, nullptr);
        DrawRoomGeometry(room);
        return;
    }
    // A lifted room is drawn untextured, and then with its object icons from the UI atlas.
    FlushQuads();
    g_pD3DDevice->SetTexture(0, nullptr);
    DrawRoomGeometry(room);
    ui::BindAtlas();
    DrawRoomIcons(room);
    FlushQuads();
    // StepDrag clears dragStepAccepted only when it refused this frame's move; only then is the
    // red outline drawn, at the cell the mouse asked for.
    if (dragStepAccepted != 0)
        return;
    int32_t mx = 0, my = 0, cx = 0, cy = 0;
    if (!ScreenToMap(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my))
        return;
    PixelToCell(mx, my, &cx, &cy);
    const float span = static_cast<float>(room.GetSpan()) * kDungeonCellUnits;
    // That cell keeps the grab offset, just as StepDrag computes it.
    const float x0 = static_cast<float>(cx - grabX) * kDungeonCellUnits;
    const float top = kMapSize - static_cast<float>(cy - grabY) * kDungeonCellUnits;
    const uint32_t red = 0xFFFF0000;
    // The fifth vertex repeats the first to close the square, so the strip has 4 segments.
    const mapview::WorldVertex outline[5] = {
        { x0, top, 0.0f, red, 0, kTexelU, kTexelV },
        { x0 + span, top, 0.0f, red, 0, kTexelU, kTexelV },
        { x0 + span, top - span, 0.0f, red, 0, kTexelU, kTexelV },
        { x0, top - span, 0.0f, red, 0, kTexelU, kTexelV },
        { x0, top, 0.0f, red, 0, kTexelU, kTexelV },
    };
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::LineStrip, 4, outline, sizeof outline[0]);
}

void CFloorMapView::DrawMarkers()
{
    // The labels take their alpha from pulseAlpha's top byte over white.
    const uint32_t colour = pulseAlpha | 0xFFFFFF;
    const bool kind8 = dungeon->Kind() == 8;
    // Each label is a 5600 × 2100 quad centred on its point; a start label in a kind-8 dungeon
    // uses other atlas coordinates.
    auto label = [&](float x, float y, bool isStart) {
        if (isStart && kind8)
            QueueQuad(x - 2800, y - 1050, x + 2800, y + 1050, colour, 0.8203125f, 0.4921875f, 0.91015625f, 0.46875f);
        else if (isStart)
            QueueQuad(x - 2800, y - 1050, x + 2800, y + 1050, colour, 0.9375f, 0.578125f, 0.9980469f, 0.55859375f);
        else
            QueueQuad(x - 2800, y - 1050, x + 2800, y + 1050, colour, 0.9375f, 0.52734375f, 0.9980469f, 0.5078125f);
    };
    if (startShown != 0)
        label(startX, startY, true);
    if (goalShown != 0)
        label(goalX, goalY, false);
    // A lifted room is off its floor, so its start or goal label is placed here from its current
    // cell.
    if (liftedRoom != nullptr && (liftedRoom->start != 0 || liftedRoom->goal != 0)) {
        float x = 0.0f, y = 0.0f;
        // Only a start room in a kind-8 dungeon is labelled at its centre; every other room is
        // labelled half a span along its own −z.
        MarkerPoint(*liftedRoom, liftedRoom->start != 0 && kind8, &x, &y);
        label(x, y, liftedRoom->start != 0);
    }
    // Rooms that carry a map text show its icon, fading against the labels.
    const CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (floor == nullptr)
        return;
    // The inverse of the label alpha: pulse alpha 0x40 gives 0xBF, so the icons and the labels
    // fade in turn.
    const uint32_t textColour = ((255u - (pulseAlpha >> 24)) << 24) | 0xFFFFFF;
    for (const CDungeonRoom* room : floor->Rooms()) {
        if (room->name.empty())
            continue;
        float x = 0.0f, y = 0.0f;
        RoomPointOnMap(*room, 0.0f, 0.0f, &x, &y);
        // A kind-8 start room has its label at its centre, so the icon moves 1000 units down, away
        // from it.
        if (kind8 && room->start != 0)
            y -= 1000.0f;
        // The icon is a 3000-unit square centred on the room.
        QueueQuad(x - 1500, y + 1500, x + 1500, y - 1500, textColour, 0.125f, 0.8125f, 0.1875f, 0.875f);
    }
}

void CFloorMapView::DrawViewerMarker()
{
    CAreaStore* store = GetAreaStore();
    // The marker needs the editor window to report its viewer ready (exactly 1) and an area store.
    if (g_pAreaEditorWindow == nullptr || g_pAreaEditorWindow->viewerReady != 1 || store == nullptr)
        return;
    // The slot and the status are read under the slot lock, which is released below on every path.
    store->clientSlots.Lock();
    const CClientSlot& viewer = store->clientSlots.Viewer();
    const CAreaStatus& status = store->status;
    // The marker is drawn only while the viewer slot is in use, the status area kind is 2, and the
    // status names this view's dungeon (mapMode − 1) and the shown floor.
    if (viewer.inUse != 0 && status.areaKind == 2 && status.dungeonIndex == mapMode - 1 && status.floor == floorIndex) {
        float facing = 0.0f;
        // The state word's bits are read as the float facing angle; memcpy copies them without
        // breaking type aliasing.
        std::memcpy(&facing, &viewer.stateWord, sizeof facing);
        CMatrix m;
        m.RotateX(-kPi / 2.0f);
        m.RotateY(-facing);
        m.RotateY(kPi);
        // Both map axes are mirrored: map x = kMapSize − position x, and map y = kMapSize −
        // position z.
        m.SetTranslation(kMapSize - viewer.position[0], kMapSize - viewer.position[2], 0.0f);
        // Turned on the CPU, so that the marker joins the run of the labels.
        float pos[4][3] {};
        for (int i = 0; i < 4; ++i) {
            const plat::Vec3 in { viewerMarker[i].x, viewerMarker[i].y, viewerMarker[i].z };
            plat::Vec3 out {};
            plat::Vec3TransformCoord(&out, &in, &m.Get());
            pos[i][0] = out.x;
            pos[i][1] = out.y;
            pos[i][2] = out.z;
        }
        const mapview::WorldVertex& first = viewerMarker[0];
        const mapview::WorldVertex& last = viewerMarker[3];
        // The queued corners keep the marker's colour and its UV corners from vertices 0 and 3.
        QueueCorners(pos, first.diffuse, first.u, first.v, last.u, last.v);
    }
    store->clientSlots.Unlock();
}

void CFloorMapView::MarkerPoint(const CDungeonRoom& room, bool centre, float* x, float* y) const
{
    if (centre) {
        RoomPointOnMap(room, 0.0f, 0.0f, x, y);
        return;
    }
    // Integer halving: span 3 reaches 1 cell and span 4 reaches 2.
    const float reach = static_cast<float>(room.GetSpan() / 2) * kDungeonCellUnits;
    RoomPointOnMap(room, 0.0f, -reach, x, y);
}

void CFloorMapView::DrawEventBadge()
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select == nullptr || select->selectedWorld == nullptr || select->selectedWorld->EventFlag() == 0
        || g_pPrimitiveBatcher == nullptr)
        return;
    float& blink = SharedBlinkPhase();
    // Alpha is |sin(phase)| × window alpha × 255, and the phase advances 0.05 per frame step only
    // after it is used. The phase is shared, so every advance of it from any caller counts.
    const auto a = static_cast<uint32_t>(std::fabs(std::sin(blink)) * alpha * 255.0f);
    blink += static_cast<float>(ui::FrameStep()) * 0.05f;
    // The 128 × 18 badge sits 5 pixels in from x 312 and y 326 of the client area.
    const float x = clientX + 312.0f - 128.0f - 5.0f, y = clientY + 326.0f - 18.0f - 5.0f;
    g_pPrimitiveBatcher->Begin(1);
    g_pPrimitiveBatcher->AddQuad(x, y, x + 128.0f, y + 18.0f, (a << 24) | 0xFFFFFF, 0.5625f, 0.5f, 0.8125f, 0.53125f);
    g_pPrimitiveBatcher->End();
    lastBadgeAlpha = a;
}
