/*
 * Shows the whole map of the active mode in a panel, with a red frame around the part the view
 * shows. Holding the left button recentres the view. Mode 0 is the field; other modes go to a
 * floor view. Open creates a 256 × 256 R5G6B5 texture that the destructor releases. Draw lays the
 * thumbnail, then the frame, then the panel border. RunPhase turns the pointer position into map
 * coordinates and then refreshes the tool palette.
 */
#include "editor/MiniMap.h"

#include "app/DisplayDevice.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/FloorMapView.h"
#include "editor/MapToolPalette.h"
#include "editor/MiniMapViews.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/console/MapViewDraw.h"
#include "ui/window/UiFrame.h"

#include <algorithm>

using namespace plat::gfx;

CMiniMapPanel* g_pMiniMapPanel = nullptr;

namespace {

constexpr float kClient = static_cast<float>(CMiniMapPanel::kClientSize);
constexpr uint32_t kFrameRed = 0xFF0000;

// Requires the editor, its world flag and an area. Without them, Draw shows only the background
// and RunPhase does nothing.
bool WorldSelected()
{
    const CAreaEditorWindow* editor = g_pAreaEditorWindow;
    return editor != nullptr && editor->worldSelected != 0 && editor->area != nullptr;
}

// Without the select panel the mode is 0, which this file treats as the field.
int32_t ViewMode()
{
    return g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->mapMode : 0;
}

} // namespace

CMiniMapPanel::CMiniMapPanel()
{
    g_pMiniMapPanel = this;
}

// Releases the texture; the global pointer is cleared only if it still points at this panel.
CMiniMapPanel::~CMiniMapPanel()
{
    if (texture != nullptr)
        texture->Release();
    if (g_pMiniMapPanel == this)
        g_pMiniMapPanel = nullptr;
}

CMiniMapPanel* CreateMiniMapPanel(CWindowBase* owner)
{
    auto* panel = new CMiniMapPanel();
    panel->owner = owner;
    return panel;
}

Texture* MiniMapTexture()
{
    return g_pMiniMapPanel != nullptr ? g_pMiniMapPanel->texture : nullptr;
}

// The panel fades in from alpha 0 over a fully opaque background (byte 255). It is centred on the
// owner's client centre, converted to client coordinates, minus half its own size. The texture is
// made once. A failed create leaves it null, and SetMapImageOwner(nullptr) runs either way.
void CMiniMapPanel::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetClientSize(kClient, kClient);
    alpha = 0.0f;
    alphaByte = 0;
    backgroundAlpha = 1.0f;
    backgroundAlphaByte = 255;
    caption = GetText(309);
    if (owner != nullptr) {
        int32_t cx = 0, cy = 0;
        owner->GetClientCentre(&cx, &cy);
        float px = static_cast<float>(cx), py = static_cast<float>(cy);
        owner->ScreenToClient(&px, &py);
        PlaceInParent(owner, px - width / 2.0f, py - height / 2.0f);
    }
    if (texture == nullptr && g_pD3DDevice != nullptr) {
        if (Failed(g_pD3DDevice->CreateTexture(kTextureSize, kTextureSize, 1, 0, Format::R5G6B5, Pool::Managed, &texture)))
            texture = nullptr;
        // The new texture holds no view's picture yet.
        SetMapImageOwner(nullptr);
    }
}

// The alpha becomes a byte (1.0 gives 255) for the thumbnail. The client background is drawn only
// without a world, since otherwise the thumbnail covers the client.
void CMiniMapPanel::Draw()
{
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    if (batcher == nullptr)
        return;
    const bool withWorld = WorldSelected();
    if (withWorld) {
        const int32_t mode = ViewMode();
        const auto a = static_cast<uint32_t>(ui::Trunc(alpha * 255.0f)) & 0xFFu;
        if (mode == 0)
            DrawFieldThumbnail(texture, clientX, clientY, clientWidth, clientHeight + 1.0f, a);
        else if (CFloorMapView* view = FloorMapViewOf(mode))
            view->DrawThumbnail(texture, clientX, clientY, clientWidth, clientHeight + 1.0f, a);
        DrawVisibleFrame(mode);
        ui::BindAtlas();
    }
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    batcher->Begin(130);
    if (!withWorld)
        DrawClientBackground();
    DrawFrame();
    batcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    ui::BindAtlas();
}

// s is 220/60000, and y is flipped because the map's larger y is drawn higher. At width 30000
// centred at (30000, 30000), x0 and y0 are about 55 and x1 about 165. The clamps keep the far
// edges inside the 220-pixel client.
bool CMiniMapPanel::FloorFrame(const CMapViewCamera& camera, FrameRect* out)
{
    if (camera.zoomIndex == 0)
        return false;
    const float width = camera.viewWidth;
    const float half = width * 0.5f;
    const float s = kClient / CFloorMapCamera::kMapSize;
    out->x0 = ui::Trunc((camera.CentreX() - half) * s);
    out->y0 = ui::Trunc(kClient - (camera.CentreY() + half) * s);
    out->x1 = std::min(ui::Trunc(static_cast<float>(out->x0) + width * s), 219);
    out->y1 = std::min(ui::Trunc(static_cast<float>(out->y0) + width * s + 1.0f), 220);
    return true;
}

// c is 220/48000, and the camera's z translation gives the frame's vertical position.
bool CMiniMapPanel::FieldFrame(const CMapViewCamera& camera, FrameRect* out)
{
    if (camera.zoomIndex == 0)
        return false;
    const float width = camera.viewWidth;
    const float half = width * 0.5f;
    const float c = kClient / kFieldExtent;
    // The field is seen mirrored in x: the client's left edge is the field's far side.
    out->x0 = ui::Trunc((-camera.CentreX() - half) * c + kClient);
    out->y0 = ui::Trunc((camera.liveCamera(3, 2) - half) * c);
    out->x1 = std::min(ui::Trunc(static_cast<float>(out->x0) + width * c), 219);
    out->y1 = std::min(ui::Trunc(static_cast<float>(out->y0) + width * c + 1.0f), 219);
    return true;
}

// Draw checks the batcher before calling this. The texture is unbound so the outline draws in flat
// red, and it takes the panel's alpha byte so it fades with the panel.
void CMiniMapPanel::DrawVisibleFrame(int32_t mode)
{
    const CMapViewCamera* camera = MapViewOf(mode).camera;
    FrameRect r {};
    if (camera == nullptr || !(mode == 0 ? FieldFrame(*camera, &r) : FloorFrame(*camera, &r)))
        return;
    CPrimitiveBatcher* batcher = g_pPrimitiveBatcher;
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetTexture(0, nullptr);
    batcher->Begin(4);
    batcher->AddRectOutline(clientX + static_cast<float>(r.x0), clientY + static_cast<float>(r.y0),
                            clientX + static_cast<float>(r.x1), clientY + static_cast<float>(r.y1),
                            (static_cast<uint32_t>(alphaByte) << 24) | kFrameRed);
    batcher->End();
}

// Keys are polled through the palette while the panel is focused. A drag at client (110, 110)
// centres a floor view at (30000, 30000), which CentreCamera then clamps. For the field, x is
// mirrored: px 0 gives 48000.
void CMiniMapPanel::RunPhase(CWindowBase* window)
{
    auto* self = static_cast<CMiniMapPanel*>(window);
    if (!WorldSelected())
        return;
    if (self->focused != 0 && g_pMapToolPalette != nullptr)
        g_pMapToolPalette->PollKeys();
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    if (self->focused == 0 || !self->HitTestClient(mx, my) || !ui::LeftHeld())
        return;
    float px = static_cast<float>(mx), py = static_cast<float>(my);
    self->ScreenToClient(&px, &py);
    const int32_t mode = ViewMode();
    if (mode == 0) {
        CentreFieldCamera(kFieldExtent - px / kClient * kFieldExtent, py / kClient * kFieldExtent);
    } else if (CFloorMapView* view = FloorMapViewOf(mode)) {
        constexpr float kMap = CFloorMapCamera::kMapSize;
        view->CentreCamera(px / kClient * kMap, kMap - py / kClient * kMap);
    }
    if (g_pMapToolPalette != nullptr)
        g_pMapToolPalette->UpdateStates();
}

// The UV range 0.001..200/512 takes the first 200 texels of a 512-wide target. The four vertices
// form a triangle strip in screen space, and the white colour lets only the alpha change the
// picture.
void DrawThumbnailComposite(float x, float y, float w, float h, uint32_t alpha)
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    if (device == nullptr || display == nullptr || display->offscreenTexture == nullptr)
        return;
    constexpr float kUv0 = 0.001f, kUv1 = 200.0f / 512.0f;
    const uint32_t colour = (alpha << 24) | 0xFFFFFF;
    const mapview::ScreenVertex quad[4] = {
        { x, y, 0.0f, 1.0f, colour, 0, kUv0, kUv0 },
        { x, y + h, 0.0f, 1.0f, colour, 0, kUv0, kUv1 },
        { x + w, y, 0.0f, 1.0f, colour, 0, kUv1, kUv0 },
        { x + w, y + h, 0.0f, 1.0f, colour, 0, kUv1, kUv1 },
    };
    device->SetTexture(0, display->offscreenTexture);
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}
