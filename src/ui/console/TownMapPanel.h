#pragma once
// The town view of the area view container: the town's map picture with a blinking arrow for each
// player at its place and facing, and the five facility boards with their icons. Each of the five
// towns has its own picture, its own mapping from world to map units and its own board places. A
// town number outside 0..4 (a save file may hold one) shows the noise.
#include "app/ViewTransform.h"
#include "platform/Math3d.h"
#include "ui/console/AreaMapView.h"
#include "ui/window/WindowBase.h"

#include <cstdint>

class CTexture;

constexpr int32_t kTownMapCount = 5;
constexpr int32_t kTownLabelCount = 5;

// World (x, z) to the town picture's map units; false for a town outside 0..4.
bool TownMapPoint(int32_t town, float x, float z, float* px, float* py);

// One facility label as drawn: its board and icon corners (x0, y0, x1, y1) and texture corners
// (u0, v0, u1, v1), and the colour of both.
struct TownLabelQuads {
    float board[4] = {};
    float boardUv[4] = {};
    float icon[4] = {};
    float iconUv[4] = {};
    uint32_t colour = 0xFFFFFFFF;
};
// The label `record` of `town`; markers are the map points of the arrows drawn (boards some towns
// fade when a player stands under them).
TownLabelQuads TownLabelLayout(int32_t town, int32_t record, const plat::Vec2* markers, int32_t markerCount);

class CTownMapPanel : public CPanelWindow, public IAreaMapView {
public:
    CTownMapPanel();
    ~CTownMapPanel() override;

    void Open() override;
    void ReleaseControls() override;
    void Draw() override;

    CWindowBase* Window() override { return this; }
    void SetShown(int32_t value) override { shown = value; }
    int32_t IsShown() const override { return shown; }
    void RequestShow() override;
    void Step() override { PulseMarker(); }

    // Shown, nothing left to build (a town needs none).
    void MarkReady();
    void PulseMarker();
    void DrawNoise();

    CTexture* maps[kTownMapCount] = {};
    float unusedScale[2] = {};
    int32_t shown = 0;
    int32_t flashActive = 0;
    float flashAlpha = 0.0f;
    CViewTransform camera;
    plat::Mat4 projection {};
    int32_t rebuildRequested = 0;
    float pulsePhase = 0.0f;
    uint32_t markerAlpha = 0xFF;

private:
    void DrawTown(int32_t town);
    void DrawOverlay(int32_t town);
    void Composite();
};

extern CTownMapPanel* g_pTownMapPanel;

CTownMapPanel* CreateTownMapPanel(CWindowBase* owner, int32_t openDelay);
// The container's maker for the town kind and the rebuild step of the main menu's frame.
void InstallTownMapPanel();
