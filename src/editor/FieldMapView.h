#pragma once
// The editor's field-map view: the selected world's field from straight above (mirrored in x, as
// the cameras look down with screen right along -x), on which the operator moves, places and
// deletes the field's objects. The terrain and the object icons are rendered into a cached image
// only when the field changes; each frame draws that image plus the held or new object, the red
// mask of cells the object can never cover, the viewer marker and the event badge.
#include "editor/MapViewCamera.h"
#include "ui/console/MapViewDraw.h"
#include "ui/window/WindowBase.h"

#include <cstdint>

class CFieldLayout;
class CFieldObject;
class CWorldData;
namespace plat::gfx {
class IndexBuffer;
class Texture;
class VertexBuffer;
} // namespace plat::gfx

class CFieldMapView : public CPanelWindow, public CMapViewCamera {
public:
    static constexpr float kFieldSize = 48000.0f;
    static constexpr float kCellSize = 1200.0f;
    static constexpr int32_t kCells = 40;
    static constexpr int32_t kTerrainSide = 81;
    static constexpr int32_t kMaskQuads = kCells * kCells;
    static constexpr float kScrollStep = 500.0f;
    static constexpr float kCameraHeight = 4000.0f;
    static constexpr int32_t kClientSize = 336;

    CFieldMapView();
    ~CFieldMapView() override;

    // Window slots.
    void OnContextMenuCommand(uint8_t item, int32_t value) override;
    uint8_t OnActivate(uint8_t active) override;
    void OnLButtonDown(float x, float y) override;
    void OnLButtonUp(float x, float y) override;
    void OnRButtonDown(float x, float y) override;
    void Open() override;
    void Draw() override;

    // Camera slots.
    void ApplyZoom() override;
    void ScrollUp() override { CentreCamera(CentreX(), CentreZ() - kScrollStep); }
    void ScrollDown() override { CentreCamera(CentreX(), CentreZ() + kScrollStep); }
    void ScrollLeft() override { CentreCamera(CentreX() + kScrollStep, CentreZ()); }
    void ScrollRight() override { CentreCamera(CentreX() - kScrollStep, CentreZ()); }
    void UpdateScrollFlags() override;
    // The centre clamped so the view stays on the field, then the view matrix.
    void CentreCamera(float x, float z);
    float CentreZ() const { return liveCamera(3, 2); }

    void SetFieldLayout(CFieldLayout* layout);
    void RefreshImage();
    // The views share the cache and the mini-map's texture: about to show either, the view draws
    // its field again unless it drew them last.
    void ShowOwnImage();
    void DropHeldObject();
    void RenewNewObject();
    // The field into the mini-map's rectangle, from the texture the mini-map rendered.
    void DrawThumbnail(plat::gfx::Texture* texture, float x, float y, float w, float h, uint32_t alphaByte);

    // Mouse to world and cell. The client point is in client pixels; the cell is not clamped.
    void ClientToWorld(float mx, float my, float* wx, float* wz) const;
    void ClientToCell(float mx, float my, int32_t* cx, int32_t* cz) const;
    // The client point of a screen point, and whether it lies inside the client.
    bool ScreenToClientPoint(float sx, float sy, float* mx, float* my) const;

    // Edit tools.
    void PickObjectAt(int32_t x, int32_t z);
    void PlaceNewObject();
    void DeleteObjectAt(int32_t x, int32_t z);
    CFieldObject* CreatePaletteObject() const;
    void BuildPlaceableMask();
    void BuildMaskQuads();
    // One frame's steps: the held object following the mouse, the new object following it.
    void StepDrag();
    void StepNewObject();
    // An object other than types 0 and 7 exists in the field (the held one included).
    bool HasRemovableObjects() const;
    // Follows the select panel's world and edit tool (a world change hands the view its field).
    void FollowSelection();

    // Edits are refused while the selected world runs its event or the viewer is in the game.
    static bool IsEditLocked();
    // The field belongs to a world of the editor's area.
    static bool FieldStillInArea(const CFieldLayout* field);
    // The held object while a field is shown (the palette counts it with the field's objects).
    CFieldObject* HeldObjectInField() const;
    // The palette's pick: the selected entry becomes the new object.
    void ArmNewObject();
    // Disposes the held and new objects and forgets the field, leaving the window as it is.
    void DetachField();
    // The object's anchor and centre at the cell.
    static void MoveObjectTo(CFieldObject& object, int32_t x, int32_t z);

    // State.
    CFieldLayout* fieldLayout = nullptr;
    plat::gfx::VertexBuffer* terrainVertices = nullptr;
    plat::gfx::IndexBuffer* terrainIndices = nullptr;
    mapview::WorldVertex viewerMarker[4] {};
    uint8_t dragging = 0;
    CFieldObject* heldObject = nullptr;
    int32_t grabX = 0, grabZ = 0;
    uint8_t dragValid = 1;
    int32_t dragTargetX = 0, dragTargetZ = 0;
    uint8_t outlineShown = 0;
    float outlineRect[4] = {};
    uint8_t placeableMask[kCells][kCells] = {};
    plat::gfx::VertexBuffer* maskVertices = nullptr;
    plat::gfx::IndexBuffer* maskIndices = nullptr;
    int32_t maskVertexCount = 0, maskQuadCount = 0;
    CFieldObject* newObject = nullptr;
    uint8_t newObjectPlaceable = 0;
    // The event badge's alpha byte in the last frame that drew it (0 when none did).
    uint32_t lastBadgeAlpha = 0;

    // Drawing.
    void CreateTerrainMesh();
    void RecolourTerrain();
    void RenderFieldImage();
    void RenderMiniMapImage();
    void DrawFieldImage();
    void DrawObjectIcon(const CFieldObject& object);
    void DrawTreeTemplateIcons(const CFieldObject& object);
    void DrawType0Marker(const CFieldObject& object, float u1);
    void DrawObjectBox(const CFieldObject& object, uint32_t colour);
    void DrawMaskQuads();
    void DrawHeldObject();
    void DrawNewObject();
    void DrawViewerMarker();
    void DrawOutline();
    void DrawEventBadge();
    // The terrain and mask buffers (the destructor's).
    void ReleaseBuffers();

    // Drawing helpers. An icon's texture rectangle, (u0, v0) its top-left corner.
    struct IconUv {
        float u0, v0, u1, v1;
    };
    // The icon of an object type on a field type: types 0-4 from the field's icon table, 7 and 8
    // fixed; false for a type without one.
    static bool IconUvOf(int32_t type, int32_t fieldType, int32_t variant, IconUv* out);
    // The terrain's shade of a height: grey trunc(h x 127 / 1024 + 100), white out of range.
    static uint32_t TerrainGreyColour(float height);
    // A quad in the ground plane from (x0, z0) to (x1, z1), uv0 at (x0, z0), into the quad batch.
    static void AddGroundQuad(float x0, float z0, float x1, float z1, uint32_t colour, const IconUv& uv);
    // The terrain and the icons on the back buffer's size x size corner (false when nothing drew).
    bool RenderFieldPicture(int32_t size);
    void DrawMapPass();

private:
    static void RunPhase(CWindowBase* window);
    void CreateMaskBuffers();
    void OpenContextMenu(float sx, float sy, CFieldObject* object);
    void SendViewer();
    void AfterObjectsChanged(bool rebuildMask);
    void LeaveHeldObject(bool worldStillThere);
    // The current object: the held one with tool 0, the new one with tool 1, else null.
    CFieldObject* CurrentObject() const;
    bool FitsAt(const CFieldObject& object, int32_t x, int32_t z) const;
    void EndPlaceIfDone(const CFieldObject& placed);
    CWorldData* m_seenWorld = nullptr;
    CFieldLayout* m_seenField = nullptr;
    int32_t m_seenTool = 0;
    int32_t m_seenMode = 0;
};

// Placing ends once the field reached the limit of the placed object's type; on field type 1 a
// tree group ends it when the next group of the same template would pass the limit.
bool FieldPlaceModeEnds(const CFieldLayout& field, const CFieldObject& placed);

extern CFieldMapView* g_pFieldMapView;
CFieldMapView* CreateFieldMapView(CWindowBase* owner);
