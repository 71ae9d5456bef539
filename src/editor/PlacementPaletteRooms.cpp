// The dungeon modes of the placement palette: the room catalogue of each dungeon behind four size
// tabs of room buttons, the picks that arm a floor-map view, and which rooms the current floor
// still takes.
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/PendingEdits.h"
#include "editor/PlacementPalette.h"
#include "ui/controls/Button.h"
#include "ui/controls/TabControl.h"

namespace {

// Falls back to an empty string when the text table has no entry for n, so captions and tooltips
// built from it never receive null.
const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

// Side 0 maps to Dungeon1 and any other value to Dungeon2, and with no world every side has no
// dungeon. Callers pass d + 1 as the floor-map view number of the same side.
CDungeonLayout* DungeonOf(const CWorldData* world, int32_t d)
{
    if (world == nullptr)
        return nullptr;
    return d == 0 ? world->Dungeon1() : world->Dungeon2();
}

// Null both when no area select panel exists and when it has no world selected; DungeonOf turns
// that into no dungeon.
CWorldData* SelectedWorld()
{
    return g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->selectedWorld : nullptr;
}

} // namespace

// Builds one side's controls: a tab control with four size tabs, then kRoomButtons toggle buttons
// per list, all in one image button group. Buttons sit 11 per row on a 29-pixel grid, while icons
// are cut 8 per row from a 32-pixel grid of the list's icon texture. For button 13 that is
// position (70, 86) and icon corner (160, 32), mapped to 160/255 and 32/255. side.iconTextures is
// read here, so it must be set before this call.
void CPlacementPalette::CreateDungeonControls(int32_t d)
{
    DungeonSide& side = dungeons[d];
    side.sizeTabControl = CreateTabControl(this, 7, 32, 330, 108);
    side.controls.push_back(side.sizeTabControl);
    const int32_t texts[ROOM_LIST_COUNT] = { 403, 404, 405, 406 };
    for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
        side.sizeTabs[k] = CreateTabButton(this, 90, 20, Text(texts[k]));
        side.sizeTabControl->AddTab(side.sizeTabs[k]);
    }
    side.roomGroup = CreateImageButtonGroup(this);
    side.controls.push_back(side.roomGroup);
    for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
        for (int32_t i = 0; i < kRoomButtons; ++i) {
            CImageToggleButton* button = CreateImageToggleButton(
                this, static_cast<float>((i % 11) * 29 + 12), static_cast<float>((i / 11) * 29 + 57), 30, 30);
            const float left = static_cast<float>((i % 8) * 32), top = static_cast<float>((i / 8) * 32);
            button->SetImage(side.iconTextures[k], left / 255.0f, top / 255.0f, (left + 30) / 255.0f,
                             (top + 30) / 255.0f);
            button->hidden = 1;
            side.roomGroup->AddButton(button);
            side.controls.push_back(button);
            AddTooltipControl(button);
            side.roomButtons[k][i] = button;
        }
    }
    for (CControl* control : side.controls)
        control->hidden = 1;
}

// Rebuilds a dungeon's catalogue only when its kind differs from the kind it was built for. A
// missing dungeon yields kind -1, the same mark a cleared side holds. A side built for kind 5
// whose dungeon disappears is therefore cleared once, and later calls skip it.
void CPlacementPalette::BuildRoomCatalogue()
{
    const CWorldData* world = SelectedWorld();
    for (int32_t d = 0; d < kDungeons; ++d) {
        const CDungeonLayout* dungeon = DungeonOf(world, d);
        DungeonSide& side = dungeons[d];
        side.hasLayout = dungeon != nullptr;
        // The catalogue follows from the kind alone. Keeping it while the kind stays keeps the
        // entry a floor-map view holds as its picked part alive across tab changes.
        const int32_t kind = dungeon != nullptr ? dungeon->Kind() : -1;
        if (kind == side.builtKind)
            continue;
        // Clearing also nulls the buttons' entries and, if a catalogue existed, gives the
        // floor-map view a null picked entry.
        ClearDungeonCatalogue(d, true);
        if (dungeon != nullptr)
            side.catalogue.Build(kind);
        side.builtKind = kind;
    }
}

// had is read before builtKind is reset. The view is told only when a catalogue really existed and
// tellViews asks for it.
void CPlacementPalette::ClearDungeonCatalogue(int32_t d, bool tellViews)
{
    DungeonSide& side = dungeons[d];
    const bool had = side.builtKind != -1;
    side.catalogue.Clear();
    side.builtKind = -1;
    // The buttons' entries went with the catalogue; none may be read again.
    for (auto& list : side.roomEntries)
        for (CCatalogueEntry*& entry : list)
            entry = nullptr;
    const FloorViewHooks& hooks = GetFloorViewHooks();
    if (tellViews && had && hooks.setPickedEntry != nullptr)
        hooks.setPickedEntry(d + 1, nullptr);
}

void CPlacementPalette::ClearRoomCatalogue()
{
    for (int32_t d = 0; d < kDungeons; ++d)
        ClearDungeonCatalogue(d, true);
}

// Returns when CreateDungeonControls has not run. Every button is hidden, and it is enabled only
// when editing is not locked. Then entry i of list k is bound to button i of list k, up to
// kRoomButtons per list, with its tooltip, and only the selected tab's buttons are shown. Without
// a dungeon, tooltips are named as for kind 0.
void CPlacementPalette::RebuildRoomButtons(int32_t d)
{
    DungeonSide& side = dungeons[d];
    if (side.sizeTabControl == nullptr)
        return;
    side.sizeTabControl->SelectTab(side.sizeTab);
    const uint8_t enabled = EditLocked() ? 0 : 1;
    for (auto& row : side.roomButtons) {
        for (CImageToggleButton* button : row) {
            button->hidden = 1;
            button->enabled = enabled;
        }
    }
    const CDungeonLayout* dungeon = DungeonOf(SelectedWorld(), d);
    const int32_t kind = dungeon != nullptr ? dungeon->Kind() : 0;
    for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
        const std::vector<CCatalogueEntry*>& list = side.catalogue.List(k);
        for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kRoomButtons); ++i) {
            side.roomEntries[k][i] = list[i];
            side.roomButtons[k][i]->tooltip = GetRoomTypeName(*list[i], kind);
            side.roomButtons[k][i]->hidden = k == side.sizeTab ? 0 : 1;
        }
    }
    // The special tab is hidden on both sides. Only dungeon 0 gets a new caption, chosen by
    // whether the kind is 8.
    side.sizeTabs[ROOM_LIST_SPECIAL]->hidden = 1;
    if (d == 0)
        side.sizeTabs[ROOM_LIST_SPECIAL]->caption = Text(kind == 8 ? 417 : 418);
    side.sizeTabControl->LayoutTabs();
}

// Judges the buttons against the floor that floor-map view d + 1 shows, and leaves them untouched
// when there is no dungeon or floor. A full floor disables every button. Otherwise each shown
// button with an entry is enabled by CanPickRoomEntry, while hidden or entry-less buttons stay
// enabled.
void CPlacementPalette::UpdateRoomEnabled(int32_t d)
{
    DungeonSide& side = dungeons[d];
    CDungeonLayout* dungeon = DungeonOf(SelectedWorld(), d);
    if (dungeon == nullptr)
        return;
    CDungeonFloor* floor = dungeon->Floor(MapViewOf(d + 1).floor);
    if (floor == nullptr)
        return;
    const FloorViewHooks& hooks = GetFloorViewHooks();
    // The lifted room counts as placed while the buttons are judged.
    const CLiftedRoomEntered lifted(floor, hooks.draggedRoom != nullptr ? hooks.draggedRoom(d + 1) : nullptr);
    const bool full = static_cast<int32_t>(floor->Rooms().size()) >= kMaxRoomsPerFloor;
    for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
        for (int32_t i = 0; i < kRoomButtons; ++i) {
            CImageToggleButton* button = side.roomButtons[k][i];
            button->enabled = full ? 0 : 1;
            const CCatalogueEntry* entry = side.roomEntries[k][i];
            if (!full && button->hidden == 0 && entry != nullptr)
                button->enabled = CanPickRoomEntry(*entry, *floor) ? 1 : 0;
        }
    }
}

// A size tab becomes the side's tab, and the palette is rebuilt and refocused. A room button arms
// floor-map view d + 1 with its entry, sets floor tool 1 and activates that view's window after
// the palette.
void CPlacementPalette::OnRoomControl(CControl* control)
{
    CAreaSelectPanel* select = g_pAreaSelectPanel;
    for (int32_t d = 0; d < kDungeons; ++d) {
        DungeonSide& side = dungeons[d];
        for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
            if (control != side.sizeTabs[k])
                continue;
            side.sizeTab = static_cast<uint8_t>(k);
            RebuildEntries();
            UpdateEnabledStates();
            FocusFirstControl();
            return;
        }
        for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
            for (int32_t i = 0; i < kRoomButtons; ++i) {
                CImageToggleButton* button = side.roomButtons[k][i];
                if (control != button)
                    continue;
                CCatalogueEntry* entry = side.roomEntries[k][i];
                // A pick after the viewer entered the game (or on an event world) does nothing.
                if (EditLocked() || entry == nullptr) {
                    // A refused pick is untoggled, so GetPickedRoomEntry cannot report it.
                    button->state = 0;
                    return;
                }
                const FloorViewHooks& hooks = GetFloorViewHooks();
                if (hooks.setPickedEntry != nullptr)
                    hooks.setPickedEntry(d + 1, entry);
                select->SetFloorTool(1);
                if (g_pAreaEditorWindow != nullptr && MapViewOf(d + 1).window != nullptr)
                    g_pAreaEditorWindow->ActivatePanelAfter(this, MapViewOf(d + 1).window);
                return;
            }
        }
    }
}

// Map modes 1 and 2 pick dungeons 0 and 1; any other mode, or no select panel, finds nothing.
CCatalogueEntry* CPlacementPalette::FindCatalogueEntry(const char* name, uint8_t pattern) const
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select == nullptr || (select->mapMode != 1 && select->mapMode != 2))
        return nullptr;
    return dungeons[select->mapMode - 1].catalogue.FindCatalogueEntry(name, pattern);
}

// Scans by button index before list, so button 0 of any list is seen before button 1 of list 0.
// Returns null when nothing is toggled, or the toggled button's entry, which may be null.
CCatalogueEntry* CPlacementPalette::GetPickedRoomEntry() const
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select == nullptr || (select->mapMode != 1 && select->mapMode != 2))
        return nullptr;
    const DungeonSide& side = dungeons[select->mapMode - 1];
    for (int32_t i = 0; i < kRoomButtons; ++i)
        for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k)
            if (side.roomButtons[k][i] != nullptr && side.roomButtons[k][i]->state != 0)
                return side.roomEntries[k][i];
    return nullptr;
}

// Untoggles every room button of both dungeons and skips sides whose controls were never created.
void CPlacementPalette::ClearRoomSelection()
{
    for (DungeonSide& side : dungeons)
        if (side.roomGroup != nullptr)
            side.roomGroup->SetAll(0);
}
