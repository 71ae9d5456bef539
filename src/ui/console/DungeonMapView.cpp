/*
 * Draws the current dungeon floor into the owner's client area. Open creates the 256 x 256 floor
 * texture and sets up the quads, camera and projection. Each frame the running phase, or Step from
 * the container, advances the marker pulse and eases the camera. Draw paints the background, floor
 * and markers into a 320 x 320 off-screen viewport and then puts its corner on screen, with noise
 * while not shown, a fading flash after RequestShow, and torn bands during a world event.
 * RequestShow only raises rebuildRequested: RenderDungeonMapView, hooked in the constructor, does
 * the rebuild.
 */
#include "ui/console/DungeonMapView.h"

#include "app/Angle.h"
#include "app/DisplayDevice.h"
#include "app/Input.h"
#include "app/startup/VsyncTask.h"
#include "area/AreaStore.h"
#include "area/DungeonMapCopy.h"
#include "data/TextTable.h"
#include "platform/gfx/Device.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/window/UiFrame.h"
#include "ui/window/UiRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace plat::gfx;

CDungeonMapView* g_pDungeonMapView = nullptr;

namespace {

constexpr int32_t kTextCaption = 131;
// π/30 radians, so with a frame step of 1 the pulse completes one cycle in 60 frames.
constexpr float kPulseStep = 0.10471976f;

struct QuadSpec {
    float halfX, halfY, u0, u1, v0, v1;
};

// Indexed by DungeonMarker. The half sizes are in map units and the coordinates are in the atlas.
constexpr QuadSpec kMarkers[DUNGEON_MARK_COUNT] = {
    { 2, 2, 0.966797f, 0.974609f, 0.472656f, 0.480469f },
    { 2, 2, 0.976562f, 0.984375f, 0.472656f, 0.480469f },
    { 4, 4, 0.9375f, 0.964844f, 0.46875f, 0.503906f },
    { 8, 3, 0.9375f, 0.998047f, 0.558594f, 0.578125f },
    { 8, 3, 0.9375f, 0.998047f, 0.507812f, 0.527344f },
    { 4, 4, 0.429688f, 0.464844f, 0.460938f, 0.496094f },
};

// A strip (x0, y1), (x0, y0), (x1, y1), (x1, y0) with the texture's top on the high y.
void SetQuad(mapview::WorldVertex out[4], float x0, float y0, float x1, float y1, float u0, float u1, float v0,
             float v1)
{
    out[0] = { x0, y1, 0.0f, 0xFFFFFFFF, 0, u0, v0 };
    out[1] = { x0, y0, 0.0f, 0xFFFFFFFF, 0, u0, v1 };
    out[2] = { x1, y1, 0.0f, 0xFFFFFFFF, 0, u1, v0 };
    out[3] = { x1, y0, 0.0f, 0xFFFFFFFF, 0, u1, v1 };
}

void RunView(CWindowBase* window)
{
    auto* view = static_cast<CDungeonMapView*>(window);
    view->StepPulse();
    view->StepCamera();
}

// Four vertices make two triangles, with a stride of one vertex.
void DrawStrip(const mapview::WorldVertex quad[4])
{
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

} // namespace

CDungeonMapView::CDungeonMapView()
{
    g_pDungeonMapView = this;
    // The hook lets the main menu's off-screen pass run RenderDungeonMapView.
    SetOffscreenViewHook(OFFSCREEN_DUNGEON_MAP, RenderDungeonMapView);
}

CDungeonMapView::~CDungeonMapView()
{
    // The textures are released before the hook is removed. The hook is removed only when the
    // global still names this view.
    ReleaseControls();
    if (g_pDungeonMapView == this) {
        g_pDungeonMapView = nullptr;
        SetOffscreenViewHook(OFFSCREEN_DUNGEON_MAP, nullptr);
    }
}

void CDungeonMapView::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunView;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    MoveTo(300.0f, 20.0f);
    SetClientSize(400.0f, 400.0f);
    alpha = backgroundAlpha = 1.0f;
    alphaByte = backgroundAlphaByte = 255;
    const char* text = GetText(kTextCaption);
    caption = text != nullptr ? text : "";
    // Made once and kept across reopening. Without a device it stays null and BuildFloorTexture
    // returns early.
    if (floorTexture == nullptr && g_pD3DDevice != nullptr)
        g_pD3DDevice->CreateTexture(256, 256, 1, 0, Format::A1R5G5B5, Pool::Managed, &floorTexture);
    cameraTarget[0] = cameraTarget[1] = 100.0f;
    zoom = 1.0f;
    pulseAngle = 0.0f;
    // A 200-unit-wide orthographic view centred on (100, 100) frames the whole map at zoom 1.
    plat::MatrixOrthoLH(&projection, 200.0f, 200.0f, 0.0f, 1.0f);
    camera.SetIdentity();
    camera.SetTranslation(100.0f, 100.0f, 0.0f);
    camera.UpdateViewMatrix();
    // The background reaches 35 units past each edge of the 200-unit map, 270 units across.
    SetQuad(backgroundQuad, -35.0f, -35.0f, 235.0f, 235.0f, 0.5625f, 1.0f, 0.0f, 0.4375f);
    SetQuad(floorQuad, 0.0f, 0.0f, 200.0f, 200.0f, 0.0f, 0.78125f, 0.0f, 0.78125f);
    for (int32_t m = 0; m < DUNGEON_MARK_COUNT; ++m) {
        const QuadSpec& q = kMarkers[m];
        // Marker quads are centred on the origin, so DrawMarkers can turn them about their centre
        // before moving them.
        SetQuad(markers[m], -q.halfX, -q.halfY, q.halfX, q.halfY, q.u0, q.u1, q.v0, q.v1);
    }
    if (owner != nullptr) {
        int32_t cx = 0, cy = 0;
        owner->GetClientCentre(&cx, &cy);
        // With an owner, this replaces the (300, 20) placement, using the size set by
        // SetClientSize.
        MoveTo(static_cast<float>(cx) - width / 2.0f, static_cast<float>(cy) - height / 2.0f);
    }
    shown = 1;
    rebuildRequested = 0;
}

void CDungeonMapView::ReleaseControls()
{
    // Each pointer is nulled after release, so a second call finds null and releases nothing.
    if (floorTexture != nullptr) {
        floorTexture->Release();
        floorTexture = nullptr;
    }
    if (m_scratch != nullptr) {
        m_scratch->Release();
        m_scratch = nullptr;
    }
    CWindowBase::ReleaseControls();
}

void CDungeonMapView::RequestShow()
{
    flashAlpha = 1.0f;
    flashActive = 1;
    // The floor is not rebuilt here: RenderDungeonMapView picks up the flag.
    rebuildRequested = 1;
}

void CDungeonMapView::StepPulse()
{
    pulseAngle += static_cast<float>(ui::FrameStep()) * kPulseStep;
    // Keeps the angle within −π to π.
    if (pulseAngle > kAnglePi)
        pulseAngle -= kAngleTwoPi;
    else if (pulseAngle < -kAnglePi)
        pulseAngle += kAngleTwoPi;
    // cos = 1 gives 160 + 128 = 288, capped to 255; cos = 0 gives 160; cos = −1 gives 32. Only the
    // player and way markers pulse.
    pulse = std::min(160 + 2 * ui::Trunc(64.0f * std::cos(pulseAngle)), 255);
    for (int32_t m : { DUNGEON_MARK_PLAYER, DUNGEON_MARK_WAY_UP, DUNGEON_MARK_WAY_DOWN })
        for (mapview::WorldVertex& v : markers[m])
            v.diffuse = ui::WithAlpha(v.diffuse, static_cast<uint32_t>(pulse));
}

void CDungeonMapView::StepCamera()
{
    // A zero frame step leaves the camera where it is.
    if (ui::FrameStep() == 0)
        return;
    // Each step moves halfway to the target: a gap of 40 becomes 20, then 10.
    const float x = camera(3, 0) + (cameraTarget[0] - camera(3, 0)) * 0.5f;
    const float y = camera(3, 1) + (cameraTarget[1] - camera(3, 1)) * 0.5f;
    camera.SetTranslation(x, y, 0.0f);
    camera.UpdateViewMatrix();
}

mapview::ScreenRect CDungeonMapView::OwnerClient() const
{
    const CWindowBase* area = owner != nullptr ? owner : this;
    return { area->clientX, area->clientY, area->clientX + area->clientWidth, area->clientY + area->clientHeight };
}

void CDungeonMapView::OnRButtonDown(float, float)
{
    const CWindowBase* area = owner != nullptr ? owner : this;
    if (!area->HitTestClient(ui::MouseX(), ui::MouseY()))
        return;
    if (g_pInput == nullptr || g_pInput->shiftOrMiddle == 0)
        return;
    // Each click takes 0.25 off the zoom: 1.0, then 0.75, then 0.5, where it stops. At 0.5 the
    // view is 400 units wide. Only Open resets it.
    if (zoom > 0.5f) {
        zoom -= 0.25f;
        plat::MatrixOrthoLH(&projection, 200.0f / zoom, 200.0f / zoom, 0.0f, 1.0f);
    }
}

void CDungeonMapView::RefreshFloorTexture()
{
    BuildFloorTexture();
    rebuildRequested = 0;
    shown = 1;
    ResetVsyncStep();
}

void CDungeonMapView::BuildFloorTexture()
{
    // The floor is copied before the lock, so a failed lock or missing copy leaves the previous
    // picture.
    const DungeonMapCopy floor = GetDungeonMapCopy(true);
    if (!floor.valid || floorTexture == nullptr)
        return;
    std::vector<uint16_t> texels;
    BuildDungeonFloorTexels(floor.ground, texels);
    LockedRect locked {};
    if (Failed(floorTexture->LockRect(0, &locked, nullptr, 0)))
        return;
    // Copied one 512-byte row at a time, because the locked pitch may be wider than a row.
    for (int32_t row = 0; row < 256; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(row) * locked.pitch,
                    &texels[static_cast<size_t>(row) * 256], 256 * sizeof(uint16_t));
    floorTexture->UnlockRect(0);
}

void CDungeonMapView::DrawNoise(float a)
{
    // Example: window alpha 1 and a = 0.3 give trunc(76.5) = 76.
    mapview::DrawNoise(OwnerClient(), static_cast<uint32_t>(ui::Trunc(alpha * a * 255.0f)));
}

void CDungeonMapView::Draw()
{
    if (!shown) {
        // flashAlpha is reset while hidden, and the picture is only noise.
        flashAlpha = 1.0f;
        DrawNoise(1.0f);
        return;
    }
    DrawMapToTarget();
    if (GetAreaStore()->status.worldEvent != 0) {
        DrawDisturbed();
    } else {
        // The owner's fade is applied on top of this view's background alpha.
        const float fade = owner != nullptr ? owner->alpha : 1.0f;
        mapview::DrawTargetCorner(OwnerClient(), static_cast<uint32_t>(ui::Trunc(fade * backgroundAlpha * 255.0f)));
    }
    if (flashActive) {
        DrawNoise(flashAlpha);
        // Falls by 0.01 per step, so a flash from 1.0 lasts 100 steps.
        flashAlpha -= static_cast<float>(ui::FrameStep()) * 0.01f;
        if (flashAlpha <= 0.0f)
            flashActive = 0;
    }
    ui::BindAtlas();
}

void CDungeonMapView::DrawDisturbed()
{
    for (int32_t pass = 0; pass < 3; ++pass) {
        // For Rand() ≥ 0 the band base falls in −20..299. Each band's top points lie 1 to 10 above
        // the base and its bottom points 0 to 9 below, across 21 points.
        const int32_t base = ui::Rand() % 320 - 20;
        float top[21], bottom[21];
        for (int32_t k = 0; k <= 20; ++k) {
            top[k] = static_cast<float>(base + ui::Rand() % 10 - 10);
            bottom[k] = static_cast<float>(base + ui::Rand() % 10);
        }
        mapview::DrawTargetBand(m_scratch, top, bottom);
    }
    mapview::DrawTargetCorner(OwnerClient(), static_cast<uint32_t>(ui::Trunc(alpha * 255.0f)));
    DrawNoise(0.3f);
}

void CDungeonMapView::DrawMapToTarget()
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // Returns before changing any device state when the device, the display or its off-screen
    // surface is missing.
    if (device == nullptr || display == nullptr || display->offscreenSurface == nullptr)
        return;
    Viewport savedViewport {};
    plat::Mat4 savedView {}, savedProjection {}, savedWorld {};
    device->GetViewport(&savedViewport);
    device->GetTransform(TransformType::View, &savedView);
    device->GetTransform(TransformType::Projection, &savedProjection);
    device->GetTransform(TransformType::World, &savedWorld);
    const uint32_t lighting = device->GetRenderState(RenderState::Lighting);
    const uint32_t cull = device->GetRenderState(RenderState::CullMode);
    device->SetRenderState(RenderState::Lighting, 0);
    // Culling is off so quads draw whatever their winding, and lighting is off so the vertex
    // colours are used as given.
    device->SetRenderState(RenderState::CullMode, kCullNone);

    display->SelectOffscreenTarget();
    const Viewport port { 0, 0, 320, 320, 0.0f, 1.0f };
    device->SetViewport(&port);
    // Cleared to transparent black each time, so nothing from the last frame remains.
    device->Clear(0, nullptr, kClearTarget, 0x00000000, 1.0f, 0);
    mapview::SetClamp(true);
    device->SetTransform(TransformType::View, &camera.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &projection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
    device->SetFVF(kFvfWorldVertex);
    ui::BindAtlas();
    DrawStrip(backgroundQuad);
    device->SetTexture(0, floorTexture);
    DrawStrip(floorQuad);
    // The atlas is rebound after the floor because the marker quads use atlas coordinates.
    ui::BindAtlas();
    DrawMarkers();

    mapview::SetClamp(false);
    // The previous target, viewport, transforms and states are restored, so later drawing this
    // frame is unchanged.
    display->SelectBackBuffer();
    device->SetViewport(&savedViewport);
    device->SetTransform(TransformType::View, &savedView);
    device->SetTransform(TransformType::Projection, &savedProjection);
    device->SetTransform(TransformType::World, &savedWorld);
    device->SetRenderState(RenderState::Lighting, lighting);
    device->SetRenderState(RenderState::CullMode, cull);
}

void CDungeonMapView::DrawMarkers()
{
    for (const DungeonMarkerPlace& m : CollectDungeonMarkers()) {
        markerMatrix.SetIdentity();
        // Turned about the marker's centre first, then moved to its map place.
        markerMatrix.RotateZ(m.heading);
        markerMatrix.SetTranslation(m.x, m.y, 0.0f);
        g_pD3DDevice->SetTransform(TransformType::World, &markerMatrix.Get());
        DrawStrip(markers[m.marker]);
    }
    // The world transform is reset so later drawing into the target is not moved.
    g_pD3DDevice->SetTransform(TransformType::World, &IdentityMatrix());
}

CDungeonMapView* CreateDungeonMapView(CWindowBase* owner, int32_t openDelay)
{
    // The view is made but not opened; the caller opens it.
    auto* view = new CDungeonMapView();
    view->owner = owner;
    view->openDelay = openDelay;
    return view;
}

void RenderDungeonMapView()
{
    // The rebuild runs in the off-screen pass rather than in Draw, and only when RequestShow asked
    // for it.
    if (g_pDungeonMapView != nullptr && g_pDungeonMapView->rebuildRequested)
        g_pDungeonMapView->RefreshFloorTexture();
}
