// The object tool's icons, counters and the context menu of a room object with its commands.
#include "editor/ObjectPlacementTool.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/ObjectTypeTable.h"
#include "area/RoomObject.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaInfoPanel.h"
#include "editor/FloorMapIcons.h"
#include "editor/ObjectDialogs.h"
#include "ui/controls/Button.h"
#include "ui/menus/ContextMenu.h"
#include "ui/window/WindowManager.h"

#include <cstdio>

namespace {

// These are bits of placementFlags. The 7 that CreatePendingObject gives types 0 and 1 includes
// kDeletable and kHasFacing, while the 3 it gives other types includes only kDeletable. It never
// sets kOptionalSpot.
constexpr uint8_t kDeletable = 0x02, kHasFacing = 0x04, kOptionalSpot = 0x08;

// Rooms with a mark from 1 to 6 accept no new portals or item objects, and their counters show
// fixed texts.
bool IsMarked(const CDungeonRoom& room)
{
    return room.mark >= 1 && room.mark <= 6;
}

// Statues are types 38 to 43. The command 2 dialog also accepts 44, but BuildObjectMenuItems gives
// 44 no items.
bool IsStatue(int32_t type)
{
    return type >= 38 && type <= 43;
}

} // namespace

// Gives the icon order for each dungeon kind, and the kinds come in pairs with the same set. Every
// set starts with 15, which FillIcons puts in icon 0, the icon UpdateIconStates treats as the
// portal icon. An unknown kind gives an empty set, so every icon stays hidden and pickedEntry
// becomes null.
std::vector<int32_t> ObjectIconSet(int32_t dungeonKind)
{
    switch (dungeonKind) {
    case 0:
    case 4:
        return { 15, 0, 1, 2, 4, 7, 8, 10, 12, 22, 34, 6, 17 };
    case 1:
    case 5:
        return { 15, 0, 1, 2, 4, 7, 8, 9, 12, 22, 35, 6, 17 };
    case 2:
    case 6:
        return { 15, 0, 1, 2, 4, 9, 10, 11, 12, 22, 36, 6, 17 };
    case 3:
    case 7:
        return { 15, 0, 1, 2, 4, 11, 12, 13, 14, 22, 37, 6, 17 };
    case 8:
    case 9:
        return { 15, 0, 1, 2, 4, 22, 33, 6, 17 };
    case 10:
    case 11:
        return { 15, 0, 1, 2, 4, 8, 10, 7, 12, 22, 34, 6, 17 };
    default:
        return {};
    }
}

// Each item pairs a command from RunObjectCommand's switch with a text id and an enabled flag: 0
// deletes, 1 picks a portal's enemies, 2 opens contents or statue dialogs, 3 turns the object, and
// 4 and 5 switch kStateActive on and off. An empty result means BuildObjectMenu opens no menu.
std::vector<ObjectMenuItem> BuildObjectMenuItems(const CRoomObject& object, const CDungeonRoom& room)
{
    std::vector<ObjectMenuItem> items;
    const bool deletable = (object.placementFlags & kDeletable) != 0;
    const bool facing = (object.placementFlags & kHasFacing) != 0;
    const int32_t type = object.type;
    if (type == 15) {
        items.push_back({ 1, 305, 1 });
        if (deletable)
            items.push_back({ 0, 306, 1 });
    } else if (type == 0 || type == 1) {
        const bool spot = (object.placementFlags & kOptionalSpot) != 0;
        const bool inUse = (object.stateFlags & kStateActive) != 0;
        // An active optional spot offers deactivation. An inactive one offers activation only
        // while the room holds fewer item objects than gimmickCount; for example, 3 of 3 offers
        // nothing.
        if (spot) {
            if (inUse)
                items.push_back({ 5, 313, 1 });
            else if (room.CountItemObjects() < room.gimmickCount)
                items.push_back({ 4, 314, 1 });
        }
        // The contents command is shown but disabled for an optional spot that is not active.
        items.push_back({ 2, 315, static_cast<uint8_t>(!spot || inUse ? 1 : 0) });
        if (facing)
            items.push_back({ 3, 312, 1 });
        if (deletable)
            items.push_back({ 0, 306, 1 });
    } else if (type == 2 || type == 4 || (type >= 7 && type <= 14)) {
        if (facing)
            items.push_back({ 3, 312, 1 });
        if (deletable)
            items.push_back({ 0, 306, 1 });
    } else if (IsStatue(type)) {
        items.push_back({ 2, 315, 1 });
    } else if (type == 44) {
        // The idol of time has no menu.
    } else if (type == 6) {
        // Type 6 can always be deleted, whatever its flags say.
        items.push_back({ 0, 306, 1 });
    } else if (deletable) {
        items.push_back({ 0, 306, 1 });
    }
    return items;
}

// Every slot is hidden and emptied first. A type with no table entry leaves its slot hidden and
// null, and later loops skip null slots. Afterwards the first slot becomes the picked entry and
// picking mode resets to 0.
void CObjectPlacementTool::FillIcons()
{
    for (int32_t i = 0; i < kIconCount; ++i) {
        icons[i]->hidden = 1;
        iconEntries[i] = nullptr;
    }
    const std::vector<int32_t> set = ObjectIconSet(dungeonKind);
    for (size_t i = 0; i < set.size() && i < static_cast<size_t>(kIconCount); ++i) {
        const ObjectTypeEntry* entry = FindObjectTypeEntry(set[i], 0);
        if (entry == nullptr)
            continue;
        const IconRect r = GetObjectIconRect(entry->typeId);
        icons[i]->SetImage(nullptr, r.left, r.top, r.right, r.bottom);
        icons[i]->tooltip = entry->displayName;
        icons[i]->hidden = 0;
        iconEntries[i] = entry;
    }
    pickedEntry = iconEntries[0];
    pickingMode = 0;
}

void CObjectPlacementTool::ReleaseIcons()
{
    if (iconGroup != nullptr)
        iconGroup->SetAll(0);
}

// Icon 0 is enabled only while the room is unmarked, has fewer portals than gimmickLimit and its
// floor has free portal slots. A pending portal is cancelled when that stops holding.
void CObjectPlacementTool::UpdateIconStates()
{
    if (room == nullptr)
        return;
    const bool marked = IsMarked(*room);
    const CDungeonFloor* floor = room->floor;
    const bool portalFree = floor != nullptr && floor->FreePortalSlots() != 0;
    const bool objectFree = floor != nullptr && floor->FreeObjectSlots() != 0;
    const bool portalOk = room->CountPortals() < room->gimmickLimit && portalFree && !marked;
    icons[0]->enabled = portalOk ? 1 : 0;
    if (!portalOk && pendingObject != nullptr && pendingObject->type == 15)
        CancelPicking();

    // Item icons follow the same rule with gimmickCount and the free object slots. The type 6 icon
    // is also disabled once the floor's layout already holds a type 6 object, and a pending type 6
    // is then cancelled.
    const bool objectOk = room->CountItemObjects() < room->gimmickCount && objectFree && !marked;
    if (objectOk) {
        const CDungeonLayout* layout = floor != nullptr ? floor->GetLayout() : nullptr;
        const bool coreTaken = layout != nullptr && layout->HasRoomObjectType6();
        for (int32_t i = 1; i < kIconCount; ++i) {
            if (iconEntries[i] == nullptr)
                continue;
            const bool core = iconEntries[i]->typeId == 6;
            icons[i]->enabled = core && coreTaken ? 0 : 1;
        }
        if (coreTaken && pendingObject != nullptr && pendingObject->type == 6)
            CancelPicking();
        return;
    }
    // When item objects are not allowed, any pending object except a portal is dropped, the item
    // icons are disabled and every icon is unpressed.
    if (pendingObject != nullptr && pendingObject->type != 15) {
        pickingMode = 0;
        delete pendingObject;
        pendingObject = nullptr;
    }
    for (int32_t i = 1; i < kIconCount; ++i)
        icons[i]->enabled = 0;
    ReleaseIcons();
}

// Texts 318 and 319 are format strings fed a count and a limit, so they must expect two ints.
// snprintf cuts the result to the buffer's size.
void CObjectPlacementTool::UpdateCounters()
{
    if (room == nullptr)
        return;
    if (IsMarked(*room)) {
        std::snprintf(counterText1, sizeof counterText1, "%s", GetText(316));
        std::snprintf(counterText2, sizeof counterText2, "%s", GetText(317));
        return;
    }
    std::snprintf(counterText1, sizeof counterText1, GetText(318), room->CountPortals(),
        static_cast<int32_t>(room->gimmickLimit));
    std::snprintf(counterText2, sizeof counterText2, GetText(319), room->CountItemObjects(),
        static_cast<int32_t>(room->gimmickCount));
}

// Pass true when the floor's slot counts have not yet been refreshed, as after a delete. The icon
// update may cancel picking, so it runs after the counters and before the info panel refresh.
void CObjectPlacementTool::AfterObjectsChanged(bool recountFloor)
{
    if (recountFloor && room != nullptr && room->floor != nullptr) {
        room->floor->UpdateFreePortalSlots();
        room->floor->UpdateFreeObjectSlots();
    }
    UpdateCounters();
    UpdateIconStates();
    RefreshAreaInfoPanel();
}

void CObjectPlacementTool::BuildObjectMenu(CRoomObject* object, float screenX, float screenY)
{
    if (object == nullptr || room == nullptr)
        return;
    const std::vector<ObjectMenuItem> items = BuildObjectMenuItems(*object, *room);
    if (items.empty())
        return;
    CObjectContextMenu* menu = CreateObjectContextMenu(this, this, screenX, screenY);
    if (menu == nullptr)
        return;
    // The items carry the object's place in the room's list; the command checks it is still there.
    int32_t index = -1;
    // The last match wins, and the index stays -1 if the object is no longer in the room.
    for (size_t i = 0; i < room->objects.size(); ++i)
        if (room->objects[i] == object)
            index = static_cast<int32_t>(i);
    // Only one object is remembered, so a newer menu replaces the target of an older one.
    menuObject = object;
    for (const ObjectMenuItem& item : items)
        menu->AddItem(item.command, GetText(item.text), index, item.enabled);
    if (g_pWindowManager != nullptr)
        g_pWindowManager->OpenWindow(menu, 1);
    else
        menu->Open();
}

// Returns the remembered object if it is still in the room, checking the item's index first and
// then searching the whole list. It returns null when the object was deleted or no menu is
// pending, so a stale command does nothing.
CRoomObject* CObjectPlacementTool::ObjectOfMenuValue(int32_t value) const
{
    if (room == nullptr || menuObject == nullptr)
        return nullptr;
    if (value >= 0 && static_cast<size_t>(value) < room->objects.size()
        && room->objects[static_cast<size_t>(value)] == menuObject)
        return menuObject;
    // The object may have moved in the list since (a drag puts it last); it must still be the room's.
    for (CRoomObject* object : room->objects)
        if (object == menuObject)
            return object;
    return nullptr;
}

void CObjectPlacementTool::OnContextMenuCommand(uint8_t item, int32_t value)
{
    if (!StillOnItsWorld())
        return;
    CRoomObject* object = ObjectOfMenuValue(value);
    // Clearing this before running makes each menu's target good for only one command.
    menuObject = nullptr;
    if (object != nullptr)
        RunObjectCommand(item, object);
}

// The dialog commands 1 and 2 return without marking the area edited. Commands 0, 3, 4 and 5
// refuse while the editor is locked and mark it edited when they run.
void CObjectPlacementTool::RunObjectCommand(uint8_t command, CRoomObject* object)
{
    if (object == nullptr || room == nullptr)
        return;
    CWorldData* world = SelectedWorld();
    // A room with no floor passes floor number 0 to the contents dialogs.
    const int32_t floorNumber = room->floor != nullptr ? room->floor->GetFloorNumber() : 0;
    switch (command) {
    case 0:
        if (IsLocked())
            return;
        // This keeps UpdateDrag from using an object the room is about to delete.
        if (selectedObject == object) {
            selectedObject = nullptr;
            draggingObject = 0;
        }
        room->DeleteObject(object);
        AfterObjectsChanged(true);
        break;
    case 1:
        if (object->type == 15)
            OpenEnemyPickDialogForPortal(this, object, world, FloorArgument());
        return;
    case 2:
        if (object->type == 0)
            OpenChestContentsDialog(this, object, world, floorNumber);
        else if (object->type == 1)
            OpenTrapChestContentsDialog(this, object, world, floorNumber);
        else if (object->type >= 38 && object->type <= 44)
            OpenStatueDialog(this, object);
        return;
    case 3:
        if (IsLocked())
            return;
        RotateObject(object);
        break;
    case 4:
    case 5:
        if (IsLocked())
            return;
        if (command == 4)
            object->stateFlags |= kStateActive;
        else
            object->stateFlags &= static_cast<uint8_t>(~kStateActive);
        AfterObjectsChanged(false);
        break;
    default:
        return;
    }
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
}
