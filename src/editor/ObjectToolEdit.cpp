// The object tool's edits by the mouse: picking, placing, dragging and turning room objects, and
// the pending object that follows the pointer until it is placed.
#include "editor/ObjectPlacementTool.h"

#include "app/Input.h"
#include "area/DungeonFloor.h"
#include "area/DungeonRoom.h"
#include "area/ObjectTypeTable.h"
#include "area/RoomObject.h"
#include "area/WorldData.h"
#include "editor/AreaEditorWindow.h"
#include "platform/CRand.h"
#include "ui/controls/Button.h"
#include "ui/window/UiFrame.h"

#include <cmath>
#include <numbers>

namespace {

// Every edit path in this file reports its change through here, and it does nothing when no area
// editor window exists.
void MarkEditorEdited()
{
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
}

// Tests a point in client coordinates against the room view's square: 352 pixels wide from (10,
// 10), where the left and top edges are inside and the right and bottom edges are not, so cx = 362
// misses.
bool InRoomView(float cx, float cy)
{
    return cx >= 10.0f && cx < 362.0f && cy >= 10.0f && cy < 362.0f;
}

} // namespace

// The base handler always runs first. The rest happens only while the tool still belongs to its
// world, and the click point goes from screen to client coordinates and then to view-relative
// ones.
void CObjectPlacementTool::OnLButtonDown(float x, float y)
{
    CWindowBase::OnLButtonDown(x, y);
    if (!StillOnItsWorld())
        return;
    float cx = x, cy = y;
    ScreenToClient(&cx, &cy);
    if (InRoomView(cx, cy))
        PickOrPlaceAt(cx - kViewLeft, cy - kViewTop);
    // This runs after any click that passes the world check, inside the room view or not.
    DropDisabledFocus();
}

// In picking mode 1 a right click only ends picking and opens no menu. Otherwise the menu opens at
// the original screen coordinates, not the client ones.
void CObjectPlacementTool::OnRButtonDown(float x, float y)
{
    if (!StillOnItsWorld())
        return;
    if (pickingMode == 1) {
        CancelPicking();
        return;
    }
    float cx = x, cy = y;
    ScreenToClient(&cx, &cy);
    if (!InRoomView(cx, cy) || room == nullptr)
        return;
    float rx = 0.0f, rz = 0.0f;
    ViewToRoom(cx - kViewLeft, cy - kViewTop, &rx, &rz);
    if (CRoomObject* object = room->FindObjectAt(rx, rz))
        BuildObjectMenu(object, x, y);
}

// px and py are relative to the view's top-left corner. Mode 0 selects whatever lies under the
// point, clearing the selection on a miss, and starts a drag. Any other mode tries to place the
// pending object there.
void CObjectPlacementTool::PickOrPlaceAt(float px, float py)
{
    if (room == nullptr)
        return;
    float rx = 0.0f, rz = 0.0f;
    ViewToRoom(px, py, &rx, &rz);
    if (pickingMode == 0) {
        CRoomObject* hit = room->FindObjectAt(rx, rz);
        selectedObject = hit;
        if (hit == nullptr)
            return;
        // A double click on an object with placement bit 0x04 turns it a quarter, unless the
        // editor is locked. The drag below starts either way.
        if (g_pInput != nullptr && g_pInput->doubleClick != 0 && (hit->placementFlags & 0x04) != 0
            && !IsLocked()) {
            RotateObject(hit);
            MarkEditorEdited();
        }
        float wx = 0.0f, wz = 0.0f, ox = 0.0f, oz = 0.0f;
        ViewToWorld(px, py, &wx, &wz);
        RoomToWorld(hit->x, hit->z, &ox, &oz);
        // The grab offset is the world-space gap from the pointer to the object, so the drag keeps
        // that gap instead of snapping the object to the pointer. For example, an object at (500,
        // 300) clicked at (480, 310) gives an offset of (20, -10).
        grabOffsetX = ox - wx;
        grabOffsetZ = oz - wz;
        draggingObject = 1;
        return;
    }
    if (pendingObject == nullptr)
        return;
    // The pending object stands where the click is, as the frame's update would have put it.
    pendingObject->SetPosition(rx, rz);
    // A click where the object does not fit leaves placeValid at 0 and places nothing.
    placeValid = FootprintFits(rx, rz, pendingObject->size) ? 1 : 0;
    if (placeValid != 0)
        PlacePending();
}

// The room takes the pointer and pendingObject is cleared, so the tool no longer deletes it. The
// floor's slot counts are refreshed before a new pending object of the same picked entry is made,
// so repeated clicks keep placing. That is also why AfterObjectsChanged gets false here.
void CObjectPlacementTool::PlacePending()
{
    if (pendingObject == nullptr || room == nullptr || IsLocked())
        return;
    room->AddObject(pendingObject);
    pendingObject = nullptr;
    if (room->floor != nullptr) {
        room->floor->UpdateFreePortalSlots();
        room->floor->UpdateFreeObjectSlots();
    }
    CreatePendingObject();
    AfterObjectsChanged(false);
    MarkEditorEdited();
}

// Runs once per frame. dragValid starts each call at 1 and drops to 0 when the target spot fails
// the cell test or overlaps another object. Letting go of the left button ends the drag and clears
// the selection.
void CObjectPlacementTool::UpdateDrag()
{
    dragValid = 1;
    if (!ui::LeftHeld()) {
        draggingObject = 0;
        selectedObject = nullptr;
        return;
    }
    if (draggingObject == 0 || selectedObject == nullptr || room == nullptr)
        return;
    float wx = 0.0f, wz = 0.0f;
    ViewToWorld(static_cast<float>(ui::MouseX() - ui::Trunc(clientX)) - kViewLeft,
        static_cast<float>(ui::MouseY() - ui::Trunc(clientY)) - kViewTop, &wx, &wz);
    float rx = 0.0f, rz = 0.0f;
    // lastTriedX and lastTriedZ record the spot the pointer asks for, even when that spot is then
    // rejected.
    WorldToRoom(wx + grabOffsetX, wz + grabOffsetZ, &rx, &rz);
    lastTriedX = rx;
    lastTriedZ = rz;
    if (!CellsAllowSquare(rx, rz, selectedObject->size)) {
        dragValid = 0;
        return;
    }
    // While the editor is locked the room keeps its order and its places.
    if (IsLocked())
        return;
    CRoomObject* object = selectedObject;
    // The object is taken out so that CanPlaceObject does not find it colliding with itself.
    // Putting it back moves it to the end of the list, which counts as an edit unless it was
    // already last.
    const bool wasLast = !room->objects.empty() && room->objects.back() == object;
    room->RemoveObject(object);
    CRoomObject probe;
    probe.SetPosition(rx, rz);
    probe.SetSize(object->size);
    const bool free = room->CanPlaceObject(probe) != 0;
    room->AddObject(object);
    bool changed = !wasLast;
    if (!free) {
        dragValid = 0;
    } else if ((object->placementFlags & 0x01) != 0 && (object->x != rx || object->z != rz)) {
        object->SetPosition(rx, rz);
        changed = true;
    }
    if (changed)
        MarkEditorEdited();
}

// Does the same fit check as a click, but at the current pointer position. The pointer is made
// relative to the view by subtracting the truncated client origin and the view offset.
void CObjectPlacementTool::UpdatePendingValidity()
{
    if (pendingObject == nullptr)
        return;
    float rx = 0.0f, rz = 0.0f;
    ViewToRoom(static_cast<float>(ui::MouseX() - ui::Trunc(clientX)) - kViewLeft,
        static_cast<float>(ui::MouseY() - ui::Trunc(clientY)) - kViewTop, &rx, &rz);
    pendingObject->SetPosition(rx, rz);
    placeValid = FootprintFits(rx, rz, pendingObject->size) ? 1 : 0;
}

// The tool owns the pending object until PlacePending hands it to the room, so the old one is
// deleted here. With no picked entry there is no pending object.
void CObjectPlacementTool::CreatePendingObject()
{
    delete pendingObject;
    pendingObject = nullptr;
    if (pickedEntry == nullptr)
        return;
    auto* object = new CRoomObject;
    object->type = static_cast<uint8_t>(pickedEntry->typeId);
    object->stateFlags = 0;
    // Type 6 gets a random parameter from 0 to 25; every other type takes the entry's subId.
    object->parameter = pickedEntry->typeId == 6 ? plat::rand() % 26 : pickedEntry->subId;
    object->SetSize(pickedEntry->size);
    // Types 0 and 1 get bits 0x01, 0x02 and 0x04; every other type gets only 0x01 and 0x02.
    object->placementFlags = pickedEntry->typeId == 0 || pickedEntry->typeId == 1 ? 7 : 3;
    float fx = 0.0f, fz = 0.0f;
    // The initial facing is the room-space equivalent of world (0, 1).
    WorldToRoom(0.0f, 1.0f, &fx, &fz);
    object->SetFacing(fx, 0.0f, fz);
    CWorldData* world = SelectedWorld();
    object->RollVariant(world, FloorArgument());
    if (object->type == 15) {
        // If there is no world, the enemy group is rolled from three zero ids.
        int32_t ids[3] = { 0, 0, 0 };
        if (world != nullptr)
            world->GetEnemyIds(ids, FloorArgument(), 0);
        object->RollEnemyGroup(ids);
    }
    pendingObject = object;
}

// Leaves picking, drops the pending object and unpresses every icon in the group.
void CObjectPlacementTool::CancelPicking()
{
    pickingMode = 0;
    delete pendingObject;
    pendingObject = nullptr;
    if (iconGroup != nullptr)
        iconGroup->SetAll(0);
}

// The facing is stored in room space. It is taken into world space with roomRotation and snapped
// to an axis when the x or z component exceeds 0.5 in magnitude; for example (0.9, 0, 0.1) becomes
// (1, 0, 0). It is then turned a quarter about Y and brought back to room space with
// inverseRotation.
void CObjectPlacementTool::RotateObject(CRoomObject* object)
{
    if (object == nullptr)
        return;
    const plat::Vec3 local { object->facing[0], object->facing[1], object->facing[2] };
    plat::Vec3 f;
    plat::Vec3TransformNormal(&f, &local, &roomRotation);
    if (std::fabs(f.x) > 0.5f)
        f = { f.x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f };
    else if (std::fabs(f.z) > 0.5f)
        f = { 0.0f, 0.0f, f.z > 0.0f ? 1.0f : -1.0f };
    plat::Mat4 quarter;
    plat::MatrixRotationY(&quarter, std::numbers::pi_v<float> / 2.0f);
    plat::Vec3 turned;
    plat::Vec3TransformNormal(&turned, &f, &quarter);
    plat::Vec3 back;
    plat::Vec3TransformNormal(&back, &turned, &inverseRotation);
    object->SetFacing(back.x, back.y, back.z);
}
