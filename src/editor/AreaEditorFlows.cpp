// The editor's flows over the whole area: the menu commands, the confirmations and their answers,
// closing, saving to the slot, deleting a world and the suspend answer.
#include "editor/AreaEditorWindow.h"

#include "app/GameCalls.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "area/WorldEvents.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "editor/AreaInfoPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/FieldMapView.h"
#include "editor/FloorMapView.h"
#include "editor/PendingEdits.h"
#include "editor/PlacementPalette.h"
#include "platform/Thread.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/controls/MenuBar.h"
#include "ui/window/BoundedFormat.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Title text indices for the boxes that SaveToSlot raises: the first heads every refusal and the
// write failure, the second heads the success report.
constexpr int32_t kTitleRefusal = 113;
constexpr int32_t kTitleSaved = 235;

// A hook may be unset. A null hook makes the command do nothing, so every command can pass its
// hook here without checking it first.
void OpenDialog(void (*open)(CWindowBase*), CWindowBase* owner)
{
    if (open != nullptr)
        open(owner);
}

// The ranking boards a save removes, kept until the write is known to have succeeded.
struct RemovedBoards {
    std::vector<std::unique_ptr<CRankingBoard>> boards;

    // The board is copied before Remove, so the copy survives the removal. A pair with no board is
    // skipped. When two changed worlds share the same key pair, the second Find returns null and
    // no second copy is taken.
    void Take(CRankingList& list, int32_t key1, int32_t key2)
    {
        CRankingBoard* board = list.Find(key1, key2);
        if (board == nullptr)
            return;
        boards.push_back(std::make_unique<CRankingBoard>(*board));
        list.Remove(key1, key2);
    }
    // Ownership of each copy passes to the list through release(). If PutBack is never called, as
    // after a good write, the copies die with this struct.
    void PutBack(CRankingList& list)
    {
        for (auto& board : boards)
            list.Add(board.release());
        boards.clear();
    }
};

// The map views follow the selection first, so nothing of a world that went is touched.
CFieldMapView* FollowingFieldView()
{
    if (g_pFieldMapView != nullptr)
        g_pFieldMapView->FollowSelection();
    return g_pFieldMapView;
}

// Called for modes 1 and 2, one for each floor view. A mode with no view gives null, and that is
// passed on unchanged.
CFloorMapView* FollowingFloorView(int32_t mode)
{
    CFloorMapView* view = FloorMapViewOf(mode);
    if (view != nullptr)
        view->FollowSelectedWorld();
    return view;
}

// A null view or no lifted room gives null. PendingEditsEntered then passes null both as the floor
// and as the room.
CDungeonRoom* LiftedRoomOf(const CFloorMapView* view)
{
    return view != nullptr ? view->liftedRoom : nullptr;
}

// Every pending edit of the map views stands in the area while this lives: the field view's held
// object, and each floor view's lifted room on the floor it came from.
class PendingEditsEntered {
public:
    // The three views are fetched and made to follow the selection before any member is built. The
    // members are then built in declaration order, held object first, and destroyed in reverse.
    PendingEditsEntered() : PendingEditsEntered(FollowingFieldView(), FollowingFloorView(1), FollowingFloorView(2)) { }
    PendingEditsEntered(const PendingEditsEntered&) = delete;
    PendingEditsEntered& operator=(const PendingEditsEntered&) = delete;

    // Only the two lifted rooms report whether they went in. The held object is never asked.
    bool AllEntered() const { return m_room1.Entered() && m_room2.Entered(); }

private:
    // For a missing view, or one holding nothing, each member gets null for both its container and
    // its item.
    PendingEditsEntered(CFieldMapView* field, CFloorMapView* view1, CFloorMapView* view2)
        : m_held(field != nullptr ? field->fieldLayout : nullptr, field != nullptr ? field->HeldObjectInField() : nullptr)
        , m_room1(LiftedRoomOf(view1) != nullptr ? LiftedRoomOf(view1)->floor : nullptr, LiftedRoomOf(view1))
        , m_room2(LiftedRoomOf(view2) != nullptr ? LiftedRoomOf(view2)->floor : nullptr, LiftedRoomOf(view2))
    {
    }
    const CHeldObjectEntered m_held;
    const CLiftedRoomEntered m_room1;
    const CLiftedRoomEntered m_room2;
};

} // namespace

// The mode bits are read rather than asked of access(), which grants everything to the superuser.
bool IsWriteProtected(int32_t slot)
{
    struct stat st;
    // If stat fails, for example because the slot has no file yet, the slot counts as writable, so
    // a first save to an empty slot goes ahead. Only the owner's write bit is checked.
    return ::stat(GetAreaDataPath(slot).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// The box's answer comes back through OnMessageBoxResult with the same kind. A defaultButton of -1
// leaves the focus where the box puts it, and a box that could not be shown is ignored.
void CAreaEditorWindow::Ask(int32_t title, int32_t text, int32_t kind, uint32_t layout, int32_t defaultButton)
{
    CMessageBox* box = ShowMessageBox(this, GetText(title), GetText(text), kind, layout);
    if (box != nullptr && defaultButton >= 0)
        box->FocusButton(defaultButton);
}

// The commands.

// Unsaved work takes the close box's save question; otherwise the command only asks whether the
// area may go.
void CAreaEditorWindow::CommandNewArea()
{
    // Focus goes to button 1 of the three-button box and to button 3 of the yes/no box. Answer
    // acts only on button 2, so a stray confirm leaves the area alone.
    if (area == nullptr)
        OpenDialog(GetEditorDialogHooks().openNewArea, this);
    else if (const int32_t unsaved = UnsavedWorkText(); unsaved != 0)
        Ask(244, unsaved, KIND_NEW_UNSAVED, MESSAGE_BOX_YES_NO_CANCEL, 1);
    else
        Ask(244, 245, KIND_NEW_AREA, MESSAGE_BOX_YES_NO, 3);
}

// The caller supplies the title and text of the plain question; OnControl passes 250 and 251. The
// answer goes to ContinueRoad(KIND_SAVED_ON_OPEN), which closes the area and opens the load
// dialog.
void CAreaEditorWindow::CommandOpen(int32_t title, int32_t text)
{
    if (area == nullptr)
        OpenDialog(GetEditorDialogHooks().openLoad, this);
    else if (const int32_t unsaved = UnsavedWorkText(); unsaved != 0)
        Ask(title, unsaved, KIND_OPEN_UNSAVED, MESSAGE_BOX_YES_NO_CANCEL, 1);
    else
        Ask(title, text, KIND_OPEN, MESSAGE_BOX_YES_NO, 3);
}

void CAreaEditorWindow::CommandSave()
{
    if (area == nullptr)
        return;
    // An area with no slot goes through the save dialog. An area with a slot asks before it
    // overwrites that slot, and a yes leads to SaveToSlot(KIND_SAVED_ON_SAVE).
    if (saveSlot < 0)
        OpenDialog(GetEditorDialogHooks().openSave, this);
    else
        Ask(247, 248, KIND_SAVE, MESSAGE_BOX_YES_NO, 3);
}

void CAreaEditorWindow::CommandNewWorld()
{
    if (area != nullptr)
        OpenDialog(GetEditorDialogHooks().openNewWorld, this);
}

// The world that gets deleted is whatever the panel has selected when the answer arrives, not when
// the question was asked.
void CAreaEditorWindow::AskDeleteWorld()
{
    if (area != nullptr)
        Ask(252, 253, KIND_DELETE_WORLD, MESSAGE_BOX_YES_NO, 3);
}

void CAreaEditorWindow::CommandAreaWords()
{
    if (area != nullptr)
        OpenDialog(GetEditorDialogHooks().openAreaWords, this);
}

void CAreaEditorWindow::OnControl(CControl* control)
{
    // The close item takes the same path as the close box, so it asks the same save question.
    // Settings and free text check for an area here; the other commands check inside their own
    // functions.
    if (control == newAreaItem)
        CommandNewArea();
    else if (control == saveItem)
        CommandSave();
    else if (control == openItem)
        CommandOpen(250, 251);
    else if (control == closeItem)
        OnCloseBox();
    else if (control == wordsTitle)
        CommandAreaWords();
    else if (control == newWorldItem)
        CommandNewWorld();
    else if (control == deleteWorldItem)
        AskDeleteWorld();
    else if (control == settingsItem && area != nullptr)
        OpenDialog(GetEditorDialogHooks().openSettings, this);
    else if (control == freeTextItem && area != nullptr)
        OpenDialog(GetEditorDialogHooks().openFreeText, this);
}

// Closing.

bool CAreaEditorWindow::IsAreaChanged()
{
    if (area == nullptr)
        return false;
    // A nonzero editMark settles the answer without entering the pending edits.
    if (editMark != 0)
        return true;
    // The pending edits stand in the area only while this lives, so the content comparison sees a
    // held object or a lifted room as part of the area. A room that could not go in counts as a
    // change.
    const PendingEditsEntered pending;
    return !pending.AllEntered() || area->IsContentChanged();
}

// The answers.

void CAreaEditorWindow::OnMessageBoxResult(uint8_t button, int32_t kind)
{
    // With the viewer in game every yes is refused with an OK box. The OK answer of that box
    // carries KIND_VIEWER_IN_GAME, so it raises no second box. Other buttons go on to Answer.
    if (button == 2 && IsViewerInGame()) {
        if (kind != KIND_VIEWER_IN_GAME)
            Ask(60, 537, KIND_VIEWER_IN_GAME, MESSAGE_BOX_OK, -1);
        return;
    }
    if (kind < 0 || kind >= KIND_COUNT)
        return;
    Answer(button, kind);
}

void CAreaEditorWindow::Answer(uint8_t button, int32_t kind)
{
    // Every kind on the save roads, both the questions and their saved reports, is settled there
    // before the plain kinds below.
    if (AnswerSaveRoad(button, kind))
        return;
    if (button != 2) {
        if (kind == KIND_DELETE_WORLD && g_pAreaSelectPanel != nullptr)
            g_pAreaSelectPanel->DropDisabledFocus();
        return;
    }
    switch (kind) {
    case KIND_DELETE_WORLD:
        DeleteSelectedWorld();
        if (g_pAreaSelectPanel != nullptr)
            g_pAreaSelectPanel->DropDisabledFocus();
        break;
    case KIND_NEW_AREA:
        ContinueRoad(KIND_SAVED_ON_NEW);
        break;
    case KIND_OPEN:
        ContinueRoad(KIND_SAVED_ON_OPEN);
        break;
    case KIND_CLOSE:
        CloseEditor();
        break;
    case KIND_SAVE:
        SaveToSlot(KIND_SAVED_ON_SAVE);
        break;
    case KIND_CLEAR_FIELD:
        // The clear runs only if the panel is still in field mode, because the mode may have
        // changed while the box was open.
        if (g_pAreaSelectPanel != nullptr && g_pAreaSelectPanel->mapMode == 0)
            ClearFieldObjects();
        break;
    case KIND_CLEAR_FLOOR:
        ClearCurrentFloor();
        break;
    case KIND_CLEAR_FLOORS_KIND8:
    case KIND_CLEAR_FLOORS_FIRST:
    case KIND_CLEAR_FLOORS_SECOND:
        // KIND_CLEAR_FLOORS_KIND8 and KIND_CLEAR_FLOORS_FIRST need map mode 1, and
        // KIND_CLEAR_FLOORS_SECOND needs mode 2. For example, a second-dungeon clear answered
        // after a switch to mode 1 does nothing.
        if (g_pAreaSelectPanel != nullptr && g_pAreaSelectPanel->mapMode == (kind == KIND_CLEAR_FLOORS_SECOND ? 2 : 1))
            ClearAllFloors();
        break;
    default:
        break;
    }
}

// Saving.

int32_t CAreaEditorWindow::SaveToSlot(int32_t userValue)
{
    // Returns 1 once the area is written, otherwise 0. userValue becomes the kind of the success
    // box, so answering that box lets AnswerSaveRoad continue the road. Refusals use kind 0 and
    // continue nothing.
    if (area == nullptr || saveSlot < 0)
        return 0;
    auto refuse = [this](int32_t text) {
        Ask(kTitleRefusal, text, 0, MESSAGE_BOX_OK, -1);
        return 0;
    };
    CServerControlWindow* control = g_pServerControlWindow;
    // A slot that the server console is hosting right now is refused.
    if (control != nullptr && control->areaSlot == saveSlot)
        return refuse(257);
    // A missing save directory is created here; if it cannot be created, the save is refused.
    if (!SaveDirExists() && !CreateSaveDir())
        return refuse(258);
    if (IsWriteProtected(saveSlot))
        return refuse(259);
    {
        // The settings lock is held only for the validity check. The scope releases it before the
        // write starts.
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard guard(settings.lock);
        if (!IsSystemDataValid())
            return refuse(260);
    }
    CWorldData* eventWorld = nullptr;
    if (!WriteAreaToSlot(saveSlot, &eventWorld)) {
        Ask(kTitleRefusal, 246, 0, MESSAGE_BOX_OK, -1);
        return 0;
    }
    if (eventWorld == nullptr) {
        Ask(kTitleSaved, 262, userValue, MESSAGE_BOX_OK, -1);
        return 1;
    }
    // An event roll changes the report: the text is built from the event world's three words into
    // a fixed buffer of 256 bytes.
    char text[256];
    FormatEventSavedText(eventWorld, text, sizeof text);
    ShowMessageBox(this, GetText(kTitleSaved), text, userValue, MESSAGE_BOX_OK);
    if (g_pAreaSelectPanel != nullptr)
        g_pAreaSelectPanel->RefreshWorldAfterSave(eventWorld);
    return 1;
}

// The order is: enter the pending edits, take the ranking boards of changed worlds whose Id1 is
// 131, roll the event, and write. On a failure the boards and the event flag are undone, so the
// area is left as it was before the attempt.
int32_t CAreaEditorWindow::WriteAreaToSlot(int32_t slot, CWorldData** eventWorldOut)
{
    *eventWorldOut = nullptr;
    // A held object and the lifted rooms are saved where they stand and stay held afterwards.
    const PendingEditsEntered pending;
    RemovedBoards removed;
    for (CWorldData* world : area->Worlds())
        if (world->IsContentChanged() && world->Id1() == 131)
            removed.Take(area->Rankings(), world->Id2(), world->Id3());
    const int32_t eventIndex = RollWorldEvent(*area);
    // A negative or out-of-range index means no event. For example, -1 gives a null world and the
    // plain report.
    CWorldData* eventWorld = eventIndex >= 0 && static_cast<size_t>(eventIndex) < area->Worlds().size()
        ? area->Worlds()[static_cast<size_t>(eventIndex)]
        : nullptr;
    if (!area->SaveAreaData(slot)) {
        // Nothing of the attempt stays behind: the boards come back and the event is withdrawn.
        removed.PutBack(area->Rankings());
        if (eventWorld != nullptr)
            eventWorld->SetEventFlag(0);
        return 0;
    }
    // Storing the digest makes IsAreaChanged and UnsavedWorkText treat the area as saved from now
    // on.
    area->StoreContentDigest();
    // A room its full floor could not take is not in the file: the area still counts as changed.
    editMark = pending.AllEntered() ? 0 : 1;
    // The slot list is asked to refresh this slot so it shows the new contents.
    if (CAreaSlotListWindow* list = g_pAreaSlotListWindow)
        list->QueueSlotRefresh(slot);
    *eventWorldOut = eventWorld;
    return 1;
}

void CAreaEditorWindow::FormatEventSavedText(const CWorldData* eventWorld, char* text, size_t size) const
{
    // The word lists 0, 1 and 2 are searched with the world's three ids. A word that is not found
    // prints as an empty string.
    const AreaWord* w1 = area->FindWorldWord(0, eventWorld->Id1());
    const AreaWord* w2 = area->FindWorldWord(1, eventWorld->Id2());
    const AreaWord* w3 = area->FindWorldWord(2, eventWorld->Id3());
    ui::FormatBounded(text, size, GetText(261), w1 != nullptr ? w1->text.c_str() : "",
                      w2 != nullptr ? w2->text.c_str() : "", w3 != nullptr ? w3->text.c_str() : "");
}

// Worlds.

void CAreaEditorWindow::DeleteSelectedWorld()
{
    // The field view lets go of its field first, because that field may belong to the world being
    // deleted. The selection is then cleared so the panel holds no pointer to the deleted world,
    // and the states are refreshed, which disables Delete World.
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    if (area == nullptr || panel == nullptr || panel->selectedWorld == nullptr)
        return;
    if (g_pFieldMapView != nullptr)
        g_pFieldMapView->DetachField();
    area->DeleteWorld(panel->selectedWorld);
    MarkEdited();
    panel->SelectWorld(nullptr);
    panel->UpdateButtonStates();
    UpdateCommandStates();
}

// Clearing. The map views open their context menus only without a held object or a lifted room,
// so nothing is pending here.

namespace {

// Mode 1 gives the first dungeon and mode 2 the second. Field mode 0, or no selected world, gives
// null, so the floor clears do nothing there.
CDungeonLayout* DungeonOfMode(const CAreaSelectPanel* panel)
{
    if (panel == nullptr || panel->selectedWorld == nullptr)
        return nullptr;
    if (panel->mapMode == 1)
        return panel->selectedWorld->Dungeon1();
    if (panel->mapMode == 2)
        return panel->selectedWorld->Dungeon2();
    return nullptr;
}

// Deletes the floor's rooms without a room mark; rooms with one stay.
void ClearFloor(CDungeonFloor* floor)
{
    if (floor == nullptr)
        return;
    // The rooms are scanned again after each delete because DeleteRoom changes Rooms(). If the
    // count says plain rooms remain but the scan finds none with mark 0, the loop stops, so it
    // always ends.
    while (floor->CountPlainRooms() != 0) {
        CDungeonRoom* plain = nullptr;
        for (CDungeonRoom* room : floor->Rooms())
            if (room->mark == 0) {
                plain = room;
                break;
            }
        if (plain == nullptr)
            break;
        floor->DeleteRoom(plain);
    }
}

} // namespace

void CAreaEditorWindow::ClearFieldObjects()
{
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    CFieldLayout* field = panel != nullptr && panel->selectedWorld != nullptr ? panel->selectedWorld->Field() : nullptr;
    if (field == nullptr)
        return;
    // Every cell of the 40 by 40 field is checked. Objects of type 0 and type 7 stay.
    for (int32_t z = 0; z < 40; ++z) {
        for (int32_t x = 0; x < 40; ++x) {
            CFieldObject* object = field->GetObjectAt(x, z);
            if (object != nullptr && object->type != 0 && object->type != 7)
                field->DeleteObject(object);
        }
    }
    MarkEdited();
    // As after the floor clears: the picture without the objects, the palette's limits free again.
    if (CFieldMapView* view = FollowingFieldView())
        view->RefreshImage();
    if (g_pPlacementPalette != nullptr)
        g_pPlacementPalette->UpdateEnabledStates();
    RefreshAreaInfoPanel();
}

void CAreaEditorWindow::ClearCurrentFloor()
{
    CDungeonLayout* dungeon = DungeonOfMode(g_pAreaSelectPanel);
    if (dungeon == nullptr)
        return;
    // The floor to clear is the one shown by the map view of the panel's current mode.
    ClearFloor(dungeon->Floor(MapViewOf(g_pAreaSelectPanel->mapMode).floor));
    MarkEdited();
    RefreshFloorMapAfterClear(g_pAreaSelectPanel->mapMode);
    RefreshAreaInfoPanel();
}

void CAreaEditorWindow::ClearAllFloors()
{
    CDungeonLayout* dungeon = DungeonOfMode(g_pAreaSelectPanel);
    if (dungeon == nullptr)
        return;
    // Each of the kDungeonFloorSlots floors of the mode's dungeon is cleared in turn.
    for (int32_t f = 0; f < kDungeonFloorSlots; ++f)
        ClearFloor(dungeon->Floor(f));
    MarkEdited();
    RefreshFloorMapAfterClear(g_pAreaSelectPanel->mapMode);
    RefreshAreaInfoPanel();
}

// The suspend answer: the clients are warned and the viewer let go before the system sleeps.

void CAreaEditorWindow::OnQuerySuspend()
{
    // The steps run in a fixed order: ping the clients, clear the trade sessions, refresh the
    // viewer's command state, wait 300 ms, disconnect the viewer under the client-slot lock, then
    // wait 700 ms. Together they hold the calling thread for about a second.
    PostPingClients();
    PostClearTradeSessions();
    PostRefreshViewerCommandState(3);
    plat::Sleep(300);
    if (CAreaStore* store = GetAreaStore()) {
        store->clientSlots.Lock();
        // The viewer's player key is cut to 16 bits for the disconnect post.
        const auto id = static_cast<uint16_t>(store->clientSlots.Viewer().playerKey);
        PostDisconnectClient(id);
        store->clientSlots.Unlock();
    }
    plat::Sleep(700);
}
