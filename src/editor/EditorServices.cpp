/*
 * Connects the area editor to the rest of the program. It turns the select panel's world into
 * plain views (EditedAreaView, EditedFloorView, EditorPreview), answers CEditorServices queries
 * from the editor's global windows, and wires and unwires the hook sets. InstallAreaEditor saves
 * the console's panel post hooks and chains them ahead of the editor's own work. RemoveAreaEditor
 * puts them back and nulls the service pointers, so the two calls are meant to pair.
 */
#include "editor/EditorServices.h"
#include "editor/PlacementPalette.h"

#include <algorithm>
#include <iterator>

#include "app/Angle.h"
#include "app/UiCalls.h"
#include "app/services/UiServices.h"
#include "area/AreaData.h"
#include "area/AreaDefinition.h"
#include "area/AreaStore.h"
#include "area/FloorMapRedraw.h"
#include "area/AreaWord.h"
#include "area/DungeonClientTables.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "area/FieldObjectDef.h"
#include "area/WorldData.h"
#include "platform/ByteOrder.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaPropertiesPanel.h"
#include "editor/AreaSelectPanel.h"
#include "editor/AreaSlotDialogs.h"
#include "editor/AreaWordEditor.h"
#include "editor/EditorLinks.h"
#include "editor/MapViewCamera.h"
#include "ui/EditorUiHooks.h"
#include "ui/common/PanelHosts.h"
#include "ui/common/WaitBox.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/ServerControlWindow.h"

namespace {

// The console's hooks saved by InstallAreaEditor, called first by the chained hooks and restored
// by RemoveAreaEditor.
PanelPostHooks g_consolePosts;

// Either window is refreshed only while it exists.
void RefreshEditorCommands()
{
    if (CAreaEditorWindow* editor = g_pAreaEditorWindow)
        editor->UpdateCommandStates();
    if (CAreaSelectPanel* panel = g_pAreaSelectPanel)
        panel->UpdateButtonStates();
}

EditedFieldEntry DescribeFieldObject(const CFieldObject& object, int32_t fieldType)
{
    EditedFieldEntry entry;
    entry.type = object.type;
    entry.cells[0] = object.variant;
    entry.cells[1] = object.x;
    entry.cells[2] = object.z;
    entry.params[0] = object.worldX;
    entry.params[1] = object.worldZ;
    entry.params[2] = object.height;
    entry.params[3] = object.scale;
    // Type 7 takes its sub-cell from the field type's definition table; a variant at or past the
    // count leaves subCell unset.
    if (object.type == 7) {
        int32_t count = 0;
        const FieldObjectDef* defs = GetFieldObjectDefs(7, fieldType, &count);
        if (defs && object.variant < count)
            entry.subCell = defs[object.variant].value;
    }
    // A wall stands for its parts, one cell each, left to right.
    if (object.type == 4) {
        if (const TreeTemplate* wall = GetTreeTemplate(object.variant))
            for (int32_t k = 0; k < wall->partCount && k < 7; ++k) {
                EditedFieldEntry part = entry;
                part.cells[0] = wall->parts[k];
                // The cell is cast to uint8_t, so an x past 255 wraps.
                part.cells[1] = static_cast<uint8_t>(object.x + k);
                part.params[0] = object.worldX + static_cast<float>(k) * 1200.0f;
                entry.items.push_back(part);
            }
    }
    return entry;
}

void DescribeField(const CFieldLayout& field, int32_t fieldType, EditedAreaView& out)
{
    out.hasField = true;
    out.fieldNumber = 0;
    // Cells are scanned x-major and then z, which fixes the order of fieldEntries.
    for (int32_t x = 0; x < kLayoutCells; ++x)
        for (int32_t z = 0; z < kLayoutCells; ++z)
            if (const CFieldObject* object = field.AnchorAt(x, z))
                out.fieldEntries.push_back(DescribeFieldObject(*object, fieldType));
    // The field message is listed only when it is non-empty.
    if (!field.Message().empty())
        out.placedTexts.push_back(field.Message());
}

// Wall exits as their bits, the start room's stairs up (0x10) and the goal room's stairs down (0x20).
void DescribeDungeon(const CDungeonLayout& layout, EditedDungeon& out)
{
    out.present = true;
    out.playable = layout.IsPlayable();
    out.hasRoomList = true;
    // Floors past kDungeonFloorSlots and missing floors are skipped.
    for (int32_t f = 0; f < layout.FloorCount() && f < kDungeonFloorSlots; ++f) {
        const CDungeonFloor* floor = layout.Floor(f);
        if (!floor)
            continue;
        for (const CDungeonRoom* room : floor->Rooms()) {
            EditedRoomRecord record;
            record.floor = static_cast<int16_t>(f);
            record.room = room->number;
            record.cellX = room->x;
            record.cellZ = room->y;
            record.size = room->sizeClass;
            // The low four exit bits are kept, and the stair bits are or-ed in: exits 0x05 in a
            // start room give 0x15.
            record.exits = static_cast<uint8_t>((room->exits & 0x0F) | (room->start ? 0x10 : 0)
                                                | (room->goal ? 0x20 : 0));
            // A missing neighbour leaves that target at its default.
            for (int32_t i = 0; i < 4; ++i)
                if (room->neighbours[i])
                    record.targets[i] = room->neighbours[i]->number;
            record.goalMarker = room->mark;
            out.rooms.push_back(record);
        }
    }
}

// The record the running area describes a generated world by (area number 19).
void DescribeWorldRecord(const CAreaData& area, const CWorldData& world, int32_t (&record)[21])
{
    // The record is zeroed first, then three fields are set to kKeepValue.
    std::fill(std::begin(record), std::end(record), 0);
    record[kDefNumber] = 19;
    record[kDefTown] = static_cast<int32_t>(area.homeTown);
    record[kDefSpawnClass] = record[kDefOffset1] = record[kDefOffset2] = kKeepValue;
    // A world with its event flag set gets variant 3, and any other world gets 2.
    record[kDefVariant] = world.EventFlag() ? 3 : 2;
    record[kDefFieldType] = world.Settings().fieldType;
    record[kDefSubKind] = world.Settings().subKind;
    // The 32-byte event block is read as eight little-endian 32-bit values.
    for (int32_t i = 0; i < 8; ++i)
        record[kDefEventBlock + i] = static_cast<int32_t>(plat::LoadLe32(world.EventBlock() + 4 * i));
}

} // namespace

void DescribeEditedWorld(const CAreaData& area, const CWorldData& world, EditedAreaView& out)
{
    const int32_t fieldType = world.Settings().fieldType;
    if (const CFieldLayout* field = world.Field())
        DescribeField(*field, fieldType, out);
    out.fieldKind = fieldType;
    out.fieldListValue = fieldType;
    out.areaLevel = world.Settings().level;
    // itemElement takes the world's table kind.
    out.itemElement = world.GetTableKind();
    if (const CDungeonLayout* dungeon = world.Dungeon1())
        DescribeDungeon(*dungeon, out.dungeons[0]);
    if (const CDungeonLayout* dungeon = world.Dungeon2())
        DescribeDungeon(*dungeon, out.dungeons[1]);
    EditedWorldView& view = out.world;
    view.selected = true;
    view.wordIds[0] = world.Id1();
    view.wordIds[1] = world.Id2();
    view.wordIds[2] = world.Id3();
    // Each id is looked up in its own list; an id with no word leaves that entry of view.words at
    // its default, while wordIds still holds the id.
    const AreaWord* words[3] = { area.Words().FindFirstWord(world.Id1()), area.Words().FindSecondWord(world.Id2()),
                                 area.Words().FindThirdWord(world.Id3()) };
    for (int32_t i = 0; i < 3; ++i)
        if (words[i])
            view.words[i] = { true, words[i]->id, words[i]->text };
    DescribeWorldRecord(area, world, view.record);
}

bool DescribeEditedFloor(const CWorldData& world, const CDungeonLayout& layout, int32_t floor, EditedFloorView& out)
{
    // The floor must lie below both the layout's floor count and the slot count.
    const int32_t slots = std::min<int32_t>(layout.FloorCount(), kDungeonFloorSlots);
    const CDungeonFloor* edited = floor >= 0 && floor < slots ? layout.Floor(floor) : nullptr;
    if (!edited)
        return false;
    // The view is reset so that nothing from an earlier floor remains.
    out = EditedFloorView {};
    out.floorValue = static_cast<int16_t>(edited->GetFloorNumber());
    out.floorCount = static_cast<int16_t>(layout.FloorCount());
    out.subValue = static_cast<int16_t>(layout.RoomBudget());
    out.worldValue = static_cast<int16_t>(world.Settings().fieldType);
    // Fresh rows, not the layout's cached tables: a running game may still hold those.
    std::vector<DungeonRoomRow> rooms;
    BuildRoomRows(layout, nullptr, ClientTableContext {}, rooms);
    for (const DungeonRoomRow& row : rooms)
        if (row.w[0] == floor)
            out.rooms.push_back(row);
    std::vector<DungeonObjectRow> objects;
    BuildObjectRows(layout, nullptr, objects);
    for (const DungeonObjectRow& row : objects) {
        if (row.floor != floor)
            continue;
        EditedPlacedObject object;
        object.room = static_cast<int16_t>(row.room);
        object.kind = row.type;
        object.x = static_cast<float>(row.x);
        object.z = static_cast<float>(row.z);
        object.direction = static_cast<uint8_t>(row.direction);
        // The editor keeps facings snapped to an axis: the angle is the direction's.
        constexpr float kDirectionAngles[4] = { 0.0f, kAnglePi, kAnglePi / 2.0f, -kAnglePi / 2.0f };
        // The direction is masked to 0-3, which keeps the index inside the table.
        object.angle = kDirectionAngles[row.direction & 3];
        object.parameter = row.parameter;
        out.objects.push_back(object);
    }
    return true;
}

bool CEditorServices::AllocEditorScratch()
{
    return CreateMapScratchBuffer();
}

void CEditorServices::FreeEditorScratch()
{
    FreeMapScratchBuffer();
}

bool CEditorServices::IsEditorOpen()
{
    return g_pAreaEditorWindow != nullptr;
}

bool CEditorServices::IsViewerDialogFree()
{
    // A box already on its way out counts as gone.
    CEditorWaitBox* box = g_pEditorWaitBox;
    // A closed box, or one in its closing phase, counts as free.
    return box == nullptr || box->state == WINDOW_CLOSED || box->currentPhase == box->closingPhase;
}

void CEditorServices::CloseViewerDialog()
{
    // Called from the game thread too: the box itself is closed by the interface queue.
    PostCloseEditorWaitBox();
}

void CEditorServices::ClearViewerRequestMark()
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (editor == nullptr)
        return;
    // While the viewer still walks the edited area the mark stays, so that the next send after an
    // edit moves it rather than entering it again; the walk's end (469, 541) or the viewer's
    // leaving lets the command refresh clear it.
    bool walking = false;
    if (CAreaStore* store = GetAreaStore()) {
        CClientSlotTable& table = store->clientSlots;
        table.Lock();
        // Both fields are read under the table's lock so that they come from one state.
        walking = table.viewerPlay != 0 && table.Viewer().inUse != 0;
        table.Unlock();
    }
    // Only bit 0 of the sent flags is cleared.
    if (!walking)
        editor->viewerSentFlags &= static_cast<uint8_t>(~1u);
}

void CEditorServices::EditorQuerySuspend()
{
    if (CAreaEditorWindow* editor = g_pAreaEditorWindow)
        editor->OnQuerySuspend();
}

bool CEditorServices::AskSaveBeforeQuit()
{
    // An editor on its way out was already answered.
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    // A hidden or closing editor asks nothing and answers false.
    if (editor == nullptr || editor->state != WINDOW_SHOWN || editor->currentPhase == editor->closingPhase)
        return false;
    return editor->AskSaveBeforeQuit();
}

bool CEditorServices::SaveQuestionStands()
{
    const CAreaEditorWindow* editor = g_pAreaEditorWindow;
    return editor != nullptr && editor->SaveQuestionStands();
}

bool CEditorServices::BringBackSaveQuestion()
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    return editor != nullptr && editor->BringBackSaveQuestion();
}

void CEditorServices::MarkMapViewsForRedraw()
{
    RequestFloorMapRedraw();
}

bool CEditorServices::IsAreaSelectPanelOpen()
{
    return g_pAreaSelectPanel != nullptr;
}

bool CEditorServices::ReadSelectedArea(EditedAreaView& out)
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    // On false, `out` is left untouched.
    if (!editor || !editor->area || !panel || !panel->selectedWorld)
        return false;
    // The view is reset before filling, so fields the world lacks stay at their defaults.
    out = EditedAreaView {};
    DescribeEditedWorld(*editor->area, *panel->selectedWorld, out);
    return true;
}

bool CEditorServices::ReadEditedFloor(int32_t dungeon, int32_t floor, EditedFloorView& out)
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    if (!editor || !editor->area || !panel || !panel->selectedWorld)
        return false;
    const CWorldData& world = *panel->selectedWorld;
    // A dungeon index other than 0 or 1 gives false.
    const CDungeonLayout* layout = dungeon == 0 ? world.Dungeon1() : dungeon == 1 ? world.Dungeon2() : nullptr;
    return layout && DescribeEditedFloor(world, *layout, floor, out);
}

void InstallAreaEditor(CEditorServices& services)
{
    // Both service pointers name the same object, and RemoveAreaEditor nulls both.
    g_pEditedFloorSource = &services;
    g_pEditorServices = &services;
    MenuWindowHook hook;
    // The hook reads the global on each call, so it always names the current editor window or
    // null.
    hook.instance = [] { return static_cast<CWindowBase*>(g_pAreaEditorWindow); };
    hook.create = [] { CreateAreaEditorWindow(); };
    SetMainMenuWindowHook(MENU_ICON_EDITOR, hook);
    EditorUiHooks ui;
    // The flag is stored before the properties panel refreshes, so the panel sees the new state.
    ui.setViewerReady = [](int32_t flag) {
        if (CAreaEditorWindow* editor = g_pAreaEditorWindow)
            editor->viewerReady = flag;
        if (CAreaPropertiesPanel* properties = g_pAreaPropertiesPanel) {
            properties->Refresh();
            properties->ApplyViewerState();
        }
        RefreshEditorCommands();
    };
    SetEditorUiHooks(ui);
    EditorDialogHooks dialogs = GetEditorDialogHooks();
    dialogs.openNewArea = OpenNewAreaDialog;
    dialogs.openNewWorld = OpenNewWorldDialog;
    dialogs.openSettings = OpenAreaSettingsDialog;
    dialogs.openFreeText = OpenAreaFreeTextDialog;
    dialogs.openLoad = OpenAreaLoadDialog;
    dialogs.openSave = OpenAreaSaveDialog;
    dialogs.saveDialogExists = AreaSaveDialogExists;
    dialogs.openAreaWords = OpenAreaWordEditor;
    SetEditorDialogHooks(dialogs);
    // Only refreshEditorSlots is replaced; the other server-control entries are kept.
    ServerControlHooks control = GetServerControlHooks();
    control.refreshEditorSlots = RefreshEditorSlotDialogs;
    SetServerControlHooks(control);
    // The console's halves run first, then the editor's.
    g_consolePosts = GetPanelPostHooks();
    PanelPostHooks posts = g_consolePosts;
    posts.gameStatusShown = [] {
        if (g_consolePosts.gameStatusShown != nullptr)
            g_consolePosts.gameStatusShown();
        RefreshEditorCommands();
    };
    posts.gameStatusClosed = [] {
        if (g_consolePosts.gameStatusClosed != nullptr)
            g_consolePosts.gameStatusClosed();
        RefreshEditorCommands();
        // On close, the palette rebuilds its entries and then updates which are enabled.
        if (CPlacementPalette* palette = g_pPlacementPalette) {
            palette->RebuildEntries();
            palette->UpdateEnabledStates();
        }
    };
    SetPanelPostHooks(posts);
}

void RemoveAreaEditor()
{
    // The console's own post hooks go back first, so the chained editor work stops.
    SetPanelPostHooks(g_consolePosts);
    SetEditorUiHooks({});
    SetEditorDialogHooks({});
    // Read, clear one entry and store back, so that the other server-control hooks remain.
    ServerControlHooks control = GetServerControlHooks();
    control.refreshEditorSlots = nullptr;
    SetServerControlHooks(control);
    SetMainMenuWindowHook(MENU_ICON_EDITOR, {});
    g_pEditorServices = nullptr;
    g_pEditedFloorSource = nullptr;
}

EditorPreview ReadEditorPreview()
{
    EditorPreview preview;
    CInterfaceLock& lock = GetInterfaceLock();
    // The window pointers and the selected world are read while the interface lock is held.
    lock.Lock();
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    CAreaSelectPanel* panel = g_pAreaSelectPanel;
    // An area can be loaded with no world selected; the world fields then keep their defaults.
    preview.areaLoaded = editor != nullptr && editor->area != nullptr;
    if (preview.areaLoaded && panel != nullptr && panel->selectedWorld != nullptr) {
        const CWorldData* world = panel->selectedWorld;
        preview.wordIds[0] = world->Id1();
        preview.wordIds[1] = world->Id2();
        preview.wordIds[2] = world->Id3();
        preview.hasField = world->Field() != nullptr;
        preview.hasDungeon[0] = world->Dungeon1() != nullptr;
        preview.hasDungeon[1] = world->Dungeon2() != nullptr;
    }
    lock.Unlock();
    return preview;
}
