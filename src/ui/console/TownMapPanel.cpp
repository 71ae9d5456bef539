/*
 * Renders the town view. Draw finds the running area's town, and DrawTown renders the picture, the
 * player arrows and the facility boards into a 320×320 offscreen target with the panel's own
 * projection and camera. Composite then stretches that target over the owner's client area, or
 * over the panel's own when it has no owner. Until shown is set, or when the town number is
 * outside 0..4, Draw shows the noise instead. RequestShow raises rebuildRequested and a flash, and
 * the offscreen hook installed by InstallTownMapPanel answers with MarkReady. Open loads the five
 * pictures through the texture cache, and ReleaseControls hands them back.
 */
#include "ui/console/TownMapPanel.h"

#include "app/DisplayDevice.h"
#include "app/SystemTextures.h"
#include "app/services/TextureCacheServices.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/PackArchive.h"
#include "data/TextTable.h"
#include "draw/QuadBatch.h"
#include "platform/gfx/Device.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"

using namespace plat::gfx;

// Set by each constructor. It points at the most recently constructed panel until that panel is
// destroyed.
CTownMapPanel* g_pTownMapPanel = nullptr;

namespace {

// Text table ids. The five map picture names are consecutive, starting at kTextFirstMap.
constexpr int32_t kTextCaption = 121, kTextFirstMap = 134;
constexpr float kPi = 3.14159265f;
// The map strip samples u only from 0 to this value of the picture texture.
constexpr float kMapU = 0.54509807f;
// Matches the offscreen viewport that DrawTown renders into.
constexpr float kTargetSize = 320.0f;
constexpr float kTargetUv = 0.625f; // 320 of the 512 texels

// Null in, null out; a slot whose picture never loaded binds no texture.
Texture* TextureOf(CTexture* t)
{
    return t != nullptr ? t->texture : nullptr;
}

// The town number of the running area; -1 without one.
int32_t CurrentTown()
{
    // Any missing link in the chain gives -1, which Draw treats as "no town" and answers with the
    // noise.
    CAreaStore* store = GetAreaStore();
    CAreaData* area = store != nullptr ? store->GetArea() : nullptr;
    return area != nullptr ? static_cast<int32_t>(area->homeTown) : -1;
}

// Four vertices in strip order make two triangles.
void DrawStrip(Device* device, const WorldVertex (&quad)[4])
{
    device->SetFVF(kFvfWorldVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(WorldVertex));
}

void SetAddressing(Device* device, uint32_t mode)
{
    device->SetSamplerState(0, SamplerState::AddressU, mode);
    device->SetSamplerState(0, SamplerState::AddressV, mode);
}

void SetFiltering(Device* device, uint32_t filter)
{
    device->SetSamplerState(0, SamplerState::MagFilter, filter);
    device->SetSamplerState(0, SamplerState::MinFilter, filter);
}

} // namespace

CTownMapPanel::CTownMapPanel()
{
    g_pTownMapPanel = this;
}

CTownMapPanel::~CTownMapPanel()
{
    // Checks before clearing, so destroying an older panel does not drop a newer one from the
    // global.
    if (g_pTownMapPanel == this)
        g_pTownMapPanel = nullptr;
}

void CTownMapPanel::Open()
{
    openingPhase = PanelFadeIn;
    // The running phase pulses the arrow each frame the panel is open.
    runningPhase = [](CWindowBase* w) { static_cast<CTownMapPanel*>(w)->PulseMarker(); };
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    MoveTo(0, 0);
    SetClientSize(200, 320);
    alpha = 1.0f;
    alphaByte = 255;
    backgroundAlpha = 0.9f;
    backgroundAlphaByte = 229;
    caption = GetText(kTextCaption);
    unusedScale[0] = unusedScale[1] = 40.0f;
    // A slot that already holds a picture is kept, so reopening does not load it twice. With no
    // texture cache, every slot stays null.
    if (g_pTextureCache != nullptr)
        for (int32_t t = 0; t < kTownMapCount; ++t)
            if (maps[t] == nullptr)
                g_pTextureCache->Load(GetPackArchive(), GetText(kTextFirstMap + t), &maps[t], Format::Unknown,
                                      Pool::Managed);
    // Projection and camera are set once here; every DrawTown reuses them to place map units in
    // the offscreen target.
    plat::MatrixOrthoLH(&projection, 350, 300, 0, 1000);
    camera.SetIdentity();
    camera.SetTranslation(60, 120, 100);
    camera.RotateZ(kPi);
    camera.RotateY(kPi);
    camera.UpdateViewMatrix();
    pulsePhase = 0.0f;
    // A request from an earlier opening is dropped.
    rebuildRequested = 0;
}

void CTownMapPanel::ReleaseControls()
{
    for (CTexture*& map : maps) {
        if (map != nullptr && g_pTextureCache != nullptr)
            g_pTextureCache->Release(map);
        // The slot is nulled even without a cache, so the next Open loads it again.
        map = nullptr;
    }
    CWindowBase::ReleaseControls();
}

void CTownMapPanel::RequestShow()
{
    // The flash starts fully covering the map and fades out in Draw. rebuildRequested makes the
    // offscreen hook call MarkReady.
    flashAlpha = 1.0f;
    flashActive = 1;
    rebuildRequested = 1;
}

void CTownMapPanel::MarkReady()
{
    shown = 1;
    // Clearing the request keeps the hook from calling again on later frames.
    rebuildRequested = 0;
}

void CTownMapPanel::PulseMarker()
{
    pulsePhase = AdvanceMarkerPhase(pulsePhase, ui::FrameStep());
    // DrawOverlay puts this alpha into the arrow colour.
    markerAlpha = MarkerPulseAlpha(pulsePhase);
}

void CTownMapPanel::DrawNoise()
{
    const CWindowBase* area = owner != nullptr ? owner : this;
    // For example, a backgroundAlpha of 0.9 and a flashAlpha of 0.5 give 114.75, truncated to 114.
    DrawMapNoise(area->clientX, area->clientY, area->clientWidth, area->clientHeight,
                 static_cast<uint32_t>(ui::Trunc(backgroundAlpha * flashAlpha * 255.0f)));
}

void CTownMapPanel::Draw()
{
    const int32_t town = CurrentTown();
    // flashAlpha goes back to 1 so that the flash starts fully covering the map the moment the map
    // appears.
    if (shown == 0 || town < 0 || town >= kTownMapCount) {
        flashAlpha = 1.0f;
        DrawNoise();
        return;
    }
    DrawTown(town);
    if (flashActive != 0) {
        DrawNoise();
        // Falls by 0.01 per unit of frame step, so from 1.0 it reaches 0 after 100 units; after
        // that the noise stops.
        flashAlpha -= static_cast<float>(ui::FrameStep()) * 0.01f;
        if (flashAlpha <= 0.0f)
            flashActive = 0;
    }
}

void CTownMapPanel::DrawTown(int32_t town)
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    // Without a device, a display or an offscreen surface, nothing is drawn for the town this
    // frame; Draw's flash still runs.
    if (device == nullptr || display == nullptr || display->offscreenSurface == nullptr)
        return;
    Viewport saved {};
    // Restored after the back buffer is selected again.
    device->GetViewport(&saved);
    display->SelectOffscreenTarget();
    const Viewport target { 0, 0, 320, 320, 0.0f, 1.0f };
    device->SetViewport(&target);
    device->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    // Clamp and point sampling are used while rendering into the target. Linear and wrap are set
    // back afterwards, whatever was set before.
    SetAddressing(device, kAddressClamp);
    SetFiltering(device, kFilterPoint);
    device->SetTransform(TransformType::Projection, &projection);
    device->SetTransform(TransformType::View, &camera.GetViewMatrix());
    device->SetTransform(TransformType::World, &IdentityMatrix());
    // A 140 × 256 map-unit quad. v goes from 1 at y = 0 to 0 at y = 256.
    const WorldVertex map[4] = {
        { 0, 256, 0, 0xFFFFFFFF, 0, 0, 1 },
        { 0, 0, 0, 0xFFFFFFFF, 0, 0, 0 },
        { 140, 256, 0, 0xFFFFFFFF, 0, kMapU, 1 },
        { 140, 0, 0, 0xFFFFFFFF, 0, kMapU, 0 },
    };
    device->SetTexture(0, TextureOf(maps[town]));
    DrawStrip(device, map);
    // Drawn after the picture so that the arrows and boards lie on top of it.
    DrawOverlay(town);
    // The back buffer must be current before Composite, which samples the offscreen texture.
    display->SelectBackBuffer();
    device->SetViewport(&saved);
    SetFiltering(device, kFilterLinear);
    SetAddressing(device, kAddressWrap);
    Composite();
}

void CTownMapPanel::DrawOverlay(int32_t town)
{
    Device* device = g_pD3DDevice;
    CQuadBatch* batch = g_pQuadBatch;
    // The arrows first, on the atlas.
    PlayerMarker players[3];
    // Room for three markers. Only the first count points are filled, and the zeroed rest are
    // never read by the fade test.
    const int32_t count = ReadPlayerMarkers(players);
    plat::Vec2 points[3] {};
    const uint32_t colour = ui::WithAlpha(0xFFFFFF, markerAlpha);
    // A 12 × 16 arrow centred on the origin, cut from one atlas cell, so the world matrix alone
    // turns it and places it.
    const WorldVertex marker[4] = {
        { -6, 8, 0, colour, 0, 0.9375f, 0.46875f },
        { -6, -8, 0, colour, 0, 0.9375f, 0.50390625f },
        { 6, 8, 0, colour, 0, 0.96484375f, 0.46875f },
        { 6, -8, 0, colour, 0, 0.96484375f, 0.50390625f },
    };
    CTexture* atlas = GetSystemTextures().atlas;
    device->SetTexture(0, TextureOf(atlas));
    for (int32_t i = 0; i < count; ++i) {
        // Draw passes only towns 0..4, so the mapping always fills the point here.
        TownMapPoint(town, players[i].x, players[i].z, &points[i].x, &points[i].y);
        plat::Mat4 rotation {}, translation {}, world {};
        plat::MatrixRotationZ(&rotation, kPi - players[i].heading);
        plat::MatrixTranslation(&translation, points[i].x, points[i].y, 0);
        // Rotation first, then translation: the arrow turns about its own centre before it moves
        // to its point.
        plat::MatrixMultiply(&world, &rotation, &translation);
        device->SetTransform(TransformType::World, &world);
        DrawStrip(device, marker);
    }
    // The boards and icons sample the town picture.
    device->SetTexture(0, TextureOf(maps[town]));
    // The batch quads are already in map units, so the world transform must be identity.
    device->SetTransform(TransformType::World, &IdentityMatrix());
    // Without a batch the arrows are drawn, but no boards or icons.
    if (batch == nullptr)
        return;
    batch->Begin(100);
    for (int32_t r = 0; r < kTownLabelCount; ++r) {
        // The arrow points are passed so that a board over a player can fade.
        const TownLabelQuads q = TownLabelLayout(town, r, points, count);
        batch->AddQuadXY({ q.board[0], q.board[1] }, { q.board[2], q.board[3] }, q.colour,
                         { q.boardUv[0], q.boardUv[1] }, { q.boardUv[2], q.boardUv[3] });
        batch->AddQuadXY({ q.icon[0], q.icon[1] }, { q.icon[2], q.icon[3] }, q.colour, { q.iconUv[0], q.iconUv[1] },
                         { q.iconUv[2], q.iconUv[3] });
    }
    device->SetFVF(kFvfWorldVertex);
    batch->Flush();
}

void CTownMapPanel::Composite()
{
    Device* device = g_pD3DDevice;
    CDisplayDevice* display = g_pDisplayDevice;
    const CWindowBase* area = owner != nullptr ? owner : this;
    // The composite follows the owner's fade when there is an owner, and the panel's own alpha
    // otherwise.
    const float ownerAlpha = owner != nullptr ? owner->alpha : alpha;
    // With an alpha of 1 and a backgroundAlpha of 0.9 this is 229, the same value as
    // backgroundAlphaByte set in Open.
    const uint32_t colour = ui::WithAlpha(0xFFFFFF, static_cast<uint32_t>(ui::Trunc(ownerAlpha * backgroundAlpha * 255.0f)));
    const float x0 = area->clientX, y0 = area->clientY;
    const float x1 = x0 + area->clientWidth, y1 = y0 + area->clientHeight;
    // Screen-space corners of the client area. The uv range 0..kTargetUv takes only the 320 × 320
    // corner that DrawTown rendered.
    const ScreenVertex strip[4] = {
        { x0, y0, 0, 1, colour, 0, 0, 0 },
        { x1, y0, 0, 1, colour, 0, kTargetUv, 0 },
        { x0, y1, 0, 1, colour, 0, 0, kTargetUv },
        { x1, y1, 0, 1, colour, 0, kTargetUv, kTargetUv },
    };
    device->SetTexture(0, display->offscreenTexture);
    device->SetFVF(kFvfScreenVertex);
    device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof(ScreenVertex));
    device->SetTransform(TransformType::World, &IdentityMatrix());
}

CTownMapPanel* CreateTownMapPanel(CWindowBase* owner, int32_t openDelay)
{
    auto* panel = new CTownMapPanel();
    // The constructor has already made this panel the one g_pTownMapPanel points at.
    panel->openDelay = openDelay;
    panel->owner = owner;
    return panel;
}

void InstallTownMapPanel()
{
    // Panels made by the container open with no delay.
    SetAreaMapViewMaker(AREA_MAP_TOWN, [](CWindowBase* owner) -> IAreaMapView* {
        return CreateTownMapPanel(owner, 0);
    });
    // A town needs nothing built offscreen, so a pending request is answered at once.
    SetOffscreenViewHook(OFFSCREEN_TOWN_MAP, [] {
        if (g_pTownMapPanel != nullptr && g_pTownMapPanel->rebuildRequested != 0)
            g_pTownMapPanel->MarkReady();
    });
}
