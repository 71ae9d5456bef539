// The field-map view's drawing: the terrain mesh, the object icons, the cached field image (rendered
// only when the field changes), the frame pass that lays that image and the overlays into the
// off-screen target before compositing it, and the mini-map's thumbnail.
#include "editor/FieldMapView.h"

#include "app/DisplayDevice.h"
#include "app/Matrix.h"
#include "app/SystemTextures.h"
#include "area/AreaStore.h"
#include "area/ClientSlot.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/FloorMapIcons.h"
#include "editor/MiniMap.h"
#include "editor/MiniMapViews.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/window/UiFrame.h"

#include <cmath>
#include <cstring>

using namespace plat::gfx;

namespace {

constexpr float kPi = 3.14159265f;
// Side of the live view's render pass. The composite's 400/512 texture coordinate matches it.
constexpr int32_t kViewPixels = 400;
constexpr uint32_t kBoxColour = 0x440000FF;
constexpr uint32_t kRefusedBoxColour = 0x44FF0000;
constexpr uint32_t kOutlineColour = 0xFFFF0000;
// Right-edge U values passed to DrawType0Marker: one for the cached image, one for the thumbnail.
constexpr float kTypeZeroMarkerU1 = 0.9609375f;
constexpr float kThumbnailMarkerU1 = 0.958984375f;

// Tool 0 when no select panel exists. DrawMapPass draws the held object under tool 0 and the new
// object under tool 1.
uint8_t EditTool()
{
    return g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->editTool : 0;
}

void SetWorld(const plat::Mat4& m)
{
    g_pD3DDevice->SetTransform(TransformType::World, &m);
}

} // namespace

// The mini-map's way to the field view.

void DrawFieldThumbnail(Texture* texture, float x, float y, float w, float h, uint32_t alpha)
{
    // The mini-map's entry points do nothing while no field view exists.
    if (g_pFieldMapView != nullptr)
        g_pFieldMapView->DrawThumbnail(texture, x, y, w, h, alpha);
}

void CentreFieldCamera(float x, float z)
{
    if (g_pFieldMapView != nullptr)
        g_pFieldMapView->CentreCamera(x, z);
}

// The cached image.

void CFieldMapView::RefreshImage()
{
    // Renders into the back buffer's corner and copies it out. The region is saved first and
    // restored after, so whatever was already drawn there this frame survives. Recording this view
    // as owner of the shared scratch image lets ShowOwnImage skip re-rendering.
    if (g_pD3DDevice == nullptr || fieldLayout == nullptr)
        return;
    SaveBackBufferRegion(kClientSize, kClientSize);
    RenderFieldImage();
    RenderMiniMapImage();
    ui::BindAtlas();
    RestoreBackBufferRegion();
    SetMapImageOwner(this);
}

void CFieldMapView::ShowOwnImage()
{
    // Re-renders only when another view has taken the shared image since this view last drew it.
    if (fieldLayout != nullptr && MapImageOwner() != this)
        RefreshImage();
}

void CFieldMapView::RenderFieldImage()
{
    // A pass that is not ready copies nothing and leaves the old cache in place.
    if (RenderFieldPicture(kClientSize))
        mapview::CopyBackBufferCorner(GetSystemTextures().scratch, kClientSize);
}

void CFieldMapView::RenderMiniMapImage()
{
    Texture* target = MiniMapTexture();
    // The mini-map gets the same picture at its own size in its own texture. It is skipped when
    // that texture is missing.
    if (target != nullptr && RenderFieldPicture(CMiniMapPanel::kImagePixels))
        mapview::CopyBackBufferCorner(target, CMiniMapPanel::kImagePixels);
}

bool CFieldMapView::RenderFieldPicture(int32_t size)
{
    // Uses the full camera and projection, which show the whole field, not the live view's camera.
    CMapRenderPass pass(false, size, fullCamera.GetViewMatrix(), fullProjection);
    if (!pass.Ready() || fieldLayout == nullptr)
        return false;
    Device* device = g_pD3DDevice;
    if (terrainVertices != nullptr && terrainIndices != nullptr) {
        // One vertex per grid point and two triangles per cell between them. For example, a side
        // of 4 gives 16 vertices and 3×3×2 = 18 triangles.
        constexpr uint32_t kVertices = kTerrainSide * kTerrainSide;
        constexpr uint32_t kTriangles = (kTerrainSide - 1) * (kTerrainSide - 1) * 2;
        device->SetTexture(0, nullptr);
        device->SetStreamSource(0, terrainVertices, 0, sizeof(mapview::WorldVertex));
        device->SetIndices(terrainIndices);
        device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, kVertices, 0, kTriangles);
        // The stream and indices are unbound so later DrawPrimitiveUP calls do not inherit them.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
    }
    if (g_pQuadBatch != nullptr) {
        ui::BindAtlas();
        g_pQuadBatch->Begin(200);
        const CFieldObject* mainStructure = nullptr;
        // Visits every cell row by row and draws each anchored object's icon once.
        for (int32_t z = 0; z < kCells; ++z)
            for (int32_t x = 0; x < kCells; ++x)
                if (const CFieldObject* object = fieldLayout->AnchorAt(x, z)) {
                    DrawObjectIcon(*object);
                    if (object->type == 0)
                        mainStructure = object;
                }
        // The type-0 marker is drawn after all the icons so it lies on top of them.
        if (mainStructure != nullptr)
            DrawType0Marker(*mainStructure, kTypeZeroMarkerU1);
        g_pQuadBatch->Flush();
    }
    return true;
}

// The frame pass.

void CFieldMapView::Draw()
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    if (batcher == nullptr)
        return;
    const CAreaEditorWindow* editor = g_pAreaEditorWindow;
    const bool withWorld = editor != nullptr && editor->worldSelected != 0 && editor->area != nullptr;
    // Reset every frame, so it stays 0 unless DrawEventBadge draws this frame.
    lastBadgeAlpha = 0;
    if (withWorld && fieldLayout != nullptr) {
        ShowOwnImage();
        DrawMapPass();
        DrawEventBadge();
    }
    mapview::SetClamp(false);
    // Font queues are cleared before the frame's batch and flushed after it, so the frame's text
    // lands over its quads.
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    batcher->Begin(130);
    // Without a selected world and area, the client background stands in for the map.
    if (!withWorld)
        DrawClientBackground();
    DrawFrame();
    batcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    ui::BindAtlas();
}

void CFieldMapView::DrawMapPass()
{
    {
        // The inner block ends the pass object's lifetime before the composite below is drawn.
        CMapRenderPass pass(true, kViewPixels, liveCamera.GetViewMatrix(), liveProjection);
        if (!pass.Ready())
            return;
        DrawFieldImage();
        // Cleared each frame; only DrawHeldObject sets it again.
        outlineShown = 0;
        ui::BindAtlas();
        if (g_pQuadBatch != nullptr)
            g_pQuadBatch->Begin(100);
        const uint8_t tool = EditTool();
        if (tool == 0 && heldObject != nullptr)
            DrawHeldObject();
        else if (tool == 1 && newObject != nullptr)
            DrawNewObject();
        DrawViewerMarker();
        ui::BindAtlas();
        if (g_pQuadBatch != nullptr)
            g_pQuadBatch->Flush();
        if (outlineShown != 0)
            DrawOutline();
    }
    // Addressing stays clamp for the composite.
    mapview::SetClamp(true);
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // For example, alpha 0.5 and backgroundAlpha 1.0 give 127.5, truncated to 127 for the
    // composite's alpha byte.
    const auto a = static_cast<uint32_t>(ui::Trunc(alpha * backgroundAlpha * 255.0f)) & 0xFFu;
    const uint32_t colour = (a << 24) | 0xFFFFFF;
    // The bottom edge is one pixel taller than the client area.
    const float x0 = clientX, y0 = clientY, x1 = clientX + clientWidth, y1 = clientY + clientHeight + 1.0f;
    // 400/512 = 0.78125 covers the 400-pixel pass inside the 512-wide off-screen texture.
    constexpr float kU0 = 0.01f, kUv1 = 400.0f / 512.0f;
    const mapview::ScreenVertex quad[4] = {
        { x0, y0, 0.0f, 1.0f, colour, 0, kU0, 0.0f },
        { x0, y1, 0.0f, 1.0f, colour, 0, kU0, kUv1 },
        { x1, y0, 0.0f, 1.0f, colour, 0, kUv1, 0.0f },
        { x1, y1, 0.0f, 1.0f, colour, 0, kUv1, kUv1 },
    };
    device->SetTexture(0, display->offscreenTexture);
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

void CFieldMapView::DrawFieldImage()
{
    Texture* cache = GetSystemTextures().scratch;
    if (cache == nullptr)
        return;
    constexpr float kUv = static_cast<float>(kClientSize) / 512.0f;
    // The cached image lies flat at height 0 across the field, mirrored so that x = 0 samples U =
    // kUv. kUv is kClientSize/512 because the image fills only that corner of a 512 texture.
    const mapview::WorldVertex quad[4] = {
        { 0.0f, 0.0f, kFieldSize, 0xFFFFFFFF, 0, kUv, kUv },
        { 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0, kUv, 0.0f },
        { kFieldSize, 0.0f, kFieldSize, 0xFFFFFFFF, 0, 0.0f, kUv },
        { kFieldSize, 0.0f, 0.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f },
    };
    g_pD3DDevice->SetTexture(0, cache);
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

void CFieldMapView::DrawMaskQuads()
{
    if (maskVertices == nullptr || maskIndices == nullptr || maskQuadCount <= 0)
        return;
    Device* device = g_pD3DDevice;
    device->SetTexture(0, nullptr);
    SetWorld(IdentityMatrix());
    device->SetStreamSource(0, maskVertices, 0, sizeof(mapview::WorldVertex));
    device->SetIndices(maskIndices);
    // Each mask quad is two triangles of the index buffer.
    device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, static_cast<uint32_t>(maskVertexCount), 0,
                                 static_cast<uint32_t>(maskQuadCount) * 2);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    ui::BindAtlas();
}

void CFieldMapView::DrawHeldObject()
{
    const CFieldObject& held = *heldObject;
    DrawObjectBox(held, kBoxColour);
    DrawObjectIcon(held);
    DrawMaskQuads();
    // The red outline appears only while the drag target is not valid.
    if (dragValid != 0)
        return;
    int32_t tx = dragTargetX, tz = dragTargetZ, w = held.extentX, d = held.extentZ;
    // A type-7 object's outline grows one cell each way to 3×3. For example, a target at (5,5)
    // outlines cells 4 to 6, from x = 4·kCellSize+1 to 7·kCellSize−1.
    if (held.type == 7) {
        tx -= 1;
        tz -= 1;
        w = d = 3;
    }
    // A target past the last cell draws no outline.
    if (tx > kCells - 1 || tz > kCells - 1)
        return;
    outlineRect[0] = static_cast<float>(tx) * kCellSize + 1.0f;
    outlineRect[1] = static_cast<float>(tz) * kCellSize;
    outlineRect[2] = static_cast<float>(tx + w) * kCellSize - 1.0f;
    outlineRect[3] = static_cast<float>(tz + d) * kCellSize;
    outlineShown = 1;
}

void CFieldMapView::DrawNewObject()
{
    float mx = 0.0f, my = 0.0f;
    const bool focusedEditor = g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->focused != 0;
    // The object being placed shows only while the editor is focused and the mouse maps into the
    // client area. Its box turns to the refused colour when it cannot be placed.
    if (focusedEditor
        && ScreenToClientPoint(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my)) {
        DrawObjectBox(*newObject, newObjectPlaceable != 0 ? kBoxColour : kRefusedBoxColour);
        DrawObjectIcon(*newObject);
    }
    DrawMaskQuads();
}

void CFieldMapView::DrawViewerMarker()
{
    CAreaStore* store = GetAreaStore();
    if (g_pAreaEditorWindow == nullptr || g_pAreaEditorWindow->viewerReady != 1 || store == nullptr)
        return;
    // The client slots stay locked for the whole read of the viewer's slot.
    store->clientSlots.Lock();
    const CClientSlot& viewer = store->clientSlots.Viewer();
    // Area kind 1 is the kind the field's viewer send uses.
    if (viewer.inUse != 0 && store->status.areaKind == 1) {
        float heading = 0.0f;
        // The heading is stored as the float's bits in stateWord, so memcpy reads it without
        // conversion.
        std::memcpy(&heading, &viewer.stateWord, sizeof heading);
        CMatrix m;
        m.RotateZ(kPi);
        m.RotateY(heading);
        m.SetTranslation(viewer.position[0], 0.0f, viewer.position[2]);
        SetWorld(m.Get());
        ui::BindAtlas();
        g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, viewerMarker, sizeof viewerMarker[0]);
        // The world transform is reset so later overlays draw unrotated.
        SetWorld(IdentityMatrix());
    }
    store->clientSlots.Unlock();
}

void CFieldMapView::DrawOutline()
{
    const float x0 = outlineRect[0], z0 = outlineRect[1], x1 = outlineRect[2], z1 = outlineRect[3];
    constexpr float kTexelU = 0.48046875f, kTexelV = 0.443359375f;
    // The fifth vertex repeats the first, closing the rectangle with four line segments.
    const mapview::WorldVertex strip[5] = {
        { x0, 0.0f, z0, kOutlineColour, 0, kTexelU, kTexelV }, { x0, 0.0f, z1, kOutlineColour, 0, kTexelU, kTexelV },
        { x1, 0.0f, z1, kOutlineColour, 0, kTexelU, kTexelV }, { x1, 0.0f, z0, kOutlineColour, 0, kTexelU, kTexelV },
        { x0, 0.0f, z0, kOutlineColour, 0, kTexelU, kTexelV },
    };
    g_pD3DDevice->SetTexture(0, nullptr);
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::LineStrip, 4, strip, sizeof strip[0]);
}

void CFieldMapView::DrawEventBadge()
{
    const CWorldData* world = fieldLayout != nullptr ? fieldLayout->World() : nullptr;
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    if (world == nullptr || world->EventFlag() == 0 || batcher == nullptr)
        return;
    // The blink phase is shared, so advancing it here also advances every other user. For example,
    // at phase π/2 with alpha 1.0 the badge is fully opaque (255).
    float& phase = SharedBlinkPhase();
    const auto a = static_cast<uint32_t>(ui::Trunc(std::fabs(std::sin(phase)) * alpha * 255.0f)) & 0xFFu;
    phase += static_cast<float>(ui::FrameStep()) * 0.05f;
    // A 128×18 badge placed 5 pixels in from the client area's bottom-right corner.
    const float x = clientX + clientWidth - 128.0f - 5.0f, y = clientY + clientHeight - 18.0f - 5.0f;
    ui::BindAtlas();
    batcher->Begin(1);
    batcher->AddQuad(x, y, x + 128.0f, y + 18.0f, (a << 24) | 0xFFFFFF, 0.5625f, 0.5f, 0.8125f, 0.53125f);
    batcher->End();
    lastBadgeAlpha = a;
}

// The mini-map's thumbnail.

void CFieldMapView::DrawThumbnail(Texture* texture, float x, float y, float w, float h, uint32_t alphaByte)
{
    ShowOwnImage();
    {
        CMapRenderPass pass(true, CMiniMapPanel::kImagePixels, fullCamera.GetViewMatrix(), fullProjection);
        if (!pass.Ready())
            return;
        // The thumbnail quad is mirrored in both axes; it samples the texture passed in, not the
        // scratch cache.
        constexpr float kUv = 200.0f / 255.0f;
        const mapview::WorldVertex quad[4] = {
            { kFieldSize, 0.0f, 0.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f },
            { kFieldSize, 0.0f, kFieldSize, 0xFFFFFFFF, 0, 0.0f, kUv },
            { 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0, kUv, 0.0f },
            { 0.0f, 0.0f, kFieldSize, 0xFFFFFFFF, 0, kUv, kUv },
        };
        g_pD3DDevice->SetTexture(0, texture);
        g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
        // Under tool 0 the held object is drawn over the thumbnail so a drag shows there too.
        if (EditTool() == 0 && heldObject != nullptr && g_pQuadBatch != nullptr) {
            ui::BindAtlas();
            g_pQuadBatch->Begin(2);
            DrawObjectIcon(*heldObject);
            if (heldObject->type == 0)
                DrawType0Marker(*heldObject, kThumbnailMarkerU1);
            g_pQuadBatch->Flush();
        }
    }
    // Composited only after the pass's block has ended.
    DrawThumbnailComposite(x, y, w, h, alphaByte);
}
