// The floor-map view's cached floor image (background, room outlines, exit cells): rendered into
// the back buffer's corner only after an edit and copied into the shared R5G6B5 texture.
#include "editor/FloorMapView.h"

#include "editor/FloorMapDraw.h"

#include "app/DisplayDevice.h"
#include "app/SystemTextures.h"
#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "editor/MiniMapViews.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

using namespace plat::gfx;
using namespace floormap;

namespace {

// The cached image's side equals the map's on-screen pixel size.
constexpr int32_t kImagePixels = CFloorMapView::kMapPixels;

} // namespace

void CFloorMapView::RefreshImage()
{
    // The start and goal flags are cleared here; RecordMarkers sets them again for each room
    // during the render.
    startShown = 0;
    goalShown = 0;
    if (dungeon != nullptr)
        SetMapImageOwner(this);
    // Without a device no image is made, but the grid is still rebuilt so it follows the floor's
    // rooms.
    if (g_pD3DDevice == nullptr || dungeon == nullptr) {
        if (dungeon != nullptr)
            if (CDungeonFloor* floor = dungeon->Floor(floorIndex))
                floor->RebuildGrid();
        return;
    }
    // The back buffer's corner is saved before rendering and restored afterwards, so the render
    // leaves the frame's content untouched.
    SaveBackBufferRegion(kImagePixels, kImagePixels);
    RenderFloorImage();
    RenderMiniMapImage();
    ui::BindAtlas();
    RestoreBackBufferRegion();
}

void CFloorMapView::RenderFloorImage()
{
    Device* device = g_pD3DDevice;
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    // Drawn into the back buffer's corner, then copied into the shared texture.
    const CMapRenderPass pass(false, kImagePixels, fullCamera.GetViewMatrix(), fullProjection);
    if (!pass.Ready())
        return;
    ui::BindAtlas();
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, background, sizeof background[0]);
    if (floor != nullptr) {
        device->SetTexture(0, nullptr);
        for (const CDungeonRoom* room : floor->Rooms()) {
            DrawRoomGeometry(*room);
            RecordMarkers(*room);
        }
        device->SetRenderState(RenderState::FillMode, kFillSolid);
        // The grid is rebuilt from the rooms just drawn, before the exit cells are read from it.
        floor->RebuildGrid();
        ui::BindAtlas();
        const CDungeonGrid& grid = dungeon->Grid();
        for (int32_t cx = 0; cx < kDungeonGridSize; ++cx) {
            for (int32_t cy = 0; cy < kDungeonGridSize; ++cy) {
                const CDungeonGrid::Cell* cell = grid.At(cx, cy);
                if (cell == nullptr || cell->room == nullptr || cell->door == 0)
                    continue;
                const float x0 = static_cast<float>(cx) * kDungeonCellUnits;
                // Rows are flipped as the room matrix flips z: cell (2, 0) spans x from 2 to 3
                // cells and hangs down from kMapSize.
                const float top = kMapSize - static_cast<float>(cy) * kDungeonCellUnits;
                DrawSolid(x0, top, x0 + kDungeonCellUnits, top - kDungeonCellUnits, kExitCellColour);
            }
        }
    }
    mapview::CopyBackBufferCorner(GetSystemTextures().scratch, kImagePixels);
}

void CFloorMapView::RecordMarkers(const CDungeonRoom& room)
{
    // Only the start marker's point depends on kind 8; the goal always passes false.
    const bool kind8 = dungeon->Kind() == 8;
    if (room.start != 0) {
        startShown = 1;
        MarkerPoint(room, kind8, &startX, &startY);
    }
    if (room.goal != 0) {
        goalShown = 1;
        MarkerPoint(room, false, &goalX, &goalY);
    }
}
