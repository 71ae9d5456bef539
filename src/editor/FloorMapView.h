#pragma once
// The editor's floor-map view: one floor of a dungeon as a 296 x 296 top view with ten floor tabs.
// The operator places the palette's picked room on it, lifts rooms and moves them cell by cell,
// turns and deletes them, clears floors and sends the viewer client into a room. Two instances
// exist, one per dungeon of the selected world; only the one of the select panel's map mode shows.
#include "data/Md5.h"
#include "editor/MapViewCamera.h"
#include "ui/console/MapViewDraw.h"
#include "ui/window/WindowBase.h"

#include <cstdint>

class CDungeonLayout;
class CDungeonRoom;
class CCatalogueEntry;
class CTabButton;
class CTabControl;
namespace plat::gfx {
class Texture;
}

class CFloorMapView : public CPanelWindow, public CFloorMapCamera {
public:
    static constexpr int32_t kTabCount = 10;
    static constexpr int32_t kMapPixels = 296;
    static constexpr float kMapLeft = 16.0f, kMapTop = 30.0f;

    // Mode 1 shows the selected world's first dungeon, mode 2 its second.
    explicit CFloorMapView(int32_t mapMode);
    ~CFloorMapView() override;

    void OnControl(CControl* control) override;
    void OnContextMenuCommand(uint8_t item, int32_t value) override;
    uint8_t OnActivate(uint8_t active) override;
    void OnLButtonDown(float x, float y) override;
    void OnRButtonDown(float x, float y) override;
    void Open() override;
    void Draw() override;

    void SetDungeon(CDungeonLayout* layout);
    void SelectFloor(int32_t index);
    void RefreshImage();
    void SetPickedEntry(const CCatalogueEntry* entry);
    void DropLiftedRoom();
    int32_t GetCurrentFloor() const { return floorIndex; }
    void UpdateFloorTabs();
    void RotateRoomToNextVariant(CDungeonRoom* room);
    CDungeonRoom* MakeRoomFromEntry(const CCatalogueEntry& entry) const;
    // The cell under a map pixel (0..295 on both axes) with the live camera.
    void PixelToCell(int32_t mx, int32_t my, int32_t* cx, int32_t* cy) const;
    // The map pixel under a screen point; false when the point is off the map.
    bool ScreenToMap(float sx, float sy, int32_t* mx, int32_t* my) const;
    // Follows the select panel's world (a world change hands the view its dungeon).
    void FollowSelectedWorld();

    // Edits are refused while the selected world runs its event or the viewer is in the game.
    static bool IsEditLocked();

    // The mini-map's side: the floor into its rectangle from the texture it holds, and the floor
    // picture rendered into that texture (after the cached image, inside RefreshImage).
    void DrawThumbnail(plat::gfx::Texture* texture, float x, float y, float w, float h, uint32_t alpha);
    void RenderMiniMapImage();

    int32_t mapMode;
    CDungeonLayout* dungeon = nullptr;
    CTabControl* tabControl = nullptr;
    CTabButton* tabs[kTabCount] = {};
    mapview::WorldVertex viewerMarker[4] {};
    uint8_t floorIndex = 0;
    mapview::WorldVertex background[4] {};
    CDungeonRoom* pickedPart = nullptr;
    CDungeonRoom* liftedRoom = nullptr;
    int32_t dragActive = 0;
    int32_t grabX = 0, grabY = 0;
    int32_t startShown = 0, goalShown = 0;
    float startX = 0.0f, startY = 0.0f, goalX = 0.0f, goalY = 0.0f;
    CMd5 viewerDigest;
    uint8_t changed = 1;
    float pulsePhase = 0.0f;
    uint32_t pulseAlpha = 0;
    int32_t dragStepAccepted = 1;
    // The event badge's alpha byte in the last frame that drew it (0 when none did).
    uint32_t lastBadgeAlpha = 0;

private:
    void PutLiftedRoomBack();
    void LeftClickOnCell(int32_t cx, int32_t cy);
    void PlaceRoom();
    void EndPlaceIfDone();
    void OpenContextMenu(float sx, float sy, CDungeonRoom* room);
    void SendViewer(CDungeonRoom* room);
    void AfterRoomsChanged();
    void StepDrag();
    void StepPickedPart();
    // A floor relinked anywhere (an edit, a load, a generation) changed the dungeon: the viewer's
    // next send must not jump, and the shown view draws its cached image again.
    void TakeRelinkState();
    // The views share the cache and the mini-map's texture: a view about to show either draws its
    // floor again unless it drew them last.
    void ShowOwnImage();
    static void RunPhase(CWindowBase* window);

    // Drawing.
    void DrawMap();
    void DrawFloorImage();
    void DrawRoomIcons(const CDungeonRoom& room);
    void DrawFootprints();
    void DrawPreview(CDungeonRoom& room, bool picked);
    void DrawMarkers();
    void DrawEventBadge();
    void DrawViewerMarker();
    // Where a start or goal label sits: the room centre, or half a span along the room's own -z.
    void MarkerPoint(const CDungeonRoom& room, bool centre, float* x, float* y) const;
    static uint8_t FloorToolShown();
    void RenderFloorImage();
    void RecordMarkers(const CDungeonRoom& room);
    CDungeonLayout* m_seenWorldDungeon = nullptr;
    const void* m_seenWorld = nullptr;
};

// The room's world matrix on the map: turned onto the map plane and by its drawing rotation, at its
// centre (map y = 60000 - world z).
plat::Mat4 RoomMapMatrix(const CDungeonRoom& room);

extern CFloorMapView* g_pFloorMapView1;
extern CFloorMapView* g_pFloorMapView2;
CFloorMapView* CreateFloorMapView1(CWindowBase* owner);
CFloorMapView* CreateFloorMapView2(CWindowBase* owner);
// The view of map mode 1 or 2, or null.
CFloorMapView* FloorMapViewOf(int32_t mode);
// After the editor cleared rooms: the view of the mode shows its floors and image again.
void RefreshFloorMapAfterClear(int32_t mode);
