// The floor-map view's floors and dungeon, the palette's pick, and its per-frame steps: the picked
// part following the mouse and the lifted room dragged cell by cell.
#include "editor/FloorMapView.h"

#include "area/AreaData.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FloorMapRedraw.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaInfoPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/MapToolPalette.h"
#include "editor/MiniMapViews.h"
#include "editor/PlacementPalette.h"
#include "ui/controls/TabControl.h"
#include "ui/window/UiFrame.h"

namespace {

// Each of these helpers does nothing while its panel or window is absent.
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

} // namespace

// Tabs and floors.

void CFloorMapView::OnControl(CControl* control)
{
    // A click on the tab at index i selects floor i.
    for (int32_t i = 0; i < kTabCount; ++i)
        if (control == tabs[i])
            SelectFloor(i);
}

void CFloorMapView::SelectFloor(int32_t index)
{
    // Following the world comes first, so the floor is looked up in the current dungeon, and the
    // lifted room is put back before the index changes.
    FollowSelectedWorld();
    PutLiftedRoomBack();
    floorIndex = static_cast<uint8_t>(index);
    MapViewOf(mapMode).floor = index;
    tabControl->SelectTab(index);
    if (CDungeonFloor* floor = dungeon != nullptr ? dungeon->Floor(floorIndex) : nullptr) {
        // The new floor's free portal and object slots and its grid are refreshed before its image
        // is drawn.
        floor->UpdateFreePortalSlots();
        floor->UpdateFreeObjectSlots();
        floor->RebuildGrid();
    }
    RefreshImage();
    // A new floor always starts with tool 0.
    SetFloorTool(0);
    UpdatePaletteStates();
    RefreshAreaInfoPanel();
}

void CFloorMapView::SetDungeon(CDungeonLayout* layout)
{
    if (dungeon != nullptr && liftedRoom != nullptr) {
        const CAreaData* area = g_pAreaEditorWindow != nullptr ? g_pAreaEditorWindow->area : nullptr;
        // The room goes back only while the old dungeon still belongs to a world of the area.
        // After a successful return liftedRoom is null, so the delete below does nothing.
        if (area != nullptr && area->FindWorldByDungeon(dungeon))
            PutLiftedRoomBack();
        // The floor it came from is gone (or full): the room goes with it.
        delete liftedRoom;
        liftedRoom = nullptr;
        dragActive = 0;
    }
    // The picked part points into the dungeon it was made for.
    delete pickedPart;
    pickedPart = nullptr;
    floorIndex = 0;
    MapViewOf(mapMode).floor = 0;
    dungeon = layout;
    // The seen dungeon is updated here, so FollowSelectedWorld does not call SetDungeon again for
    // the same layout.
    m_seenWorldDungeon = layout;
    if (layout != nullptr)
        UpdateFloorTabs();
}

void CFloorMapView::UpdateFloorTabs()
{
    const int32_t count = dungeon != nullptr ? dungeon->FloorCount() : 0;
    for (int32_t i = 0; i < kTabCount; ++i)
        tabs[i]->hidden = i < count ? 0 : 1;
    tabControl->LayoutTabs();
    tabControl->SelectTab(floorIndex);
}

void CFloorMapView::SetPickedEntry(const CCatalogueEntry* entry)
{
    FollowSelectedWorld();
    // While edits are locked the current pick stays as it is.
    if (IsEditLocked())
        return;
    if (liftedRoom != nullptr) {
        PutLiftedRoomBack();
        RefreshImage();
    }
    delete pickedPart;
    // A null entry, or a view without a dungeon, leaves no picked part.
    pickedPart = entry != nullptr && dungeon != nullptr ? MakeRoomFromEntry(*entry) : nullptr;
}

// Frames.

uint8_t CFloorMapView::OnActivate(uint8_t active)
{
    const uint8_t result = CWindowBase::OnActivate(active);
    if (active == 0) {
        // Losing activation clears both activeFlags.
        activeFlags[0] = 0;
        activeFlags[1] = 0;
    }
    return result;
}

void CFloorMapView::RunPhase(CWindowBase* window)
{
    auto* self = static_cast<CFloorMapView*>(window);
    // World, relink state and image are settled before the frame's steps run; the steps need a
    // selected world, and the keys are polled only while the view is focused.
    self->FollowSelectedWorld();
    self->TakeRelinkState();
    self->ShowOwnImage();
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->worldSelected != 0) {
        if (self->focused != 0 && g_pMapToolPalette != nullptr)
            g_pMapToolPalette->PollKeys();
        self->UpdateScrollFlags();
        self->StepPickedPart();
        self->StepDrag();
    }
    PanelRunningPhase(window);
}

void CFloorMapView::TakeRelinkState()
{
    // Both views share the cache texture, so a hidden view leaves its bit for when it shows.
    if (state != WINDOW_SHOWN || (TakeFloorMapViewState(mapMode - 1) & kFloorMapRedrawBit) == 0)
        return;
    // The changed bit is set even without a dungeon, but the image is redrawn only with one.
    changed |= 1;
    if (dungeon != nullptr)
        RefreshImage();
}

void CFloorMapView::ShowOwnImage()
{
    // Another view drew the shared image last, so this one draws its own floor again.
    if (dungeon != nullptr && MapImageOwner() != this)
        RefreshImage();
}

void CFloorMapView::StepPickedPart()
{
    int32_t mx = 0, my = 0, cx = 0, cy = 0;
    if (pickedPart == nullptr || !ScreenToMap(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my))
        return;
    PixelToCell(mx, my, &cx, &cy);
    // The part is centred on the mouse cell: span 3 at cell (10, 10) gives cell (9, 9).
    const int32_t half = pickedPart->GetSpan() / 2;
    pickedPart->SetCell(cx - half, cy - half);
}

void CFloorMapView::StepDrag()
{
    if (liftedRoom == nullptr || dungeon == nullptr)
        return;
    // The flag is set again every frame, so only a move refused in this frame clears it, and
    // DrawPreview reads it.
    dragStepAccepted = 1;
    // Letting go of the button ends the drag, but the room stays lifted.
    if (!ui::LeftHeld())
        dragActive = 0;
    int32_t mx = 0, my = 0, cx = 0, cy = 0;
    if (dragActive == 0 || !ScreenToMap(static_cast<float>(ui::MouseX()), static_cast<float>(ui::MouseY()), &mx, &my))
        return;
    const CDungeonFloor* floor = dungeon->Floor(floorIndex);
    if (floor == nullptr)
        return;
    PixelToCell(mx, my, &cx, &cy);
    const int32_t oldX = liftedRoom->x, oldY = liftedRoom->y;
    // The grab offset is kept: grabbed at offset (1, 0) with the mouse on (5, 7), the room goes to
    // (4, 7).
    const int32_t tx = cx - grabX, ty = cy - grabY;
    if (tx == oldX && ty == oldY)
        return;
    // The room is moved first, so IsRoomSpaceFree tests the new cell; a negative cell or a taken
    // space puts it back where it was.
    liftedRoom->SetCell(tx, ty);
    if (tx < 0 || ty < 0 || !floor->IsRoomSpaceFree(*liftedRoom)) {
        liftedRoom->SetCell(oldX, oldY);
        dragStepAccepted = 0;
        return;
    }
    changed |= 1;
    MarkEditorEdited();
}
