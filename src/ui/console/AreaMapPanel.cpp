/*
 * Runs the console's field map panel. The constructor registers the panel globally and installs
 * RenderAreaMapView as the off-screen hook. RequestShow raises rebuildRequested; the hook then
 * calls RebuildIfReady, which builds the terrain mesh from the field's published copy, renders the
 * map image and marks the panel shown. Each frame Draw shows noise until a map exists or while the
 * stage flag is set. Otherwise it draws the map texture, actor icons and player arrows into the
 * off-screen target through the top-down camera, then composes that target over the owner's client
 * area. A world event adds random bands and light noise, and a fading flash follows each show
 * request.
 */
#include "ui/console/AreaMapPanel.h"

#include "app/Angle.h"
#include "app/DisplayDevice.h"
#include "area/AreaStore.h"
#include "area/FieldMapCopy.h"
#include "data/TextTable.h"
#include "platform/gfx/Device.h"
#include "ui/console/DungeonMapView.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/window/UiFrame.h"
#include "ui/window/UiRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace plat::gfx;

CAreaMapPanel* g_pAreaMapPanel = nullptr;

namespace {

constexpr int32_t kTextCaption = 129;
// The field size, 80 cells x 600 units. The camera is centred on it and the orthographic
// projection covers all of it.
constexpr float kFieldWidth = 48000.0f, kFieldDepth = 48000.0f;

void RunPulse(CWindowBase* window)
{
    // The running phase is a plain function pointer, so it casts back to the panel it was set on
    // in Open.
    static_cast<CAreaMapPanel*>(window)->PulseMarkers();
}

// A quad lying on the ground (y = 0) around (x, z), through the current transforms.
void DrawGroundQuad(float x, float z, float half, float u0, float v0, float u1, float v1)
{
    // The quad is axis-aligned, 2 x half on each side, centred on (x, z) at ground height.
    const mapview::WorldVertex quad[4] = {
        { x - half, 0.0f, z - half, 0xFFFFFFFF, 0, u0, v0 },
        { x - half, 0.0f, z + half, 0xFFFFFFFF, 0, u0, v1 },
        { x + half, 0.0f, z - half, 0xFFFFFFFF, 0, u1, v0 },
        { x + half, 0.0f, z + half, 0xFFFFFFFF, 0, u1, v1 },
    };
    g_pD3DDevice->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof quad[0]);
}

} // namespace

CAreaMapPanel::CAreaMapPanel()
{
    g_pAreaMapPanel = this;
    // Installing the hook here lets the main menu's off-screen pass run the rebuild while this
    // panel exists.
    SetOffscreenViewHook(OFFSCREEN_AREA_MAP, RenderAreaMapView);
}

CAreaMapPanel::~CAreaMapPanel()
{
    ReleaseControls();
    ReleaseMesh();
    // The hook is cleared only when this panel is still the registered one, so deleting a stale
    // panel leaves a newer panel's hook in place.
    if (g_pAreaMapPanel == this) {
        g_pAreaMapPanel = nullptr;
        SetOffscreenViewHook(OFFSCREEN_AREA_MAP, nullptr);
    }
}

void CAreaMapPanel::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunPulse;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    MoveTo(100.0f, 20.0f);
    SetClientSize(400.0f, 400.0f);
    alpha = backgroundAlpha = 1.0f;
    alphaByte = backgroundAlphaByte = 255;
    const char* text = GetText(kTextCaption);
    caption = text != nullptr ? text : "";
    // The map texture is created once and kept across reopenings; ReleaseControls frees it.
    if (mapTexture == nullptr && g_pD3DDevice != nullptr)
        g_pD3DDevice->CreateTexture(512, 512, 1, 0, Format::R5G6B5, Pool::Managed, &mapTexture);
    // Puts the camera 4000 above the field's centre (24000, 24000). It turns the camera by pi/2
    // about X to face the ground and by pi about Z.
    camera.SetIdentity();
    camera.SetTranslation(kFieldWidth / 2.0f, 4000.0f, kFieldDepth / 2.0f);
    camera.RotateX(kAnglePi / 2.0f);
    camera.RotateZ(kAnglePi);
    camera.UpdateViewMatrix();
    // The view is 48000 wide and high with depth 0..5000, so the camera at 4000 sees all ground
    // heights below it.
    plat::MatrixOrthoLH(&projection, kFieldWidth, kFieldWidth, 0.0f, 5000.0f);
    const float W = kFieldWidth, D = kFieldDepth;
    // U runs from 1 at x = 0 to 0 at x = 48000, and v follows z, so the texture is mirrored along
    // x on the quad.
    fieldQuad[0] = { 0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0, 1.0f, 0.0f };
    fieldQuad[1] = { 0.0f, 0.0f, D, 0xFFFFFFFF, 0, 1.0f, 1.0f };
    fieldQuad[2] = { W, 0.0f, 0.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f };
    fieldQuad[3] = { W, 0.0f, D, 0xFFFFFFFF, 0, 0.0f, 1.0f };
    // The arrow quad is 1800 wide along x and 2400 long along z around its own origin.
    // DrawPlayerArrows moves it to each player.
    markerQuad[0] = { -900.0f, 0.0f, 1200.0f, 0xFFFFFFFF, 0, 0.9375f, 0.46875f };
    markerQuad[1] = { -900.0f, 0.0f, -1200.0f, 0xFFFFFFFF, 0, 0.9375f, 0.50390625f };
    markerQuad[2] = { 900.0f, 0.0f, 1200.0f, 0xFFFFFFFF, 0, 0.96484375f, 0.46875f };
    markerQuad[3] = { 900.0f, 0.0f, -1200.0f, 0xFFFFFFFF, 0, 0.96484375f, 0.50390625f };
    pulsePhase = 0.0f;
    if (owner != nullptr) {
        int32_t cx = 0, cy = 0;
        owner->GetClientCentre(&cx, &cy);
        MoveTo(static_cast<float>(cx) - width / 2.0f, static_cast<float>(cy) - height / 2.0f);
    }
    // Opening always starts hidden with no rebuild pending, so a RequestShow is needed before a
    // map can appear.
    shown = 0;
    rebuildRequested = 0;
}

void CAreaMapPanel::ReleaseControls()
{
    if (mapTexture != nullptr) {
        mapTexture->Release();
        mapTexture = nullptr;
    }
    // m_scratch is released here as well, and its pointer is nulled so a second release does
    // nothing.
    if (m_scratch != nullptr) {
        m_scratch->Release();
        m_scratch = nullptr;
    }
    CWindowBase::ReleaseControls();
}

void CAreaMapPanel::ReleaseMesh()
{
    if (terrainVertices != nullptr) {
        terrainVertices->Release();
        terrainVertices = nullptr;
    }
    if (terrainIndices != nullptr) {
        terrainIndices->Release();
        terrainIndices = nullptr;
    }
}

void CAreaMapPanel::RebuildIfReady()
{
    // Works on a copy, so the mesh and the picture come from the same field data. If the copy is
    // invalid or there is no device, rebuildRequested stays set and the next hook call tries
    // again.
    const FieldMapCopy field = GetFieldMapCopy();
    if (!field.valid || g_pD3DDevice == nullptr)
        return;
    if (!BuildTerrainMesh(field))
        return;
    RenderMapImage(field);
    // The request is cleared only after both mesh and picture succeed.
    rebuildRequested = 0;
    shown = 1;
}

void CAreaMapPanel::RequestShow()
{
    // Starts the flash at full strength. Draw then fades it while the panel is shown.
    flashAlpha = 1.0f;
    flashActive = 1;
    rebuildRequested = 1;
}

void CAreaMapPanel::PulseMarkers()
{
    pulsePhase = AdvanceMarkerPhase(pulsePhase, ui::FrameStep());
    const uint32_t pulse = MarkerPulseAlpha(pulsePhase);
    // Only the alpha byte of each vertex changes, so the arrows keep their colour and blink over
    // the 60-tick pulse.
    for (mapview::WorldVertex& v : markerQuad)
        v.diffuse = ui::WithAlpha(v.diffuse, pulse);
}

mapview::ScreenRect CAreaMapPanel::OwnerClient() const
{
    // Without an owner, the panel's own client area is covered instead.
    const CWindowBase* area = owner != nullptr ? owner : this;
    return { area->clientX, area->clientY, area->clientX + area->clientWidth, area->clientY + area->clientHeight };
}

void CAreaMapPanel::DrawNoise(float a)
{
    // For example, a factor of 0.25 with backgroundAlpha 1 gives trunc(63.75) = 63.
    mapview::DrawNoise(OwnerClient(), static_cast<uint32_t>(ui::Trunc(backgroundAlpha * a * 255.0f)));
}

void CAreaMapPanel::Draw()
{
    if (!shown) {
        // Keeps the flash at full strength while no map exists, so it starts from 1.0 once the map
        // is shown.
        flashAlpha = 1.0f;
        DrawNoise(1.0f);
        return;
    }
    const CAreaStatus& status = GetAreaStore()->status;
    if (status.stageFlag != 0) {
        DrawNoise(1.0f);
        return;
    }
    DrawMapToTarget();
    // Uses the window's fade alpha together with its background alpha, so the map fades in and out
    // with the panel.
    const uint32_t composeAlpha = static_cast<uint32_t>(ui::Trunc(alpha * backgroundAlpha * 255.0f));
    if (status.worldEvent != 0) {
        for (int32_t pass = 0; pass < 2; ++pass) {
            // Each of the two bands is centred on a random row r in -20..299. Its top edge is
            // jittered to r-10..r-1 and its bottom edge to r..r+9 at 21 points.
            const float r = static_cast<float>(ui::Rand() % 320 - 20);
            float top[21], bottom[21];
            for (int32_t k = 0; k <= 20; ++k) {
                top[k] = r + static_cast<float>(ui::Rand() % 10 - 5) - 5.0f;
                bottom[k] = r + static_cast<float>(ui::Rand() % 10 - 5) + 5.0f;
            }
            mapview::DrawTargetBand(m_scratch, top, bottom);
        }
        mapview::DrawTargetCorner(OwnerClient(), composeAlpha);
        DrawNoise(0.25f);
    } else {
        mapview::DrawTargetCorner(OwnerClient(), composeAlpha);
    }
    if (flashActive) {
        DrawNoise(flashAlpha);
        // The flash loses 0.01 per frame tick, so at one tick per frame it lasts 100 frames.
        flashAlpha -= static_cast<float>(ui::FrameStep()) * 0.01f;
        if (flashAlpha <= 0.0f)
            flashActive = 0;
    }
    ui::BindAtlas();
}

void CAreaMapPanel::DrawMapToTarget()
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // Without the off-screen target there is nothing to draw into. Draw still composes whatever
    // the target holds.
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
    const uint32_t zEnable = device->GetRenderState(RenderState::ZEnable);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);
    device->SetRenderState(RenderState::ZEnable, kZFalse);

    display->SelectOffscreenTarget();
    // Renders into 320 x 320 of the off-screen target; the whole 48000-unit field maps onto that
    // square.
    const Viewport port { 0, 0, 320, 320, 0.0f, 1.0f };
    device->SetViewport(&port);
    device->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    mapview::SetClamp(true);
    device->SetTransform(TransformType::View, &camera.GetViewMatrix());
    device->SetTransform(TransformType::Projection, &projection);
    device->SetTransform(TransformType::World, &IdentityMatrix());
    device->SetFVF(kFvfWorldVertex);
    device->SetTexture(0, mapTexture);
    // The map texture is drawn first, so the actor icons and arrows drawn after it appear on top.
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, fieldQuad, sizeof fieldQuad[0]);
    DrawActorIcons();
    DrawPlayerArrows();

    device->SetTransform(TransformType::View, &savedView);
    device->SetTransform(TransformType::Projection, &savedProjection);
    device->SetTransform(TransformType::World, &savedWorld);
    device->SetRenderState(RenderState::Lighting, lighting);
    device->SetRenderState(RenderState::CullMode, cull);
    device->SetRenderState(RenderState::ZEnable, zEnable);
    // Switches back to the back buffer before the viewport is restored, so the saved viewport
    // applies to the back buffer.
    display->SelectBackBuffer();
    device->SetViewport(&savedViewport);
}

void CAreaMapPanel::DrawActorIcons()
{
    Device* device = g_pD3DDevice;
    ui::BindAtlas();
    device->SetTransform(TransformType::World, &IdentityMatrix());
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    // The snapshot lists are held locked through both loops, since they are shared with the thread
    // that publishes them.
    lists.Lock();
    for (const CActorSnapshot* s : lists.List(0))
        DrawGroundQuad(s->x, s->y, 600.0f, 0.390625f, 0.46484375f, 0.421875f, 0.49609375f);
    for (const CActorSnapshot* s : lists.List(2))
        if (s->type == 20)
            DrawGroundQuad(s->x, s->y, 900.0f, 0.4296875f, 0.4609375f, 0.46484375f, 0.49609375f);
    lists.Unlock();
}

void CAreaMapPanel::DrawPlayerArrows()
{
    Device* device = g_pD3DDevice;
    ui::BindAtlas();
    PlayerMarker players[CClientSlotTable::kPlayerSlots];
    // Reads the slots under their own lock and then draws from the local copies, so the slot table
    // is not locked while drawing.
    const int32_t count = ReadPlayerMarkers(players);
    for (int32_t i = 0; i < count; ++i) {
        // Rebuilds the matrix for each arrow: position, then a half turn about Z, then the
        // player's heading about Y.
        markerMatrix.SetIdentity();
        markerMatrix.SetTranslation(players[i].x, 0.0f, players[i].z);
        markerMatrix.RotateZ(kAnglePi);
        markerMatrix.RotateY(players[i].heading);
        device->SetTransform(TransformType::World, &markerMatrix.Get());
        device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, markerQuad, sizeof markerQuad[0]);
    }
    device->SetTransform(TransformType::World, &IdentityMatrix());
}

CAreaMapPanel* CreateAreaMapPanel(CWindowBase* owner, int32_t openDelay)
{
    auto* panel = new CAreaMapPanel();
    panel->owner = owner;
    // Stores the open delay for the owner's open call; the panel is not opened here.
    panel->openDelay = openDelay;
    return panel;
}

void RenderAreaMapView()
{
    // Does nothing until RequestShow has asked for a rebuild. A failed rebuild leaves the request
    // set, so it is retried on the next call.
    if (g_pAreaMapPanel != nullptr && g_pAreaMapPanel->rebuildRequested)
        g_pAreaMapPanel->RebuildIfReady();
}

namespace {

IAreaMapView* MakeFieldMap(CWindowBase* owner)
{
    return CreateAreaMapPanel(owner, 0);
}

IAreaMapView* MakeDungeonMap(CWindowBase* owner)
{
    return CreateDungeonMapView(owner, 0);
}

} // namespace

// Both makers pass an open delay of 0 and leave opening to the container.
void InstallFieldAndDungeonMapViews()
{
    SetAreaMapViewMaker(AREA_MAP_FIELD, MakeFieldMap);
    SetAreaMapViewMaker(AREA_MAP_DUNGEON, MakeDungeonMap);
}
