#pragma once
// The console's dungeon map: a top view of the current floor as a 200 x 200 cell picture with the
// players' pulsing arrows, portals, placed objects, the ways up and down, drawn through the
// 512 x 512 off-screen target into the owner's client area; zoomed out with Shift (or the middle
// button) and a right click. The floor picture is rebuilt on request from the dungeon's published
// map copy; snapshots and client slots are read under their locks.
#include "app/Matrix.h"
#include "app/ViewTransform.h"
#include "ui/console/AreaMapView.h"
#include "ui/console/MapViewDraw.h"
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <vector>

namespace plat::gfx {
class Texture;
}

// The A1R5G5B5 colour of a ground map value: 1 and 4 floor, 2 and 3 the other grounds, anything
// else transparent.
uint16_t DungeonGroundColour(uint8_t value);
// The 256 x 256 texels of a floor from its 256 x 256 ground map: texel (row i, column 199 - j)
// shows value j * 256 + i for i, j in 0..199; the rest stay transparent.
void BuildDungeonFloorTexels(const std::vector<uint8_t>& ground, std::vector<uint16_t>& texels);

enum DungeonMarker : int32_t {
    DUNGEON_MARK_PORTAL = 0,   // M0
    DUNGEON_MARK_OBJECT = 1,   // M1
    DUNGEON_MARK_PLAYER = 2,   // M2
    DUNGEON_MARK_WAY_UP = 3,   // M3
    DUNGEON_MARK_WAY_DOWN = 4, // M4
    DUNGEON_MARK_FOUNTAIN = 5, // M5
    DUNGEON_MARK_COUNT = 6,
};

// One marker to draw: which quad, where on the 200 x 200 map and turned how far.
struct DungeonMarkerPlace {
    int32_t marker = 0;
    float x = 0.0f, y = 0.0f;
    float heading = 0.0f;
    bool operator==(const DungeonMarkerPlace&) const = default;
};

// The markers of this frame from the published floor, the snapshot lists and the client slots.
std::vector<DungeonMarkerPlace> CollectDungeonMarkers();

class CDungeonMapView : public CPanelWindow, public IAreaMapView {
public:
    CDungeonMapView();
    ~CDungeonMapView() override;

    // What the area view container asks of its views.
    CWindowBase* Window() override { return this; }
    void SetShown(int32_t value) override { shown = value; }
    int32_t IsShown() const override { return shown; }
    void RequestShow() override;
    void Step() override
    {
        StepPulse();
        StepCamera();
    }

    void OnRButtonDown(float x, float y) override;
    void Open() override;
    void ReleaseControls() override;
    void Draw() override;

    void StepPulse();
    void StepCamera();
    // Rebuilds the floor texture, shows the view and restarts the frame step.
    void RefreshFloorTexture();
    void DrawNoise(float alpha);

    plat::gfx::Texture* floorTexture = nullptr;
    float pulseAngle = 0.0f;
    int32_t pulse = 160;
    float zoom = 1.0f;
    int32_t shown = 0;
    int32_t flashActive = 0;
    int32_t rebuildRequested = 0;
    float flashAlpha = 1.0f;
    float cameraTarget[2] = { 100.0f, 100.0f };
    CViewTransform camera;
    plat::Mat4 projection {};
    mapview::WorldVertex backgroundQuad[4] {};
    mapview::WorldVertex floorQuad[4] {};
    mapview::WorldVertex markers[DUNGEON_MARK_COUNT][4] {};
    CMatrix markerMatrix;

private:
    void BuildFloorTexture();
    void DrawMapToTarget();
    void DrawMarkers();
    void DrawDisturbed();
    mapview::ScreenRect OwnerClient() const;

    plat::gfx::Texture* m_scratch = nullptr;
};

extern CDungeonMapView* g_pDungeonMapView;
CDungeonMapView* CreateDungeonMapView(CWindowBase* owner, int32_t openDelay);
// Runs the view's floor rebuild when it asked for one (the main menu's off-screen views).
void RenderDungeonMapView();
