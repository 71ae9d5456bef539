#pragma once
// The console's field map: the running field's terrain shaded by height with its placed objects,
// rendered once per rebuild into a 512 x 512 map texture, and each frame that texture with the
// portals, fountains and the players' blinking arrows drawn through the 512 x 512 off-screen target
// into the owner's 320 x 320 client area. It reads only the copies the game thread publishes: the
// field's map copy, the actor snapshots and the client slots under their locks.
#include "app/Matrix.h"
#include "app/ViewTransform.h"
#include "ui/console/AreaMapView.h"
#include "ui/console/MapViewDraw.h"
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <vector>

namespace plat::gfx {
class IndexBuffer;
class Texture;
class VertexBuffer;
}
struct FieldMapCopy;

// XYZ | DIFFUSE, the terrain mesh's vertices.
struct TerrainMapVertex {
    float x, y, z;
    uint32_t diffuse;
};

constexpr int32_t kTerrainMapVertices = 81 * 81;
constexpr int32_t kTerrainMapTriangles = 80 * 80 * 2;

// The shade of a terrain height: v = trunc(h * 0.1240234375 + 100) taken unsigned and limited to
// 255, as 0xFF000000 | v << 16 | v << 8 | v >> 5.
uint32_t TerrainShade(float height);
// The 81 x 81 vertices (row i along z, column j along x, 600 apart; heights wrap at 80) and the
// 16-bit indices of the two triangles of each of the 80 x 80 cells.
void BuildTerrainMapMesh(const float heights[80][80], std::vector<TerrainMapVertex>& vertices,
                         std::vector<uint16_t>& indices);

class CAreaMapPanel : public CPanelWindow, public IAreaMapView {
public:
    CAreaMapPanel();
    ~CAreaMapPanel() override;

    // What the area view container asks of its views.
    CWindowBase* Window() override { return this; }
    void SetShown(int32_t value) override { shown = value; }
    int32_t IsShown() const override { return shown; }
    void RequestShow() override;
    void Step() override { PulseMarkers(); }

    void Open() override;
    void ReleaseControls() override;
    void Draw() override;

    // Builds the mesh and the map image once the field has published its copy; else nothing (the
    // next frame tries again).
    void RebuildIfReady();
    // The arrows' alpha follows the pulse: 32..255 over 60 ticks.
    void PulseMarkers();
    // The noise over the owner's client area with alpha = alpha factor x alpha x 255.
    void DrawNoise(float alpha);

    int32_t shown = 0;
    int32_t flashActive = 0;
    float flashAlpha = 1.0f;
    int32_t rebuildRequested = 0;
    CViewTransform camera;
    plat::Mat4 projection {};
    plat::gfx::VertexBuffer* terrainVertices = nullptr;
    plat::gfx::IndexBuffer* terrainIndices = nullptr;
    plat::gfx::Texture* mapTexture = nullptr;
    mapview::WorldVertex fieldQuad[4] {};
    mapview::WorldVertex markerQuad[4] {};
    float pulsePhase = 0.0f;
    CMatrix markerMatrix;

private:
    bool BuildTerrainMesh(const FieldMapCopy& field);
    void RenderMapImage(const FieldMapCopy& field);
    void DrawFieldIcons(const FieldMapCopy& field);
    void DrawMapToTarget();
    void DrawActorIcons();
    void DrawPlayerArrows();
    void ReleaseMesh();
    mapview::ScreenRect OwnerClient() const;

    plat::gfx::Texture* m_scratch = nullptr;
};

// The panel while it exists, else null.
extern CAreaMapPanel* g_pAreaMapPanel;
// A new panel with its owner and open delay; the owner opens it.
CAreaMapPanel* CreateAreaMapPanel(CWindowBase* owner, int32_t openDelay);
// Runs the panel's rebuild when it asked for one (the main menu's off-screen views).
void RenderAreaMapView();
// Registers the field and dungeon maps' makers with the area view container.
void InstallFieldAndDungeonMapViews();
