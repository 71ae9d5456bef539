// The object tool's drawing. Every frame the room view and then the preview are rendered top-down
// into the one off-screen target and each is laid onto the window as a single textured quad: the
// room view from the whole target, the preview from its top-left 165 x 165 pixels. Room objects go
// through the shared quad batch; the floor quad lives in a managed buffer made at opening.
#include "editor/ObjectPlacementTool.h"

#include "app/DisplayDevice.h"
#include "app/Matrix.h"
#include "area/DungeonRoom.h"
#include "area/RoomAttrMap.h"
#include "area/RoomObject.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "editor/FloorMapIcons.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

#include <cmath>
#include <cstring>

using namespace plat::gfx;
using mapview::ScreenVertex;
using mapview::WorldVertex;

namespace {

// The atlas's plain white texel: a quad with both corners on it is a plain coloured square.
constexpr float kTexelU = 0.48046875f, kTexelV = 0.443359375f;
// Colours are ARGB words: full red, full blue, and, for objects, an alpha of 0xFF or 0x44 into
// which a colour is later ORed.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kTranslucent = 0x44000000u;
// The room view fills this 512-pixel square of the off-screen target, and the preview uses its
// 165-pixel corner.
constexpr uint32_t kTargetPixels = 512;
// Preview pixels per room unit (165 / 12000).
constexpr float kPreviewScale = 0.01375f;
// 165 / 512 ≈ 0.322 of each texture axis, so the preview's copy reads exactly the pixels its pass
// drew.
constexpr float kPreviewUv = 165.0f / 512.0f;

// These are placementFlags bits: movable objects can show a refused drag, and objects with a
// facing get an arrow.
constexpr uint8_t kMovable = 0x01;
constexpr uint8_t kHasFacing = 0x04;

// The floor quad's corners and their texture coordinates on the atlas.
constexpr WorldVertex kFloorQuad[4] = {
    { -6000.0f, 0.0f, 6000.0f, 0xFFFFFFFFu, 0, 0.6015625f, 0.0390625f },
    { -6000.0f, 0.0f, -6000.0f, 0xFFFFFFFFu, 0, 0.6015625f, 0.3984375f },
    { 6000.0f, 0.0f, 6000.0f, 0xFFFFFFFFu, 0, 0.9609375f, 0.0390625f },
    { 6000.0f, 0.0f, -6000.0f, 0xFFFFFFFFu, 0, 0.9609375f, 0.3984375f },
};

// A shaft 40 wide and 100 long with a head 120 wide and 50 long, along +z.
constexpr float kArrowPoints[7][2] = { { -20, 100 }, { -20, 0 }, { 20, 100 }, { 20, 0 },
                                       { 0, 150 },   { -60, 100 }, { 60, 100 } };
// Triangles (0,1,2) and (2,1,3) make the shaft from z 0 to 100, and (4,5,6) makes the head from
// 100 to 150.
constexpr uint16_t kArrowIndices[9] = { 0, 1, 2, 2, 1, 3, 4, 5, 6 };

bool Translucent(const CRoomObject& object)
{
    // An object on a chest spot that is not active draws at alpha 0x44; every other object draws
    // at full alpha.
    return (object.placementFlags & kPlacementChestSpot) != 0 && (object.stateFlags & kStateActive) == 0;
}

// What a view pass changes on the device, put back after it.
struct SavedDeviceState {
    // Only what BeginPass takes from the caller is saved; EndPass resets clamp and filtering
    // instead of restoring them.
    Viewport viewport {};
    plat::Mat4 view {}, projection {}, world {};
    uint32_t lighting = 0, cull = 0;

    // Called before BeginPass, so it captures the caller's state.
    void Save(Device* device)
    {
        device->GetViewport(&viewport);
        device->GetTransform(TransformType::View, &view);
        device->GetTransform(TransformType::Projection, &projection);
        device->GetTransform(TransformType::World, &world);
        lighting = device->GetRenderState(RenderState::Lighting);
        cull = device->GetRenderState(RenderState::CullMode);
    }
    void Restore(Device* device) const
    {
        device->SetViewport(&viewport);
        device->SetTransform(TransformType::View, &view);
        device->SetTransform(TransformType::Projection, &projection);
        device->SetTransform(TransformType::World, &world);
        device->SetRenderState(RenderState::Lighting, lighting);
        device->SetRenderState(RenderState::CullMode, cull);
    }
};

void SetFilter(Device* device, uint32_t filter)
{
    // The magnification and minification filters change together, on stage 0 only.
    device->SetSamplerState(0, SamplerState::MagFilter, filter);
    device->SetSamplerState(0, SamplerState::MinFilter, filter);
}

// Selects the off-screen target with the camera, the room states and the atlas bound.
void BeginPass(Device* device, const CViewTransform& camera, const plat::Mat4& projection, uint32_t pixels)
{
    // Both passes share one off-screen target. Each is copied to the window by EndPass before the
    // next begins, so the preview may overwrite what the room view drew.
    g_pDisplayDevice->SelectOffscreenTarget();
    // A pixels x pixels square at the top-left: 512 for the room view, 165 for the preview.
    const Viewport port { 0, 0, pixels, pixels, 0.0f, 1.0f };
    device->SetViewport(&port);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);
    mapview::SetClamp(true);
    SetFilter(device, kFilterPoint);
    device->SetTransform(TransformType::View, &camera.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &projection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
    device->SetFVF(kFvfWorldVertex);
    // The atlas is bound last so the floor quad, the objects and the arrows sample it; drawing the
    // outline unbinds it and binds it again.
    ui::BindAtlas();
}

// Back to the back buffer, then the target's corner as a screen quad at (x, y).
void EndPass(Device* device, const SavedDeviceState& saved, float x, float y, float side, float uv, uint32_t colour)
{
    // The back buffer is selected before the saved viewport goes back, so that viewport applies to
    // the screen again.
    g_pDisplayDevice->SelectBackBuffer();
    saved.Restore(device);
    SetFilter(device, kFilterLinear);
    device->SetTexture(0, g_pDisplayDevice->offscreenTexture);
    device->SetFVF(kFvfScreenVertex);
    // Corners are moved back half a pixel so texel centres meet pixel centres. The room view
    // squeezes the whole 512 target into 352 pixels, while the preview maps its 165-pixel corner
    // one texel to one pixel.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + side, y1 = y0 + side;
    const ScreenVertex quad[4] = {
        { x0, y0, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f },
        { x0, y1, 0.0f, 1.0f, colour, 0, 0.0f, uv },
        { x1, y0, 0.0f, 1.0f, colour, 0, uv, 0.0f },
        { x1, y1, 0.0f, 1.0f, colour, 0, uv, uv },
    };
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
    // Clamping is turned off only after the quad is drawn, so the quad's edges sample inside the
    // target rather than wrapping.
    mapview::SetClamp(false);
    ui::BindAtlas();
}

} // namespace

void CObjectPlacementTool::CreateViewGeometry()
{
    // Arrow vertices are black and all sit on the white texel, so the arrow draws as a plain black
    // shape.
    for (int32_t i = 0; i < 7; ++i)
        arrowVertices[i] = { kArrowPoints[i][0], 0.0f, kArrowPoints[i][1], 0xFF000000u, 0, kTexelU, kTexelV };
    std::memcpy(arrowIndices, kArrowIndices, sizeof arrowIndices);

    // The old buffer is released first, so a second opening does not keep two.
    ReleaseViewGeometry();
    Device* device = g_pD3DDevice;
    if (device == nullptr)
        return;
    // Managed pool and write-only use, since the contents are copied in once below. On failure the
    // pointer is nulled, and DrawRoomContents then skips the floor.
    if (Failed(device->CreateVertexBuffer(sizeof kFloorQuad, kUsageWriteOnly, kFvfWorldVertex, Pool::Managed,
                                          &floorQuad))) {
        floorQuad = nullptr;
        return;
    }
    void* data = nullptr;
    // An offset and size of 0 lock the whole buffer, which holds the four vertices of kFloorQuad.
    if (Succeeded(floorQuad->Lock(0, 0, &data, 0)) && data != nullptr) {
        std::memcpy(data, kFloorQuad, sizeof kFloorQuad);
        floorQuad->Unlock();
    }
}

void CObjectPlacementTool::ReleaseViewGeometry()
{
    // Nulling the pointer lets this run again from the destructor after Open's own call.
    if (floorQuad != nullptr) {
        floorQuad->Release();
        floorQuad = nullptr;
    }
}

void CObjectPlacementTool::Draw()
{
    // Without the primitive batcher nothing of the window is drawn.
    if (g_pPrimitiveBatcher == nullptr)
        return;
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    // Background, frame and controls go through one batch, and font text is flushed after it,
    // before the two views are rendered.
    g_pPrimitiveBatcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    DrawControls();
    g_pPrimitiveBatcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    Device* device = g_pD3DDevice;
    // The views need the device, the off-screen surface and a room. room becomes null when the
    // tool closes for its world, and then only the window's frame and controls appear.
    if (device != nullptr && g_pDisplayDevice != nullptr && g_pDisplayDevice->offscreenSurface != nullptr
        && room != nullptr) {
        DrawRoomView();
        DrawPreview();
    }
    // The buttons and icons carry tooltips; drawn last, they lie over the two views.
    DrawTooltips();
    ui::BindAtlas();
}

void CObjectPlacementTool::DrawRoomView()
{
    Device* device = g_pD3DDevice;
    SavedDeviceState saved;
    saved.Save(device);
    // Layers go in order, each over the last: floor, outline and objects, then facing arrows, the
    // refused-drag outline and the pending object.
    BeginPass(device, roomCamera, roomProjection, kTargetPixels);
    DrawRoomContents();
    DrawFacingArrows();
    DrawRefusedDrag();
    DrawPending();
    // The quad's alpha follows the window's alpha, so 0.5 gives 127 in the top byte; it is paired
    // with white so the picture's colours are not tinted.
    const uint32_t colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFF;
    EndPass(device, saved, clientX + kViewLeft, clientY + kViewTop, kViewPixels, 1.0f, colour);
}

void CObjectPlacementTool::DrawPreview()
{
    Device* device = g_pD3DDevice;
    SavedDeviceState saved;
    saved.Save(device);
    BeginPass(device, previewCamera, previewProjection, static_cast<uint32_t>(kPreviewPixels));
    DrawRoomContents();
    // The red frame marking the room view's window appears only while zoomed; unzoomed, it would
    // enclose the whole preview.
    if (zoomLevel != 0)
        DrawPreviewFrame();
    const uint32_t colour = (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFF;
    EndPass(device, saved, clientX + kPreviewLeft, clientY + kPreviewTop, kPreviewPixels, kPreviewUv, colour);
}

void CObjectPlacementTool::DrawRoomContents()
{
    Device* device = g_pD3DDevice;
    if (floorQuad != nullptr) {
        // The floor quad comes from the buffer made at opening, as four strip vertices on stream
        // 0.
        device->SetStreamSource(0, floorQuad, 0, sizeof(WorldVertex));
        device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    }
    // A room whose model has no attribute map has no outline to draw.
    const CRoomAttrMap* map = room->GetAttrMap();
    if (map != nullptr && !map->OutlineIndices().empty() && !map->OutlineVertices().empty()) {
        const auto& vertices = map->OutlineVertices();
        const auto& indices = map->OutlineIndices();
        // The outline is turned with the room so it lines up with objects mapped through
        // RoomToWorld. Afterwards the world goes back to identity and the atlas is bound again,
        // because the outline drew untextured.
        device->SetTransform(TransformType::World, &roomRotation);
        device->SetTexture(0, nullptr);
        device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, static_cast<uint32_t>(vertices.size()),
                                       static_cast<uint32_t>(indices.size() / 3), indices.data(), Format::Index16,
                                       vertices.data(), sizeof vertices[0]);
        device->SetTransform(TransformType::World, &IdentityMatrix());
        ui::BindAtlas();
    }
    CQuadBatch* batch = g_pQuadBatch;
    if (batch == nullptr || room->objects.empty())
        return;
    // Two quads for each object: the square and the icon.
    batch->Begin(static_cast<uint32_t>(room->objects.size() * 2));
    for (const CRoomObject* object : room->objects) {
        const uint32_t colour = Translucent(*object) ? kTranslucent : kOpaque;
        // Generated objects get no square, only their icon. The rest get a blue square under a
        // white icon, both at the object's alpha.
        const bool fixed = (object->stateFlags & kStateGenerated) != 0;
        AddObjectQuads(*batch, *object, fixed ? 0u : colour | 0x0000FFu, colour | 0xFFFFFFu, !fixed);
    }
    batch->Flush();
}

void CObjectPlacementTool::AddObjectQuads(CQuadBatch& batch, const CRoomObject& object, uint32_t squareColour,
                                          uint32_t iconColour, bool withSquare) const
{
    float wx = 0.0f, wz = 0.0f;
    // Positions are in room axes and become world ones here, so the quads follow the room's turn;
    // the square itself stays aligned with the world axes.
    RoomToWorld(object.x, object.z, &wx, &wz);
    const float half = object.size / 2.0f;
    // p0 is the corner with the smallest x and largest z, and p1 is the opposite one. Size 300 at
    // world (1000, 0) spans x 850 to 1150 and z 150 to -150.
    const QuadPoint p0 { wx - half, wz + half }, p1 { wx + half, wz - half };
    if (withSquare)
        batch.AddQuadXZ(p0, p1, squareColour, { kTexelU, kTexelV }, { kTexelU, kTexelV });
    const IconRect icon = GetObjectIconRect(object.type);
    batch.AddQuadXZ(p0, p1, iconColour, { icon.left, icon.top }, { icon.right, icon.bottom });
}

void CObjectPlacementTool::DrawFacingArrow(const CRoomObject& object) const
{
    plat::Vec3 facing {};
    const plat::Vec3 local { object.facing[0], 0.0f, object.facing[2] };
    plat::Vec3TransformNormal(&facing, &local, &roomRotation);
    const float length = std::sqrt(facing.x * facing.x + facing.z * facing.z);
    // A zero facing gives no arrow, so the normalisation below never divides by zero.
    if (length <= 0.0f)
        return;
    const float fx = facing.x / length, fz = facing.z / length;
    float wx = 0.0f, wz = 0.0f;
    RoomToWorld(object.x, object.z, &wx, &wz);
    plat::Mat4 m {};
    plat::MatrixIdentity(&m);
    // Rows: the arrow's x, its y (up), its z (the facing), its origin at the square's edge.
    m(0, 0) = fz;
    m(0, 2) = -fx;
    m(2, 0) = fx;
    m(2, 2) = fz;
    m(3, 0) = wx + fx * object.size / 2.0f;
    m(3, 2) = wz + fz * object.size / 2.0f;
    Device* device = g_pD3DDevice;
    device->SetTransform(TransformType::World, &m);
    // Seven vertices and three triangles, from the arrays that CreateViewGeometry filled.
    device->DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 7, 3, arrowIndices, Format::Index16, arrowVertices,
                                   sizeof arrowVertices[0]);
    // Identity again, so the next quads are not moved by this arrow's matrix.
    device->SetTransform(TransformType::World, &IdentityMatrix());
}

void CObjectPlacementTool::DrawFacingArrows()
{
    for (const CRoomObject* object : room->objects)
        if ((object->placementFlags & kHasFacing) != 0)
            DrawFacingArrow(*object);
}

void CObjectPlacementTool::DrawRefusedDrag()
{
    // The outline appears only after a drag was refused, and only for a movable selected object.
    if (dragValid != 0 || selectedObject == nullptr || (selectedObject->placementFlags & kMovable) == 0)
        return;
    float wx = 0.0f, wz = 0.0f;
    // The red square stands at the last tried position, turned from room axes to world ones, with
    // the selected object's size.
    RoomToWorld(lastTriedX, lastTriedZ, &wx, &wz);
    const float h = selectedObject->size / 2.0f;
    const WorldVertex outline[5] = {
        { wx - h, 0.0f, wz + h, kRed, 0, kTexelU, kTexelV },
        { wx + h, 0.0f, wz + h, kRed, 0, kTexelU, kTexelV },
        { wx + h, 0.0f, wz - h, kRed, 0, kTexelU, kTexelV },
        { wx - h, 0.0f, wz - h, kRed, 0, kTexelU, kTexelV },
        { wx - h, 0.0f, wz + h, kRed, 0, kTexelU, kTexelV },
    };
    // Five points, with the first repeated, close the square as four line segments.
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::LineStrip, 4, outline, sizeof outline[0]);
}

void CObjectPlacementTool::DrawPending()
{
    CQuadBatch* batch = g_pQuadBatch;
    if (pendingObject == nullptr || batch == nullptr)
        return;
    batch->Begin(2);
    // The pending object's square is blue while placeValid allows placement and red otherwise; its
    // icon is opaque white.
    AddObjectQuads(*batch, *pendingObject, placeValid != 0 ? kBlue : kRed, 0xFFFFFFFFu, true);
    batch->Flush();
    if ((pendingObject->placementFlags & kHasFacing) != 0)
        DrawFacingArrow(*pendingObject);
}

void CObjectPlacementTool::DrawPreviewFrame()
{
    // The room view's visible square, centred on its camera, goes into preview pixels at 165 /
    // 12000 per unit. Zoomed to 6000 at (0, 0): h = 3000, left = top = 3000 x 0.01375 = 41.25, and
    // right = bottom = 9000 x 0.01375 - 1 = 122.75.
    const float h = visibleWidth / 2.0f, x = roomCamera(3, 0), z = roomCamera(3, 2);
    // top uses kRoomHalf - z because screen y grows downward while z grows upward.
    const float left = (x + kRoomHalf - h) * kPreviewScale, top = (kRoomHalf - z - h) * kPreviewScale;
    const float right = (x + kRoomHalf + h) * kPreviewScale - 1.0f;
    const float bottom = (kRoomHalf - z + h) * kPreviewScale - 1.0f;
    // The frame is given in pixels of the 165-pixel viewport at the target's corner, so the
    // batcher needs the screen vertex format; the world format is put back afterwards for later
    // passes.
    g_pD3DDevice->SetFVF(kFvfScreenVertex);
    g_pPrimitiveBatcher->Begin(4);
    g_pPrimitiveBatcher->AddRectOutline(left, top, right, bottom, kRed);
    g_pPrimitiveBatcher->End();
    g_pD3DDevice->SetFVF(kFvfWorldVertex);
}
