// The floor-map view's frame pass: the off-screen target, the cached image and the overlays laid
// into it, then the target composited onto the window. The cached image is FloorMapDrawImage.cpp,
// the overlays FloorMapDrawOverlays.cpp.
#include "editor/FloorMapView.h"

#include "editor/FloorMapDraw.h"

#include "app/DisplayDevice.h"
#include "app/Matrix.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

#include <cmath>

using namespace plat::gfx;

namespace floormap {

// Draws the two-triangle strip at once from user memory, outside any open run of queued quads, so
// a caller with a run open flushes it first.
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
    // Every corner samples the same atlas texel, so the quad is a uniform fill with no visible
    // texture detail.
    DrawQuad(x0, y0, x1, y1, colour, kTexelU, kTexelV, kTexelU, kTexelV);
}

namespace {

// Whether a run is open in the quad batch. OpenQuads sets it, FlushQuads clears it, and while it
// is set no second Begin is issued.
bool g_runOpen = false;

CQuadBatch* UsableBatch()
{
    // A batch without its ring buffer counts as absent, which sends QueueCorners down its
    // direct-draw path.
    CQuadBatch* batch = g_pQuadBatch;
    return batch != nullptr && batch->Ring().GetBuffer() != nullptr ? batch : nullptr;
}

} // namespace

void OpenQuads(uint32_t n)
{
    CQuadBatch* batch = UsableBatch();
    // An open run makes this a no-op, so only the first call's n reserves space. The per-quad
    // calls from QueueCorners inside DrawMap's run return here at once.
    if (batch == nullptr || g_runOpen)
        return;
    // The world-vertex layout is set before Begin so the run's vertices are read in that layout.
    g_pD3DDevice->SetFVF(kFvfWorldVertex);
    batch->Begin(n);
    g_runOpen = true;
}

void QueueQuad(float x0, float y0, float x1, float y1, uint32_t colour, float u0, float v0, float u1, float v1)
{
    // Corners go in the batch's strip order (x0,y0), (x0,y1), (x1,y0), (x1,y1), matching DrawQuad.
    const float pos[4][3] = { { x0, y0, 0.0f }, { x0, y1, 0.0f }, { x1, y0, 0.0f }, { x1, y1, 0.0f } };
    QueueCorners(pos, colour, u0, v0, u1, v1);
}

void QueueSolid(float x0, float y0, float x1, float y1, uint32_t colour)
{
    QueueQuad(x0, y0, x1, y1, colour, kTexelU, kTexelV, kTexelU, kTexelV);
}

void QueueCorners(const float pos[4][3], uint32_t colour, float u0, float v0, float u1, float v1)
{
    // Opens a run only if none is open, reserving kQuadContinuation quads.
    OpenQuads(kQuadContinuation);
    // g_runOpen is checked again because OpenQuads returns without opening anything when the batch
    // is unusable.
    if (CQuadBatch* batch = UsableBatch(); batch != nullptr && g_runOpen) {
        batch->AddQuadCorners(pos, colour, u0, v0, u1, v1);
        return;
    }
    // Fallback with no usable batch: the quad is drawn on its own in the same corner order.
    const mapview::WorldVertex quad[4] = {
        { pos[0][0], pos[0][1], pos[0][2], colour, 0, u0, v0 },
        { pos[1][0], pos[1][1], pos[1][2], colour, 0, u0, v1 },
        { pos[2][0], pos[2][1], pos[2][2], colour, 0, u1, v0 },
        { pos[3][0], pos[3][1], pos[3][2], colour, 0, u1, v1 },
    };
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

void FlushQuads()
{
    // With no run open there is nothing to draw, so the flag is the only state consulted.
    if (!g_runOpen)
        return;
    // The flag is cleared before the flush, so the run counts as closed even if the batch has
    // gone.
    g_runOpen = false;
    if (CQuadBatch* batch = UsableBatch()) {
        // The layout is set again here because draws between OpenQuads and the flush, such as the
        // preview's meshes in DrawMap, can change it.
        g_pD3DDevice->SetFVF(kFvfWorldVertex);
        batch->Flush();
    }
}

void DrawRoomGeometry(const CDungeonRoom& room)
{
    const CRoomAttrMap* map = room.GetAttrMap();
    // A room with no attribute map, or with an empty outline, draws nothing.
    if (map == nullptr || map->OutlineIndices().empty() || map->OutlineVertices().empty())
        return;
    const plat::Mat4 world = RoomMapMatrix(room);
    // The room's matrix goes in as the world transform only for this mesh.
    g_pD3DDevice->SetTransform(TransformType::World, &world);
    const auto& vertices = map->OutlineVertices();
    const auto& indices = map->OutlineIndices();
    // Triangle-list count is indices / 3; the indices are 16-bit.
    g_pD3DDevice->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(vertices.size()),
                                         static_cast<uint32_t>(indices.size() / 3), indices.data(), Format::Index16,
                                         vertices.data(), sizeof vertices[0]);
    // Identity is restored so later draws are not placed by this room's matrix, e.g. the exit
    // cells in RenderFloorImage.
    g_pD3DDevice->SetTransform(TransformType::World, &IdentityMatrix());
}

void SetFilter(uint32_t filter)
{
    // Magnification and minification are always set together: point for the 512 x 512 off-screen
    // pass, linear for the composite that scales it onto the map's pixels.
    g_pD3DDevice->SetSamplerState(0, SamplerState::MagFilter, filter);
    g_pD3DDevice->SetSamplerState(0, SamplerState::MinFilter, filter);
}

void RoomPointOnMap(const CDungeonRoom& room, float px, float pz, float* mx, float* my)
{
    const plat::Mat4 m = RoomMapMatrix(room);
    const plat::Vec3 in { px, 0.0f, pz };
    plat::Vec3 out {};
    // The room-space point (px, 0, pz) goes through the same matrix as the room's outline, so the
    // point lands where the outline draws it.
    plat::Vec3TransformCoord(&out, &in, &m);
    *mx = out.x;
    *my = out.y;
}

} // namespace floormap

using namespace floormap;

plat::Mat4 RoomMapMatrix(const CDungeonRoom& room)
{
    // Lays the room's ground plane into the map's x/y plane and turns it by drawRotation. The
    // centre goes to (centreX, kMapSize - centreZ), the same z flip the exit cells use.
    CMatrix m;
    m.RotateX(-kPi / 2.0f);
    m.RotateY(room.drawRotation);
    m.SetTranslation(room.centreX, CFloorMapView::kMapSize - room.centreZ, 0.0f);
    return m.Get();
}

void CFloorMapView::Draw()
{
    // Without the primitive batcher the frame draws nothing, not even the map.
    if (g_pPrimitiveBatcher == nullptr)
        return;
    // Font queues are reset before the chrome and flushed after End, so text draws over the
    // batched primitives.
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    g_pPrimitiveBatcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    // The controls are drawn only while a world is selected.
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->worldSelected != 0)
        DrawControls();
    g_pPrimitiveBatcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->area != nullptr && dungeon != nullptr) {
        // ShowOwnImage runs first so the cached image DrawMap reads is this view's own.
        ShowOwnImage();
        DrawMap();
    }
    ui::BindAtlas();
}

void CFloorMapView::DrawMap()
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // Pulse alpha goes in the top byte as |sin(phase)| x 255: phase π/2 gives 0xFF000000, phase
    // π/6 gives 127, so 0x7F000000. It advances even in frames that stop at the next check.
    pulseAlpha = static_cast<uint32_t>(std::fabs(std::sin(pulsePhase)) * 255.0f) << 24;
    pulsePhase += static_cast<float>(ui::FrameStep()) * 0.05f;
    if (device == nullptr || display == nullptr || display->offscreenSurface == nullptr)
        return;
    // The viewport, transforms, lighting and culling are saved here and restored after the
    // off-screen pass.
    Viewport saved {};
    plat::Mat4 savedView {}, savedProjection {}, savedWorld {};
    device->GetViewport(&saved);
    device->GetTransform(TransformType::View, &savedView);
    device->GetTransform(TransformType::Projection, &savedProjection);
    device->GetTransform(TransformType::World, &savedWorld);
    const uint32_t lighting = device->GetRenderState(RenderState::Lighting);
    const uint32_t cull = device->GetRenderState(RenderState::CullMode);
    // Lighting off keeps the vertex colours as given; culling off draws quads of either winding.
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);

    display->SelectOffscreenTarget();
    const Viewport port { 0, 0, 512, 512, 0.0f, 1.0f };
    device->SetViewport(&port);
    device->SetFVF(kFvfWorldVertex);
    mapview::SetClamp(true);
    SetFilter(kFilterPoint);
    // The live camera (scrolled and zoomed) frames the overlays; the cached image was rendered
    // with the full camera.
    device->SetTransform(TransformType::View, &liveCamera.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &liveProjection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
    DrawFloorImage();

    // The icons, footprints and labels are one run of atlas quads; only the preview's meshes break it.
    ui::BindAtlas();
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    // One reservation covers the run: 16 quads plus each room's objects plus 2. Two rooms with 3
    // and 0 objects give 16 + 5 + 2 = 23.
    uint32_t quads = 16;
    if (floor != nullptr)
        for (const CDungeonRoom* room : floor->Rooms())
            quads += static_cast<uint32_t>(room->objects.size()) + 2;
    OpenQuads(quads);
    if (floor != nullptr)
        for (const CDungeonRoom* room : floor->Rooms())
            DrawRoomIcons(*room);
    DrawFootprints();
    if (FloorToolShown() == 1 && pickedPart != nullptr)
        DrawPreview(*pickedPart, true);
    else if (FloorToolShown() == 0 && liftedRoom != nullptr)
        DrawPreview(*liftedRoom, false);
    // The atlas is bound again because the preview may have bound other textures.
    ui::BindAtlas();
    DrawMarkers();
    DrawViewerMarker();
    // The run is flushed while the off-screen target is still selected, so its quads land there.
    FlushQuads();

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
    // The -0.5 shift aligns the pre-transformed vertices' texel centres with pixel centres.
    const float x0 = clientX + kMapLeft - 0.5f, y0 = clientY + kMapTop - 0.5f;
    const float x1 = x0 + kMapPixels, y1 = y0 + kMapPixels;
    // Window alpha from 0 to 1 becomes the top byte over white: 0.5 gives 0x7FFFFFFF.
    const uint32_t colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFF;
    const mapview::ScreenVertex quad[4] = {
        { x0, y0, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f },
        { x0, y1, 0.0f, 1.0f, colour, 0, 0.0f, 1.0f },
        { x1, y0, 0.0f, 1.0f, colour, 0, 1.0f, 0.0f },
        { x1, y1, 0.0f, 1.0f, colour, 0, 1.0f, 1.0f },
    };
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
    ui::BindAtlas();
    // The badge is drawn on the window after the composite, so it is not scaled with the map.
    DrawEventBadge();
    mapview::SetClamp(false);
}

uint8_t CFloorMapView::FloorToolShown()
{
    // With no select panel the tool reads as 0, the lifted-room tool.
    return g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->floorTool : 0;
}
