/*
 * Runs the two floor-map views: their global slots, the hooks that other editor code calls to
 * reach them, their set-up and tear-down, and the clicks on the map. A click goes from screen
 * point to map pixel (ScreenToMap), then to cell (PixelToCell), and then to the select panel's
 * floor tool: tool 0 lifts, drags and turns rooms, tool 1 places the palette's picked part, and
 * tool 2 deletes. Each view owns its pickedPart and liftedRoom and deletes them in its destructor,
 * and a lifted room is off its floor until PutLiftedRoomBack adds it again. Most handlers call
 * FollowSelectedWorld first, so they act on the dungeon of the world that is selected now.
 */
#include "editor/FloorMapView.h"

#include "app/Input.h"
#include "area/AreaData.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FloorMapRedraw.h"
#include "area/RoomAnimation.h"
#include "area/RoomModelEntry.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaInfoPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/MapToolPalette.h"
#include "editor/MiniMapViews.h"
#include "editor/PlacementPalette.h"
#include "editor/RoomCatalogue.h"
#include "ui/controls/TabControl.h"
#include "ui/window/UiFrame.h"

#include <cmath>
#include <cstdio>
#include <string>

CFloorMapView* g_pFloorMapView1 = nullptr;
CFloorMapView* g_pFloorMapView2 = nullptr;

namespace {

const char* const kTabCaptions[CFloorMapView::kTabCount] = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };

// Any mode other than 2 gives the first slot, whereas FloorMapViewOf gives null for a mode that is
// neither 1 nor 2.
CFloorMapView*& SlotOf(int32_t mode)
{
    return mode == 2 ? g_pFloorMapView2 : g_pFloorMapView1;
}

// With no select panel the tool reads as 0.
uint8_t FloorTool()
{
    return g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->floorTool : 0;
}

void SetFloorTool(int32_t tool)
{
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->SetFloorTool(tool);
}

void UpdatePaletteStates()
{
    if (g_pPlacementPalette != nullptr)
        g_pPlacementPalette->UpdateEnabledStates();
}

void MarkEditorEdited()
{
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
}

// The footprint is half-open: a room at (4, 4) with span 2 covers cells 4 and 5 on both axes, but
// not 6.
bool InFootprint(const CDungeonRoom& room, int32_t cx, int32_t cy)
{
    const int32_t span = room.GetSpan();
    return cx >= room.x && cx < room.x + span && cy >= room.y && cy < room.y + span;
}

CDungeonRoom* DraggedRoom(int32_t mode)
{
    CFloorMapView* view = FloorMapViewOf(mode);
    return view != nullptr ? view->liftedRoom : nullptr;
}

void SetPickedEntryOf(int32_t mode, CCatalogueEntry* entry)
{
    if (CFloorMapView* view = FloorMapViewOf(mode))
        view->SetPickedEntry(entry);
}

// Following the world first means that a view whose world went has already let go of its dungeon
// before the lifted room is put back.
void ShowFloorOf(int32_t mode)
{
    if (CFloorMapView* view = FloorMapViewOf(mode)) {
        // A world that went is noticed before the lifted room's floor is touched.
        view->FollowSelectedWorld();
        view->DropLiftedRoom();
    }
}

void SelectFloorOf(int32_t mode, int32_t floor)
{
    CFloorMapView* view = FloorMapViewOf(mode);
    // Floors outside 0..9 are ignored, because only ten tabs exist.
    if (view != nullptr && floor >= 0 && floor < CFloorMapView::kTabCount)
        view->SelectFloor(floor);
}

} // namespace

CFloorMapView::CFloorMapView(int32_t mode) : mapMode(mode)
{
    // Hooks installed already (by the other view, or by whoever stands in for the views) stay.
    const FloorViewHooks& installed = GetFloorViewHooks();
    // Only the first view to be built installs the hooks; they look the view up by mode, so one
    // set serves both views.
    if (installed.draggedRoom == nullptr && installed.setPickedEntry == nullptr) {
        FloorViewHooks hooks;
        hooks.draggedRoom = DraggedRoom;
        hooks.setPickedEntry = SetPickedEntryOf;
        hooks.showFloor = ShowFloorOf;
        hooks.selectFloor = SelectFloorOf;
        SetFloorViewHooks(hooks);
    }
    // Registers the view in its mode's slot and in the shared map-view record, as both window and
    // camera, on floor 0.
    SlotOf(mode) = this;
    SetFloorMapViewPresent(mode - 1, true);
    MapViewOf(mode).window = this;
    MapViewOf(mode).camera = this;
    MapViewOf(mode).floor = 0;
    tabControl = CreateTabControl(this, 5, 5, 320, 326);
    for (int32_t i = 0; i < kTabCount; ++i) {
        tabs[i] = CreateTabButton(this, 30, 20, kTabCaptions[i]);
        tabControl->AddTab(tabs[i]);
    }
    tabControl->LayoutTabs();
    constexpr float kMarkerU0 = 0.9375f, kMarkerU1 = 0.96484375f, kMarkerV0 = 0.46875f, kMarkerV1 = 0.50390625f;
    // The viewer marker is a 1600-unit square in the x/z plane, centred on the origin;
    // DrawViewerMarker turns it onto the map each frame.
    viewerMarker[0] = { -800, 0, 800, 0xFFFFFFFF, 0, kMarkerU0, kMarkerV0 };
    viewerMarker[1] = { -800, 0, -800, 0xFFFFFFFF, 0, kMarkerU0, kMarkerV1 };
    viewerMarker[2] = { 800, 0, 800, 0xFFFFFFFF, 0, kMarkerU1, kMarkerV0 };
    viewerMarker[3] = { 800, 0, -800, 0xFFFFFFFF, 0, kMarkerU1, kMarkerV1 };
    constexpr float kBackU0 = 0.6015625f, kBackU1 = 0.9609375f, kBackV0 = 0.0390625f, kBackV1 = 0.3984375f;
    // The background quad covers the whole map from (0, kMapSize) to (kMapSize, 0).
    background[0] = { 0, kMapSize, 0, 0xFFFFFFFF, 0, kBackU0, kBackV0 };
    background[1] = { 0, 0, 0, 0xFFFFFFFF, 0, kBackU0, kBackV1 };
    background[2] = { kMapSize, kMapSize, 0, 0xFFFFFFFF, 0, kBackU1, kBackV0 };
    background[3] = { kMapSize, 0, 0, 0xFFFFFFFF, 0, kBackU1, kBackV1 };
    // The full camera looks at the map centre from kCameraZ, and the orthographic projection is
    // kMapSize wide and high, with depth 0..25000.
    fullCamera(3, 0) = kMapSize * 0.5f;
    fullCamera(3, 1) = kMapSize * 0.5f;
    fullCamera(3, 2) = kCameraZ;
    fullCamera.UpdateViewMatrix();
    plat::MatrixOrthoLH(&fullProjection, kMapSize, kMapSize, 0.0f, 25000.0f);
}

CFloorMapView::~CFloorMapView()
{
    // The view owns its picked part and its lifted room; a lifted room is off its floor, so it is
    // deleted here.
    delete pickedPart;
    delete liftedRoom;
    ForgetMapImageOwner(this);
    // The slot and the shared record are cleared only while they still name this view, so that
    // another view of the same mode keeps them.
    if (SlotOf(mapMode) == this) {
        SlotOf(mapMode) = nullptr;
        SetFloorMapViewPresent(mapMode - 1, false);
    }
    if (MapViewOf(mapMode).window == this)
        MapViewOf(mapMode) = {};
}

CFloorMapView* CreateFloorMapView1(CWindowBase* owner)
{
    auto* view = new CFloorMapView(1);
    view->owner = owner;
    return view;
}

CFloorMapView* CreateFloorMapView2(CWindowBase* owner)
{
    auto* view = new CFloorMapView(2);
    view->owner = owner;
    return view;
}

CFloorMapView* FloorMapViewOf(int32_t mode)
{
    return mode == 1 ? g_pFloorMapView1 : mode == 2 ? g_pFloorMapView2 : nullptr;
}

void RefreshFloorMapAfterClear(int32_t mode)
{
    CFloorMapView* view = FloorMapViewOf(mode);
    if (view == nullptr || view->dungeon == nullptr)
        return;
    // Sets the changed bit and shows the floors and the image again; a view without a dungeon does
    // nothing.
    view->changed |= 1;
    view->UpdateFloorTabs();
    view->RefreshImage();
    UpdatePaletteStates();
}

void CFloorMapView::Open()
{
    openingPhase = OpenAtOnce;
    runningPhase = RunPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    // The view is shown at once, fully opaque; the background byte 51 matches 0.2 × 255.
    state = WINDOW_SHOWN;
    SetClientSize(336, 336);
    alpha = 1.0f;
    alphaByte = 255;
    backgroundAlpha = 0.2f;
    backgroundAlphaByte = 51;
    caption = GetText(119);
    // Resets the live camera to the map centre before applying the zoom.
    liveCamera.SetIdentity();
    liveCamera(3, 0) = kMapSize * 0.5f;
    liveCamera(3, 1) = kMapSize * 0.5f;
    liveCamera(3, 2) = kCameraZ;
    liveCamera.UpdateViewMatrix();
    ApplyZoom();
}

bool CFloorMapView::IsEditLocked()
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select != nullptr && select->selectedWorld != nullptr && select->selectedWorld->EventFlag() != 0)
        return true;
    return IsViewerInGame();
}

void CFloorMapView::FollowSelectedWorld()
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    // The world counts only while the select panel exists and the editor window has an area;
    // otherwise the view follows a null world and drops its dungeon.
    CWorldData* world = select != nullptr && g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->area != nullptr
        ? select->selectedWorld
        : nullptr;
    CDungeonLayout* shown = world == nullptr ? nullptr : mapMode == 1 ? world->Dungeon1() : world->Dungeon2();
    // Both the world and its dungeon for this mode are compared, so a dungeon replaced inside the
    // same world is noticed too.
    if (world == m_seenWorld && shown == m_seenWorldDungeon)
        return;
    m_seenWorld = world;
    m_seenWorldDungeon = shown;
    // SetDungeon returns the view to floor 0 and drops the picked part before the image is drawn
    // again.
    SetDungeon(shown);
    RefreshImage();
}

void CFloorMapView::PixelToCell(int32_t mx, int32_t my, int32_t* cx, int32_t* cy) const
{
    constexpr float kPerPixel = 1.0f / 296.0f;
    constexpr float kPerCell = 1.0f / 750.0f;
    // viewWidth map units span the 296 pixels, and pixel 148 is the centre. For example, with w
    // 29600 and centre (30000, 30000), pixel (158, 148) gives cx = (100 × 10 + 30000) / 750 = 41
    // and cy = 80 − 30000 / 750 = 40. The casts truncate toward zero.
    const float w = viewWidth;
    *cx = static_cast<int32_t>((w * kPerPixel * static_cast<float>(mx - 148) + CentreX()) * kPerCell);
    *cy = static_cast<int32_t>(80.0f - (w * kPerPixel * static_cast<float>(148 - my) + CentreY()) * kPerCell);
}

bool CFloorMapView::ScreenToMap(float sx, float sy, int32_t* mx, int32_t* my) const
{
    float px = sx, py = sy;
    ScreenToClient(&px, &py);
    // The map's top-left corner lies at client (16, 30): client x 16 gives pixel 0, 311.9 gives
    // 295, and 312 falls off the map.
    const int32_t x = static_cast<int32_t>(std::floor(px - kMapLeft));
    const int32_t y = static_cast<int32_t>(std::floor(py - kMapTop));
    if (x < 0 || y < 0 || x >= kMapPixels || y >= kMapPixels)
        return false;
    *mx = x;
    *my = y;
    return true;
}

// Clicks.

void CFloorMapView::OnLButtonDown(float x, float y)
{
    // The base handler runs first; the click then needs a selected world, a dungeon, a point on
    // the map and an unlocked editor.
    CWindowBase::OnLButtonDown(x, y);
    FollowSelectedWorld();
    int32_t mx = 0, my = 0;
    if (g_pAreaEditorWindow == nullptr || g_pAreaEditorWindow->worldSelected == 0 || dungeon == nullptr
        || !ScreenToMap(x, y, &mx, &my) || IsEditLocked())
        return;
    int32_t cx = 0, cy = 0;
    PixelToCell(mx, my, &cx, &cy);
    LeftClickOnCell(cx, cy);
}

void CFloorMapView::LeftClickOnCell(int32_t cx, int32_t cy)
{
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (floor == nullptr)
        return;
    switch (FloorTool()) {
    case 0: {
        // A click inside the lifted room grabs it again, and a double click also turns it to the
        // next variant. The grab offset keeps the cell under the mouse fixed within the room as it
        // is dragged.
        if (liftedRoom != nullptr && InFootprint(*liftedRoom, cx, cy)) {
            if (g_pInput != nullptr && g_pInput->doubleClick != 0) {
                RotateRoomToNextVariant(liftedRoom);
                changed |= 1;
                MarkEditorEdited();
            }
            dragActive = 1;
            grabX = cx - liftedRoom->x;
            grabY = cy - liftedRoom->y;
            return;
        }
        CDungeonRoom* room = floor->GetRoomAt(cx, cy);
        if (room == nullptr)
            return;
        // Any room already lifted goes back first, because the view holds only one; the clicked
        // room then leaves the floor and is carried.
        PutLiftedRoomBack();
        floor->RemoveRoom(room);
        liftedRoom = room;
        dragActive = 1;
        grabX = cx - room->x;
        grabY = cy - room->y;
        RefreshImage();
        return;
    }
    case 1:
        if (pickedPart == nullptr)
            return;
        // The part is centred on the clicked cell; with span 3 and a click on (10, 10) it takes
        // cell (9, 9).
        pickedPart->SetCell(cx - pickedPart->GetSpan() / 2, cy - pickedPart->GetSpan() / 2);
        PlaceRoom();
        return;
    case 2:
        // The rooms are refreshed only when something was deleted, but the changed bit is set
        // either way.
        if (floor->DeleteRoomAt(cx, cy) != 0) {
            AfterRoomsChanged();
            MarkEditorEdited();
        }
        changed |= 1;
        return;
    default:
        return;
    }
}

void CFloorMapView::PlaceRoom()
{
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    // The space is checked before AddRoom, so a blocked cell leaves the floor untouched.
    if (floor == nullptr || !floor->IsRoomSpaceFree(*pickedPart))
        return;
    // A refused room stays the picked part: nothing is lost and the next click may try again.
    if (!floor->AddRoom(pickedPart, false))
        return;
    // Gimmicks are placed only after the room is on the floor, using its floor number, and the
    // floor then owns the room, so the view's pointer is dropped.
    pickedPart->PlaceGimmicks(dungeon->Owner(), dungeon, floor->GetFloorNumber());
    pickedPart = nullptr;
    if (g_pPlacementPalette != nullptr) {
        if (const CCatalogueEntry* entry = g_pPlacementPalette->GetPickedRoomEntry()) {
            std::fprintf(stderr, "%s\n", entry->name != nullptr ? entry->name : "");
            // If the palette still has a pick, a fresh part is built from it, so that the next
            // click places another copy.
            pickedPart = MakeRoomFromEntry(*entry);
        }
    }
    RefreshImage();
    UpdatePaletteStates();
    RefreshAreaInfoPanel();
    changed |= 1;
    MarkEditorEdited();
    EndPlaceIfDone();
}

void CFloorMapView::EndPlaceIfDone()
{
    // Without a next part there is nothing left to place; with one, the palette's rule decides.
    const CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (pickedPart == nullptr || floor == nullptr
        || RoomPlacingEnds(pickedPart->mark, pickedPart->start != 0, pickedPart->goal != 0, *floor))
        SetFloorTool(0);
}

void CFloorMapView::AfterRoomsChanged()
{
    if (CDungeonFloor* floor = dungeon->Floor(floorIndex)) {
        floor->UpdateFreePortalSlots();
        floor->UpdateFreeObjectSlots();
    }
    RefreshImage();
    UpdatePaletteStates();
    RefreshAreaInfoPanel();
}

// The room goes back to the floor it records, which need not be the floor shown now.
void CFloorMapView::PutLiftedRoomBack()
{
    if (liftedRoom == nullptr)
        return;
    CDungeonFloor* home = liftedRoom->floor;
    // A floor that cannot take the room back leaves it lifted rather than losing it.
    if (home == nullptr || !home->AddRoom(liftedRoom, true))
        return;
    liftedRoom = nullptr;
    dragActive = 0;
}

void CFloorMapView::DropLiftedRoom()
{
    PutLiftedRoomBack();
    RefreshImage();
}

void CFloorMapView::RotateRoomToNextVariant(CDungeonRoom* room)
{
    const char* tableName = room->GetModelName();
    if (tableName == nullptr)
        return;
    const std::string name = tableName;
    // The lookup pattern is the four exit bits plus the start and goal bits; after NextVariant the
    // low four bits become the exits again, and the two flags are read back out.
    uint8_t pattern = static_cast<uint8_t>(room->exits | (room->start != 0 ? kPatternStart : 0)
                                           | (room->goal != 0 ? kPatternGoal : 0));
    const CRoomModelEntry* entry
        = g_pPlacementPalette != nullptr ? g_pPlacementPalette->FindCatalogueEntry(name.c_str(), pattern) : nullptr;
    float rotation = room->modelRotation;
    // Without a catalogue entry, or without a next variant, the room stays as it is.
    if (entry == nullptr || !entry->NextVariant(&pattern, &rotation))
        return;
    room->exits = pattern & 0x0F;
    room->CountExits();
    room->SetModelRotation(rotation, name.c_str());
    room->start = (pattern & kPatternStart) != 0 ? 1 : 0;
    room->goal = (pattern & kPatternGoal) != 0 ? 1 : 0;
}

// Builds a new room for the shown floor and the dungeon's grid, which the caller owns; an entry
// without variants gives pattern 0 and rotation 0.
CDungeonRoom* CFloorMapView::MakeRoomFromEntry(const CCatalogueEntry& entry) const
{
    CDungeonFloor* floor = dungeon != nullptr ? dungeon->Floor(floorIndex) : nullptr;
    auto* room = new CDungeonRoom(floor, dungeon != nullptr ? &dungeon->Grid() : nullptr);
    const uint8_t pattern = entry.variants.empty() ? 0 : entry.variants.front().pattern;
    const float rotation = entry.variants.empty() ? 0.0f : entry.variants.front().rotation;
    room->ConstructNamed(entry.name, entry.value, entry.sizeClass, pattern, rotation);
    room->mark = entry.mark;
    return room;
}

void CFloorMapView::OnRButtonDown(float x, float y)
{
    FollowSelectedWorld();
    int32_t mx = 0, my = 0;
    // A click with Shift held is ignored, and so is one off the map or without a world and
    // dungeon.
    if (g_pInput != nullptr && g_pInput->IsShiftDown())
        return;
    if (g_pAreaEditorWindow == nullptr || g_pAreaEditorWindow->worldSelected == 0 || dungeon == nullptr
        || !ScreenToMap(x, y, &mx, &my))
        return;
    const uint8_t tool = FloorTool();
    // In tool 1 a right click only returns to tool 0; the picked part is kept. In tool 0 it puts
    // the lifted room back.
    if (tool == 1) {
        SetFloorTool(0);
        return;
    }
    if (tool == 0 && liftedRoom != nullptr) {
        DropLiftedRoom();
        return;
    }
    // While a room is lifted, or while edits are locked, no menu opens.
    if (liftedRoom != nullptr || IsEditLocked())
        return;
    const CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (floor == nullptr)
        return;
    int32_t cx = 0, cy = 0;
    PixelToCell(mx, my, &cx, &cy);
    // The menu gets the room under the cell, or null on an empty cell.
    OpenContextMenu(x, y, floor->GetRoomAt(cx, cy));
}
