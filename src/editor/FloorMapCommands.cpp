// The floor-map view's context menus and their commands, the send-the-viewer command among them.
#include "editor/FloorMapView.h"

#include "app/GameCalls.h"
#include "area/CheckedBlock.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/RoomModelEntry.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaInfoPanel.h"
#include "editor/EditorLinks.h"
#include "editor/AreaNameDialogs.h"
#include "editor/ObjectDialogs.h"
#include "editor/ViewerSend.h"
#include "editor/ObjectPlacementTool.h"
#include "editor/PlacementPalette.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/menus/ContextMenu.h"
#include "ui/window/WindowManager.h"

#include <cstring>

namespace {

enum MenuItem : uint8_t {
    ITEM_TURN = 0,
    ITEM_OBJECTS = 1,
    ITEM_DELETE = 2,
    ITEM_SEND_VIEWER = 3,
    ITEM_MAP_TEXT = 5,
    ITEM_CLEAR_FLOOR = 6,
    ITEM_CLEAR_ALL = 7,
};

// Room items carry the room's place in its floor's list; the command finds it there again, so a
// room that went in between is never touched.
CDungeonRoom* RoomByValue(const CDungeonFloor* floor, int32_t value)
{
    if (floor == nullptr || value < 0 || static_cast<size_t>(value) >= floor->Rooms().size())
        return nullptr;
    return floor->Rooms()[static_cast<size_t>(value)];
}

int32_t IndexOf(const CDungeonFloor& floor, const CDungeonRoom* room)
{
    const auto& rooms = floor.Rooms();
    for (size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i] == room)
            return static_cast<int32_t>(i);
    return -1;
}

bool AnyFloorHasPlainRooms(const CDungeonLayout& dungeon)
{
    for (int32_t f = 0; f < kDungeonFloorSlots; ++f)
        if (const CDungeonFloor* floor = dungeon.Floor(f); floor != nullptr && floor->CountPlainRooms() > 0)
            return true;
    return false;
}

size_t VariantCount(const CDungeonRoom& room)
{
    const char* tableName = room.GetModelName();
    const uint8_t pattern = static_cast<uint8_t>(room.exits | (room.start != 0 ? 0x10 : 0) | (room.goal != 0 ? 0x20 : 0));
    const CRoomModelEntry* entry = g_pPlacementPalette != nullptr && tableName != nullptr
        ? g_pPlacementPalette->FindCatalogueEntry(tableName, pattern)
        : nullptr;
    return entry != nullptr ? entry->variants.size() : 0;
}

void Ask(int32_t title, int32_t text, int32_t value)
{
    if (g_pAreaEditorWindow == nullptr)
        return;
    CMessageBox* box = ShowMessageBox(g_pAreaEditorWindow, GetText(title), GetText(text), value, MESSAGE_BOX_YES_NO);
    if (box != nullptr)
        box->FocusButton(3);
}

} // namespace

void CFloorMapView::OpenContextMenu(float sx, float sy, CDungeonRoom* room)
{
    const CDungeonFloor* floor = dungeon->Floor(floorIndex);
    CFloorMapContextMenu* menu = CreateFloorMapContextMenu(this, this, sx, sy);
    if (menu == nullptr || floor == nullptr)
        return;
    if (room == nullptr) {
        if (dungeon->Kind() != 8)
            menu->AddItem(ITEM_CLEAR_FLOOR, GetText(286), 0, floor->CountPlainRooms() > 0 ? 1 : 0);
        menu->AddItem(ITEM_CLEAR_ALL, GetText(dungeon->Kind() == 8 ? 288 : 287), 0,
                      AnyFloorHasPlainRooms(*dungeon) ? 1 : 0);
    } else {
        const int32_t value = IndexOf(*floor, room);
        if (VariantCount(*room) != 1)
            menu->AddItem(ITEM_TURN, GetText(289), value, 1);
        menu->AddItem(ITEM_OBJECTS, GetText(290), value, 1);
        if (room->mark == 0)
            menu->AddItem(ITEM_DELETE, GetText(291), value, 1);
        menu->AddItem(ITEM_MAP_TEXT, GetText(292), value, 1);
        const bool viewerReady = g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->viewerReady == 1;
        if (dungeon->IsPlayable() && viewerReady && g_pAreaSlotListWindow == nullptr && !IsViewerInGame())
            menu->AddItem(ITEM_SEND_VIEWER, GetText(293), value, 1);
    }
    if (g_pWindowManager != nullptr)
        g_pWindowManager->OpenWindow(menu, 1);
    else
        menu->Open();
}

void CFloorMapView::OnContextMenuCommand(uint8_t item, int32_t value)
{
    // The lock is read again: a command chosen before the viewer entered the game arrives after.
    FollowSelectedWorld();
    if (dungeon == nullptr || IsEditLocked())
        return;
    CDungeonFloor* floor = dungeon->Floor(floorIndex);
    CDungeonRoom* room = RoomByValue(floor, value);
    switch (item) {
    case ITEM_TURN:
        if (room == nullptr)
            return;
        RotateRoomToNextVariant(room);
        floor->RemoveRoom(room);
        floor->AddRoom(room, true);
        RefreshImage();
        break;
    case ITEM_DELETE:
        if (room == nullptr || room->mark != 0)
            return;
        floor->DeleteRoom(room);
        AfterRoomsChanged();
        break;
    case ITEM_OBJECTS:
        // The tool applies (and marks) every change itself. Its owner is the editor window, as the
        // view's is: the dialog centres on it and its tooltips need the mouse inside it.
        if (room != nullptr && g_pAreaEditorWindow != nullptr)
            OpenEditorDialog(OpenObjectPlacementTool(g_pAreaEditorWindow, room, dungeon->Kind()));
        return;
    case ITEM_MAP_TEXT:
        // The dialog stores the text (and sets the edit mark) only on its OK.
        if (room != nullptr && g_pAreaEditorWindow != nullptr)
            OpenMapTextDialogForRoom(g_pAreaEditorWindow, room);
        return;
    case ITEM_SEND_VIEWER:
        if (room != nullptr)
            SendViewer(room);
        return;
    case ITEM_CLEAR_FLOOR:
        Ask(297, 298, CAreaEditorWindow::KIND_CLEAR_FLOOR);
        return;
    case ITEM_CLEAR_ALL:
        if (dungeon->Kind() == 8)
            Ask(301, 302, CAreaEditorWindow::KIND_CLEAR_FLOORS_KIND8);
        else
            Ask(299, 300, mapMode == 2 ? CAreaEditorWindow::KIND_CLEAR_FLOORS_SECOND
                                       : CAreaEditorWindow::KIND_CLEAR_FLOORS_FIRST);
        return;
    default:
        return;
    }
    changed |= 1;
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->MarkEdited();
}

void CFloorMapView::SendViewer(CDungeonRoom* room)
{
    CAreaEditorWindow* editor = BeginViewerSend();
    if (editor == nullptr)
        return;
    CMd5 digest;
    digest.Init();
    Md5Sink sink(digest);
    dungeon->FeedFullDigest(sink);
    digest.Final();
    if (std::memcmp(digest.GetDigest(), viewerDigest.GetDigest(), 16) != 0) {
        viewerDigest = digest;
        changed |= 1;
    }
    const ViewerTarget target { { 2, -1, -1, mapMode == 2 ? 1 : 0, floorIndex, room->number } };
    // A jump only moves a viewer that walks the edited area; once its walk ended (the sent mark
    // cleared) it would do nothing and leave the wait box up, so the viewer is entered again.
    const bool walking = (editor->viewerSentFlags & 1) != 0;
    if ((changed & 1) == 0 && walking) {
        PostViewerJump(target);
        return;
    }
    changed &= static_cast<uint8_t>(~1u);
    if (walking) {
        PostViewerMove(target);
    } else {
        PostViewerEnter(target);
        editor->viewerSentFlags |= 1;
    }
}
