#pragma once
// The object placement tool: a modal dialog over one dungeon room in which the operator places,
// drags, turns and deletes the room's objects and opens their dialogs. There is no cancel: every
// change goes to the room at once, and the floor's free slots, the counters, the icons and the area
// information panel follow each one.
#include "app/ViewTransform.h"
#include "platform/Math3d.h"
#include "ui/console/MapViewDraw.h"
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <vector>

class CButton;
class CDungeonRoom;
class CGroupCaption;
class CImageButtonGroup;
class CImageToggleButton;
class CLabel;
class CQuadBatch;
class CRoomObject;
class CWorldData;
struct ObjectTypeEntry;

namespace plat::gfx {
class VertexBuffer;
}

// One item of an object's context menu.
struct ObjectMenuItem {
    uint8_t command;
    int32_t text;
    uint8_t enabled;
    bool operator==(const ObjectMenuItem&) const = default;
};

// The items an object's menu offers, in order (none for the idol of time).
std::vector<ObjectMenuItem> BuildObjectMenuItems(const CRoomObject& object, const CDungeonRoom& room);

// The object types the icon grid offers in a dungeon kind, in icon order; empty outside 0-11.
std::vector<int32_t> ObjectIconSet(int32_t dungeonKind);

class CObjectPlacementTool : public CDialogWindow {
public:
    static constexpr int32_t kGridSize = 80;
    static constexpr float kCellSize = 150.0f;
    static constexpr float kRoomHalf = 6000.0f;
    static constexpr float kRoomExtent = 12000.0f;
    static constexpr int32_t kIconCount = 20;
    static constexpr float kViewLeft = 10.0f, kViewTop = 10.0f, kViewPixels = 352.0f;
    static constexpr float kPreviewLeft = 375.0f, kPreviewTop = 10.0f, kPreviewPixels = 165.0f;
    static constexpr int8_t kMaxZoom = 10;

    CObjectPlacementTool(CWindowBase* ownerWindow, CDungeonRoom* editedRoom, int32_t kind);
    ~CObjectPlacementTool() override;

    void OnControl(CControl* control) override;
    void OnContextMenuCommand(uint8_t item, int32_t value) override;
    void OnLButtonDown(float x, float y) override;
    void OnRButtonDown(float x, float y) override;
    void Open() override;
    void Draw() override;

    // Mapping between the room view and the room. A view point is relative to the view's corner.
    void ViewToWorld(float px, float py, float* wx, float* wz) const;
    void WorldToRoom(float wx, float wz, float* rx, float* rz) const;
    void RoomToWorld(float rx, float rz, float* wx, float* wz) const;
    void ViewToRoom(float px, float py, float* rx, float* rz) const;
    static void RoomToCell(float rx, float rz, int32_t* column, int32_t* row);
    // Every cell under the square lies on the grid and carries 0x02.
    bool CellsAllowSquare(float rx, float rz, float side) const;
    // The cells allow it and it overlaps none of the room's objects.
    bool FootprintFits(float rx, float rz, float side) const;
    uint8_t CellAt(int32_t column, int32_t row) const;

    void PickOrPlaceAt(float px, float py);
    void PlacePending();
    void UpdateDrag();
    void UpdatePendingValidity();
    void CreatePendingObject();
    void CancelPicking();
    void FillIcons();
    void UpdateIconStates();
    void UpdateCounters();
    void BuildObjectMenu(CRoomObject* object, float screenX, float screenY);
    void RunObjectCommand(uint8_t command, CRoomObject* object);
    void RotateObject(CRoomObject* object);
    // The floor's free slots recomputed, then counters, icon states and the information panel.
    void AfterObjectsChanged(bool recountFloor);
    // Whether the editor refuses changes now (an event on the world, the viewer in the game).
    static bool IsLocked();
    // The floor argument of the variant and enemy rolls: 0 in dungeon kinds 8 and 9, else the floor
    // index + 1.
    int32_t FloorArgument() const;
    CWorldData* SelectedWorld() const;

    // The view's own part: zoom, scroll, keys, preview drag, the drawing and its geometry.
    bool OnViewControl(CControl* control);
    void ZoomIn();
    void ZoomOut();
    void ApplyZoom();
    void ScrollView(float dx, float dz);
    bool MouseOverPreview() const;
    void ClampCamera();
    void UpdateZoomButtons();
    void UpdateScrollButtons();
    void HandleKeys();
    void UpdatePreviewDrag();
    void CreateViewGeometry();
    void ReleaseViewGeometry();
    void Run();
    static void RunPhase(CWindowBase* window);

    // Not owned; null once the tool closes because its world went (the drawing must allow for it).
    CDungeonRoom* room = nullptr;
    int32_t dungeonKind = 0;
    std::vector<uint8_t> cellGrid;
    CViewTransform roomCamera;
    plat::Mat4 roomProjection {};
    CViewTransform previewCamera;
    plat::Mat4 previewProjection {};
    plat::Mat4 roomRotation {};
    plat::Mat4 inverseRotation {};
    int8_t zoomLevel = 0;
    float visibleWidth = kRoomExtent;
    plat::gfx::VertexBuffer* floorQuad = nullptr;
    mapview::WorldVertex arrowVertices[7] {};
    uint16_t arrowIndices[9] {};
    uint8_t pickingMode = 0;
    const ObjectTypeEntry* pickedEntry = nullptr;
    CRoomObject* pendingObject = nullptr;
    CRoomObject* selectedObject = nullptr;
    uint8_t draggingObject = 0;
    float grabOffsetX = 0.0f, grabOffsetZ = 0.0f;
    uint8_t dragValid = 1;
    float lastTriedX = 0.0f, lastTriedZ = 0.0f;
    uint8_t placeValid = 0;
    char counterText1[32] = {};
    char counterText2[32] = {};
    uint32_t lastKeyScrollTime = 0;
    uint32_t lastKeyZoomTime = 0;

    // Controls.
    CButton* scrollUpButton = nullptr;
    CButton* scrollDownButton = nullptr;
    CButton* scrollLeftButton = nullptr;
    CButton* scrollRightButton = nullptr;
    CButton* zoomInButton = nullptr;
    CButton* zoomOutButton = nullptr;
    CButton* closeButton = nullptr;
    CLabel* portalCounterLabel = nullptr;
    CLabel* objectCounterLabel = nullptr;
    CImageButtonGroup* iconGroup = nullptr;
    CImageToggleButton* icons[kIconCount] = {};
    const ObjectTypeEntry* iconEntries[kIconCount] = {};
    // The object the open context menu names.
    CRoomObject* menuObject = nullptr;

    // The world the tool opened under is still the selected one with the same dungeons; when not
    // (the world was deleted or another chosen, the area closed), the tool closes, since its room may
    // be gone. True when the tool may go on.
    bool StillOnItsWorld();

private:
    void BuildControls();
    void BuildCellGrid();
    void ReleaseIcons();
    CRoomObject* ObjectOfMenuValue(int32_t value) const;
    const void* m_seenWorld = nullptr;
    const void* m_seenDungeons[2] = {};
    bool m_closedForWorld = false;

    // The drawing's passes (ObjectToolDraw.cpp).
    void DrawRoomView();
    void DrawPreview();
    void DrawRoomContents();
    void AddObjectQuads(CQuadBatch& batch, const CRoomObject& object, uint32_t squareColour, uint32_t iconColour,
                        bool withSquare) const;
    void DrawFacingArrow(const CRoomObject& object) const;
    void DrawFacingArrows();
    void DrawRefusedDrag();
    void DrawPending();
    void DrawPreviewFrame();
};

// Makes the tool as the owner's dialog child; the caller opens it with the window manager.
CObjectPlacementTool* OpenObjectPlacementTool(CWindowBase* owner, CDungeonRoom* room, int32_t dungeonKind);
// The type table's display name of a type, for the dialogs' captions (empty when none).
const char* ObjectToolTypeName(int32_t type);
