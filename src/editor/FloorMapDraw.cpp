// The floor-map view's drawing: the cached floor image (background, room outlines, exit cells),
// rendered only after an edit, and the per-frame pass that lays it and the overlays into the
// off-screen target before compositing that onto the window.
#include "editor/FloorMapView.h"

#include "app/DisplayDevice.h"
#include "app/Matrix.h"
#include "app/SystemTextures.h"
#include "area/AreaStore.h"
#include "area/ClientSlot.h"
#include "area/DungeonFloor.h"
#include "area/DungeonGrid.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "area/WorldData.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/FloorMapIcons.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace plat::gfx;

namespace {

constexpr float kTexelU = 0.48046875f, kTexelV = 0.44335938f;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kLinkedColour = 0xAA0000FF;
constexpr uint32_t kUnlinkedColour = 0xAA888888;
constexpr uint32_t kRefusedColour = 0xAAFF0000;
constexpr uint32_t kExitCellColour = 0xFFFF5555;
constexpr int32_t kImagePixels = CFloorMapView::kMapPixels;

// A quad strip from (x0, y0) to (x1, y1) with the texture's (u0, v0) at (x0, y0).
void DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, float u0, float v0, float u1, float v1)
{
    const mapview::WorldVertex quad[4] = {
        { x0, y0, 0.0f, colour, 0, u0, v0 },
        { x0, y1, 0.0f, colour, 0, u0, v1 },
        { x1, y0, 0.0f, colour, 0, u1, v0 },
        { x1, y1, 0.0f, colour, 0, u1, v1 },
    };
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

void DrawSolid(float x0, float y0, float x1, float y1, uint32_t colour)
{
    DrawQuad(x0, y0, x1, y1, colour, kTexelU, kTexelV, kTexelU, kTexelV);
}

// The footprint of a room at its cell, in map units (row 0 at the top).
void DrawFootprint(const CDungeonRoom& room, uint32_t colour)
{
    const float span = static_cast<float>(room.GetSpan()) * kDungeonCellUnits;
    const float x0 = static_cast<float>(room.x) * kDungeonCellUnits;
    const float top = CFloorMapView::kMapSize - static_cast<float>(room.y) * kDungeonCellUnits;
    DrawSolid(x0, top, x0 + span, top - span, colour);
}

// The room's outline mesh through its matrix; a room without an attribute map draws nothing here.
void DrawRoomGeometry(const CDungeonRoom& room)
{
    const CRoomAttrMap* map = room.GetAttrMap();
    if (map == nullptr || map->OutlineIndices().empty() || map->OutlineVertices().empty())
        return;
    const plat::Mat4 world = RoomMapMatrix(room);
    g_pD3DDevice->SetTransform(TransformType::World, &world);
    const auto& vertices = map->OutlineVertices();
    const auto& indices = map->OutlineIndices();
    g_pD3DDevice->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(vertices.size()),
                                         static_cast<uint32_t>(indices.size() / 3), indices.data(), Format::Index16,
                                         vertices.data(), sizeof vertices[0]);
    g_pD3DDevice->SetTransform(TransformType::World, &IdentityMatrix());
}

void SetFilter(uint32_t filter)
{
    g_pD3DDevice->SetSamplerState(0, SamplerState::MagFilter, filter);
    g_pD3DDevice->SetSamplerState(0, SamplerState::MinFilter, filter);
}

// A point of room space on the map.
void RoomPointOnMap(const CDungeonRoom& room, float px, float pz, float* mx, float* my)
{
    const plat::Mat4 m = RoomMapMatrix(room);
    const plat::Vec3 in { px, 0.0f, pz };
    plat::Vec3 out {};
    plat::Vec3TransformCoord(&out, &in, &m);
    *mx = out.x;
    *my = out.y;
}

} // namespace

plat::Mat4 RoomMapMatrix(const CDungeonRoom& room)
{
    CMatrix m;
    m.RotateX(-kPi / 2.0f);
    m.RotateY(room.drawRotation);
    m.SetTranslation(room.centreX, CFloorMapView::kMapSize - room.centreZ, 0.0f);
    return m.Get();
}

void CFloorMapView::Draw()
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    g_pPrimitiveBatcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->worldSelected != 0)
        DrawControls();
    g_pPrimitiveBatcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->area != nullptr && dungeon != nullptr)
        DrawMap();
    ui::BindAtlas();
}

void CFloorMapView::DrawMap()
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    pulseAlpha = static_cast<uint32_t>(std::fabs(std::sin(pulsePhase)) * 255.0f) << 24;
    pulsePhase += static_cast<float>(ui::FrameStep()) * 0.05f;
    if (device == nullptr || display == nullptr || display->offscreenSurface == nullptr)
        return;
    Viewport saved {};
    plat::Mat4 savedView {}, savedProjection {}, savedWorld {};
    device->GetViewport(&saved);
    device->GetTransform(TransformType::View, &savedView);
    device->GetTransform(TransformType::Projection, &savedProjection);
    device->GetTransform(TransformType::World, &savedWorld);
    const uint32_t lighting = device->GetRenderState(RenderState::Lighting);
    const uint32_t cull = device->GetRenderState(RenderState::CullMode);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);

    display->SelectOffscreenTarget();
    const Viewport port { 0, 0, 512, 512, 0.0f, 1.0f };
    device->SetViewport(&port);
    device->SetFVF(kFvfWorldVertex);
    mapview::SetClamp(true);
    SetFilter(kFilterPoint);
    device->SetTransform(TransformType::View, &liveCamera.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &liveProjection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
    DrawFloorImage();

    ui::BindAtlas();
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (floor != nullptr)
        for (const CDungeonRoom* room : floor->Rooms())
            DrawRoomIcons(*room);
    DrawFootprints();
    if (FloorToolShown() == 1 && pickedPart != nullptr)
        DrawPreview(*pickedPart, true);
    else if (FloorToolShown() == 0 && liftedRoom != nullptr)
        DrawPreview(*liftedRoom, false);
    ui::BindAtlas();
    DrawMarkers();
    DrawViewerMarker();

    display->SelectBackBuffer();
    device->SetViewport(&saved);
    device->SetTransform(TransformType::View, &savedView);
    device->SetTransform(TransformType::Projection, &savedProjection);
    device->SetTransform(TransformType::World, &savedWorld);
    device->SetRenderState(RenderState::Lighting, lighting);
    device->SetRenderState(RenderState::CullMode, cull);
    SetFilter(kFilterLinear);

    // The whole off-screen target over the map's 296 x 296 pixels.
    device->SetTexture(0, display->offscreenTexture);
    device->SetFVF(kFvfScreenVertex);
    const float x0 = clientX + kMapLeft - 0.5f, y0 = clientY + kMapTop - 0.5f;
    const float x1 = x0 + kMapPixels, y1 = y0 + kMapPixels;
    const uint32_t colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFF;
    const mapview::ScreenVertex quad[4] = {
        { x0, y0, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f },
        { x0, y1, 0.0f, 1.0f, colour, 0, 0.0f, 1.0f },
        { x1, y0, 0.0f, 1.0f, colour, 0, 1.0f, 0.0f },
        { x1, y1, 0.0f, 1.0f, colour, 0, 1.0f, 1.0f },
    };
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
    ui::BindAtlas();
    DrawEventBadge();
    mapview::SetClamp(false);
}

uint8_t CFloorMapView::FloorToolShown()
{
    return g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->floorTool : 0;
}

void CFloorMapView::DrawFloorImage()
{
    Texture* cache = GetSystemTextures().scratch;
    if (cache == nullptr)
        return;
    g_pD3DDevice->SetTexture(0, cache);
    constexpr float kImageUv = 296.0f / 512.0f;
    DrawQuad(0.0f, kMapSize, kMapSize, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f, kImageUv, kImageUv);
}

void CFloorMapView::DrawRoomIcons(const CDungeonRoom& room)
{
    for (const CRoomObject* object : room.objects) {
        float cx = 0.0f, cy = 0.0f;
        RoomPointOnMap(room, object->x, object->z, &cx, &cy);
        const IconRect icon = GetObjectIconRect(object->type);
        const float half = object->size * 0.5f;
        DrawQuad(cx - half, cy + half, cx + half, cy - half, 0xFFFFFFFF, icon.left, icon.top, icon.right, icon.bottom);
    }
}

void CFloorMapView::DrawFootprints()
{
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    const uint8_t tool = FloorToolShown();
    if (floor == nullptr || !((tool == 1 && pickedPart != nullptr) || (tool == 0 && liftedRoom != nullptr)))
        return;
    // A lifted room is coloured by whether its exits would be linked where it now stands.
    CDungeonRoom* lifted = tool == 0 ? liftedRoom : nullptr;
    if (lifted != nullptr && !floor->AddRoom(lifted, true))
        lifted = nullptr;
    for (const CDungeonRoom* room : floor->Rooms())
        DrawFootprint(*room, room->linked != 0 ? kLinkedColour : kUnlinkedColour);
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
        if (!focusedEditor || !ScreenToMap(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my))
            return;
        DrawFootprint(room, floor->IsRoomSpaceFree(room) ? kLinkedColour : kRefusedColour);
        g_pD3DDevice->SetTexture(0, nullptr);
        DrawRoomGeometry(room);
        return;
    }
    g_pD3DDevice->SetTexture(0, nullptr);
    DrawRoomGeometry(room);
    ui::BindAtlas();
    DrawRoomIcons(room);
    if (dragStepAccepted != 0)
        return;
    int32_t mx = 0, my = 0, cx = 0, cy = 0;
    if (!ScreenToMap(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my))
        return;
    PixelToCell(mx, my, &cx, &cy);
    const float span = static_cast<float>(room.GetSpan()) * kDungeonCellUnits;
    const float x0 = static_cast<float>(cx - grabX) * kDungeonCellUnits;
    const float top = kMapSize - static_cast<float>(cy - grabY) * kDungeonCellUnits;
    const uint32_t red = 0xFFFF0000;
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
    const uint32_t colour = pulseAlpha | 0xFFFFFF;
    const bool kind8 = dungeon->Kind() == 8;
    auto label = [&](float x, float y, bool isStart) {
        if (isStart && kind8)
            DrawQuad(x - 2800, y - 1050, x + 2800, y + 1050, colour, 0.8203125f, 0.4921875f, 0.91015625f, 0.46875f);
        else if (isStart)
            DrawQuad(x - 2800, y - 1050, x + 2800, y + 1050, colour, 0.9375f, 0.578125f, 0.9980469f, 0.55859375f);
        else
            DrawQuad(x - 2800, y - 1050, x + 2800, y + 1050, colour, 0.9375f, 0.52734375f, 0.9980469f, 0.5078125f);
    };
    if (startShown != 0)
        label(startX, startY, true);
    if (goalShown != 0)
        label(goalX, goalY, false);
    if (liftedRoom != nullptr && (liftedRoom->start != 0 || liftedRoom->goal != 0)) {
        float x = 0.0f, y = 0.0f;
        MarkerPoint(*liftedRoom, liftedRoom->start != 0 && kind8, &x, &y);
        label(x, y, liftedRoom->start != 0);
    }
    // Rooms that carry a map text show its icon, fading against the labels.
    const CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (floor == nullptr)
        return;
    const uint32_t textColour = ((255u - (pulseAlpha >> 24)) << 24) | 0xFFFFFF;
    for (const CDungeonRoom* room : floor->Rooms()) {
        if (room->name.empty())
            continue;
        float x = 0.0f, y = 0.0f;
        RoomPointOnMap(*room, 0.0f, 0.0f, &x, &y);
        if (kind8 && room->start != 0)
            y -= 1000.0f;
        DrawQuad(x - 1500, y + 1500, x + 1500, y - 1500, textColour, 0.125f, 0.8125f, 0.1875f, 0.875f);
    }
}

void CFloorMapView::DrawViewerMarker()
{
    CAreaStore* store = GetAreaStore();
    if (g_pAreaEditorWindow == nullptr || g_pAreaEditorWindow->viewerReady != 1 || store == nullptr)
        return;
    store->clientSlots.Lock();
    const CClientSlot& viewer = store->clientSlots.Viewer();
    const CAreaStatus& status = store->status;
    if (viewer.inUse != 0 && status.areaKind == 2 && status.dungeonIndex == mapMode - 1 && status.floor == floorIndex) {
        float facing = 0.0f;
        std::memcpy(&facing, &viewer.stateWord, sizeof facing);
        CMatrix m;
        m.RotateX(-kPi / 2.0f);
        m.RotateY(-facing);
        m.RotateY(kPi);
        m.SetTranslation(kMapSize - viewer.position[0], kMapSize - viewer.position[2], 0.0f);
        g_pD3DDevice->SetTransform(TransformType::World, &m.Get());
        g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, viewerMarker, sizeof viewerMarker[0]);
        g_pD3DDevice->SetTransform(TransformType::World, &IdentityMatrix());
    }
    store->clientSlots.Unlock();
}

void CFloorMapView::MarkerPoint(const CDungeonRoom& room, bool centre, float* x, float* y) const
{
    if (centre) {
        RoomPointOnMap(room, 0.0f, 0.0f, x, y);
        return;
    }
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
    const auto a = static_cast<uint32_t>(std::fabs(std::sin(blink)) * alpha * 255.0f);
    blink += static_cast<float>(ui::FrameStep()) * 0.05f;
    const float x = clientX + 312.0f - 128.0f - 5.0f, y = clientY + 326.0f - 18.0f - 5.0f;
    g_pPrimitiveBatcher->Begin(1);
    g_pPrimitiveBatcher->AddQuad(x, y, x + 128.0f, y + 18.0f, (a << 24) | 0xFFFFFF, 0.5625f, 0.5f, 0.8125f, 0.53125f);
    g_pPrimitiveBatcher->End();
    lastBadgeAlpha = a;
}

// The cached image.

void CFloorMapView::RefreshImage()
{
    startShown = 0;
    goalShown = 0;
    if (g_pD3DDevice == nullptr || dungeon == nullptr) {
        if (dungeon != nullptr)
            if (CDungeonFloor* floor = dungeon->Floor(floorIndex))
                floor->RebuildGrid();
        return;
    }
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
    Viewport saved {};
    plat::Mat4 savedView {}, savedProjection {}, savedWorld {};
    device->GetViewport(&saved);
    device->GetTransform(TransformType::View, &savedView);
    device->GetTransform(TransformType::Projection, &savedProjection);
    device->GetTransform(TransformType::World, &savedWorld);
    const uint32_t lighting = device->GetRenderState(RenderState::Lighting);
    const uint32_t cull = device->GetRenderState(RenderState::CullMode);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);
    const Viewport port { 0, 0, kImagePixels, kImagePixels, 0.0f, 1.0f };
    device->SetViewport(&port);
    device->SetFVF(kFvfWorldVertex);
    mapview::SetClamp(true);
    SetFilter(kFilterPoint);
    device->SetTransform(TransformType::View, &fullCamera.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &fullProjection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
    ui::BindAtlas();
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, background, sizeof background[0]);
    if (floor != nullptr) {
        device->SetTexture(0, nullptr);
        for (const CDungeonRoom* room : floor->Rooms()) {
            DrawRoomGeometry(*room);
            RecordMarkers(*room);
        }
        device->SetRenderState(RenderState::FillMode, kFillSolid);
        floor->RebuildGrid();
        ui::BindAtlas();
        const CDungeonGrid& grid = dungeon->Grid();
        for (int32_t cx = 0; cx < kDungeonGridSize; ++cx) {
            for (int32_t cy = 0; cy < kDungeonGridSize; ++cy) {
                const CDungeonGrid::Cell* cell = grid.At(cx, cy);
                if (cell == nullptr || cell->room == nullptr || cell->door == 0)
                    continue;
                const float x0 = static_cast<float>(cx) * kDungeonCellUnits;
                const float top = kMapSize - static_cast<float>(cy) * kDungeonCellUnits;
                DrawSolid(x0, top, x0 + kDungeonCellUnits, top - kDungeonCellUnits, kExitCellColour);
            }
        }
    }
    CopyBackBufferToTexture();
    mapview::SetClamp(false);
    SetFilter(kFilterLinear);
    device->SetViewport(&saved);
    device->SetTransform(TransformType::View, &savedView);
    device->SetTransform(TransformType::Projection, &savedProjection);
    device->SetTransform(TransformType::World, &savedWorld);
    device->SetRenderState(RenderState::Lighting, lighting);
    device->SetRenderState(RenderState::CullMode, cull);
}

void CFloorMapView::RecordMarkers(const CDungeonRoom& room)
{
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

void CFloorMapView::CopyBackBufferToTexture()
{
    Texture* cache = GetSystemTextures().scratch;
    Surface* back = nullptr;
    if (cache == nullptr || Failed(g_pD3DDevice->GetBackBuffer(&back)) || back == nullptr)
        return;
    const uint32_t w = std::min<uint32_t>(kImagePixels, back->Width());
    const uint32_t h = std::min<uint32_t>(kImagePixels, back->Height());
    const Rect corner { 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h) };
    const Format format = back->GetFormat();
    LockedRect from {}, to {};
    if (Succeeded(back->LockRect(&from, &corner, kLockReadOnly))) {
        if (Succeeded(cache->LockRect(0, &to, nullptr, 0))) {
            for (uint32_t y = 0; y < h; ++y) {
                const uint8_t* src = static_cast<const uint8_t*>(from.bits) + static_cast<size_t>(y) * from.pitch;
                auto* dst = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(to.bits) + static_cast<size_t>(y) * to.pitch);
                if (format == Format::R5G6B5) {
                    std::memcpy(dst, src, w * 2);
                } else if (format == Format::X8R8G8B8 || format == Format::A8R8G8B8) {
                    for (uint32_t x = 0; x < w; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, src + 4 * x, 4);
                        dst[x] = mapview::ToR5G6B5(p);
                    }
                }
            }
            cache->UnlockRect(0);
        }
        back->UnlockRect();
    }
    back->Release();
}
