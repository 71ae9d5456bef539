/*
 * Lets the operator pick which world of the edited area is being edited, and offers the editor's
 * main commands on a row of seven image buttons. Selecting a world rebuilds the world combo box,
 * enables the world panels, reloads the room attribute cache for the world's dungeons and resets
 * the map mode, the tools and the placement palette. The map mode picks which map view window is
 * shown; ApplyMapMode moves the new view to where the old one stood. During each draw,
 * FollowViewer compares the viewer client's posted targets with the ones last seen, and on a
 * change moves the map mode and the floor to where the viewer went, as long as the selected world
 * has that map.
 */
#include "editor/AreaSelectPanel.h"

#include "app/GameCalls.h"
#include "area/AreaData.h"
#include "area/DungeonLayout.h"
#include "area/RoomAttrMap.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaInfoPanel.h"
#include "editor/EditorLinks.h"
#include "editor/MapToolPalette.h"
#include "editor/PlacementPalette.h"
#include "ui/controls/Button.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/Label.h"
#include "ui/controls/TabControl.h"
#include "ui/window/UiFrame.h"

#include <cstring>
#include <string>

CAreaSelectPanel* g_pAreaSelectPanel = nullptr;

namespace {

// One command button: its x on the row, its atlas UV rectangle and the text number of its tooltip.
struct ButtonLayout {
    float x;
    float u0, v0, u1, v1;
    int32_t tooltip;
};
// Listed in Command order, so kButtons[i] configures buttons[i]. The larger steps (74 to 116, 180
// to 222) leave 10-unit gaps that split the 32-wide buttons into groups.
const ButtonLayout kButtons[CAreaSelectPanel::BUTTON_COUNT] = {
    { 10, 0.25f, 0.75f, 0.3125f, 0.8125f, 234 },    { 42, 0.3125f, 0.75f, 0.375f, 0.8125f, 106 },
    { 74, 0.375f, 0.75f, 0.4375f, 0.8125f, 423 },   { 116, 0.4375f, 0.75f, 0.5f, 0.8125f, 240 },
    { 148, 0.0f, 0.8125f, 0.0625f, 0.875f, 241 },   { 180, 0.0625f, 0.8125f, 0.125f, 0.875f, 238 },
    { 222, 0.1875f, 0.8125f, 0.25f, 0.875f, 78 },
};

void SetEnabled(CControl* control, bool on)
{
    if (control != nullptr)
        control->enabled = on ? 1 : 0;
}

bool SameRecord(const ViewerTargetRecord& a, const ViewerTargetRecord& b)
{
    // Two targets match when their set and every byte of their location agree.
    return a.set == b.set && std::memcmp(a.location, b.location, sizeof a.location) == 0;
}

} // namespace

CAreaSelectPanel::CAreaSelectPanel()
{
    g_pAreaSelectPanel = this;
    // Only a target posted from now on is followed.
    m_seenCurrent = GetViewerTargetCurrent();
    m_seenPrevious = GetViewerTargetPrevious();
}

CAreaSelectPanel::~CAreaSelectPanel()
{
    // The entries are owned by the panel and freed here.
    FreeEntries();
    // Clears the global only if it still refers to this panel.
    if (g_pAreaSelectPanel == this)
        g_pAreaSelectPanel = nullptr;
}

CAreaSelectPanel* CreateAreaSelectPanel(CWindowBase* owner)
{
    auto* panel = new CAreaSelectPanel();
    panel->owner = owner;
    return panel;
}

void CAreaSelectPanel::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunningPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetClientSize(344, 90);
    alpha = 0.0f;
    backgroundAlpha = 1.0f;
    alphaByte = 0;
    backgroundAlphaByte = 255;
    caption = GetText(422);
    for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
        const ButtonLayout& s = kButtons[i];
        CImageButton* button = CreateImageButton(this, s.x, 5, 32, 32);
        button->SetImageRect(s.u0, s.v0, s.u1, s.v1);
        button->tooltip = GetText(s.tooltip);
        if (owner != nullptr)
            owner->AddTooltipControl(button);
        buttons[i] = button;
    }
    CreateLabel(this, 5, 45, GetText(424), 0xFFFFFFFF, 1);
    worldList = CreateComboBox(this, 80, 42, 260, 20);
    worldList->visibleRows = 10;
    // Every map view except mode 0 is hidden on open.
    for (int32_t mode = 1; mode < kMapModeCount; ++mode)
        if (CWindowBase* view = MapViewOf(mode).window)
            view->state = WINDOW_HIDDEN;
    FillWorldList(nullptr);
    UpdateButtonStates();
    FocusFirstControl();
}

void CAreaSelectPanel::RunningPhase(CWindowBase* window)
{
    // Does nothing beyond moving the focus; drawing goes through Draw.
    window->FocusNextControl();
}

void CAreaSelectPanel::FreeEntries()
{
    for (WorldListEntry* entry : entries)
        delete entry;
    entries.clear();
}

void CAreaSelectPanel::FillWorldList(CWorldData* selected)
{
    if (worldList == nullptr)
        return;
    // The combo box is cleared before any early return, so a missing area or an area with no
    // worlds leaves it empty and disabled.
    worldList->Clear();
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    CAreaData* area = editor != nullptr ? editor->area : nullptr;
    if (area == nullptr) {
        worldList->enabled = 0;
        return;
    }
    worldList->enabled = 1;
    FreeEntries();
    if (area->Worlds().empty()) {
        worldList->enabled = 0;
        return;
    }
    if (selected == nullptr)
        worldList->selectedIndex = -1;
    for (CWorldData* world : area->Worlds()) {
        auto* entry = new WorldListEntry();
        std::string name;
        // A world whose word is missing gets an empty name rather than a part of one.
        if (area->Words().FormatWorldName(name, world->Id1(), world->Id2(), world->Id3()))
            std::strncpy(entry->text, name.c_str(), sizeof entry->text - 1);
        entry->world = world;
        entries.push_back(entry);
        // The value is the entry's place plus one: 0 means no selection.
        worldList->AddItem(entry->text, static_cast<uint32_t>(entries.size()));
        if (world == selected)
            worldList->selectedIndex = worldList->ItemCount() - 1;
    }
}

void CAreaSelectPanel::SelectWorld(CWorldData* world)
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (world == nullptr) {
        if (editor != nullptr) {
            editor->worldSelected = 0;
            editor->EnableWorldPanels(false);
        }
        if (g_pMapToolPalette != nullptr)
            g_pMapToolPalette->UpdateStates();
        selectedWorld = nullptr;
        // Deselecting also rebuilds the list with no selection and asks the viewer to refresh.
        FillWorldList(nullptr);
        PostViewerRefresh();
        return;
    }
    // The list is rebuilt before the same-world check, so reselecting the current world still
    // shows it as selected without redoing the setup below.
    FillWorldList(world);
    if (world == selectedWorld)
        return;
    if (editor != nullptr) {
        editor->worldSelected = 1;
        editor->EnableWorldPanels(true);
    }
    selectedWorld = world;
    if (editor != nullptr)
        editor->UpdateCommandStates();
    // The rooms look up their attribute maps by the dungeon's kind.
    GetRoomAttrCache().Clear();
    // Each dungeon the world has gets its kind preloaded and its room models assigned; a missing
    // dungeon is skipped.
    for (CDungeonLayout* dungeon : { world->Dungeon1(), world->Dungeon2() }) {
        if (dungeon == nullptr)
            continue;
        GetRoomAttrCache().PreloadKind(dungeon->Kind());
        dungeon->AssignRoomModels();
    }
    // A world without a field (field type 4) opens on its second dungeon's view.
    SetMapMode(world->Dungeon2() != nullptr ? 1 : 0);
    SetEditTool(0);
    SetFloorTool(0);
    if (g_pMapToolPalette != nullptr)
        g_pMapToolPalette->UpdateStates();
    if (CPlacementPalette* palette = g_pPlacementPalette) {
        palette->ResetTabs();
        palette->SetWorldTabs(world);
        palette->RebuildEntries();
        palette->iconsDirty = 1;
        palette->UpdateEnabledStates();
        palette->FocusFirstControl();
    }
    PostViewerRefresh();
    // Both posts go out after the palette has been rebuilt for the new world.
    PostRefreshCommandState(2);
}

void CAreaSelectPanel::SetMapMode(int32_t mode)
{
    mapMode = static_cast<uint8_t>(mode);
    // The view is switched before the palette rebuild, so the rebuild sees the new mapMode.
    ApplyMapMode();
    if (g_pPlacementPalette != nullptr)
        g_pPlacementPalette->RebuildEntries();
    // Mode 0 is the field: it resets the edit tool and shows the field. Any other mode resets the
    // floor tool and passes the mode to showFloor. Each hook runs only when it is set.
    if (mode == 0) {
        SetEditTool(0);
        if (const FieldViewHooks& hooks = GetFieldViewHooks(); hooks.showField != nullptr)
            hooks.showField();
    } else {
        SetFloorTool(0);
        if (const FloorViewHooks& hooks = GetFloorViewHooks(); hooks.showFloor != nullptr)
            hooks.showFloor(mode);
    }
    RefreshAreaInfoPanel();
}

void CAreaSelectPanel::ApplyMapMode()
{
    CWindowBase* shown = nullptr;
    // Finds the first view that is currently shown, if there is one, before everything is hidden.
    for (int32_t m = 0; m < kMapModeCount && shown == nullptr; ++m)
        if (CWindowBase* view = MapViewOf(m).window; view != nullptr && view->state == WINDOW_SHOWN)
            shown = view;
    for (int32_t m = 0; m < kMapModeCount; ++m)
        if (CWindowBase* view = MapViewOf(m).window)
            view->state = WINDOW_HIDDEN;
    if (CWindowBase* view = MapViewOf(mapMode).window) {
        view->state = WINDOW_SHOWN;
        // A dragged view keeps its place.
        if (shown != nullptr)
            view->MoveTo(shown->x, shown->y);
    }
    UpdateButtonStates();
}

void CAreaSelectPanel::SetEditTool(int32_t tool)
{
    editTool = static_cast<uint8_t>(tool);
    // Tool 0 also clears the palette's field selection; other tools leave it alone.
    if (tool == 0 && g_pPlacementPalette != nullptr)
        g_pPlacementPalette->ClearFieldSelection();
}

void CAreaSelectPanel::SetFloorTool(int32_t tool)
{
    floorTool = static_cast<uint8_t>(tool);
    // Tool 0 also clears the palette's room selection.
    if (tool == 0 && g_pPlacementPalette != nullptr)
        g_pPlacementPalette->ClearRoomSelection();
}

void CAreaSelectPanel::UpdateButtonStates()
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (IsViewerInGame()) {
        // While the viewer is in the game, every button before BUTTON_CLOSE and the world list are
        // disabled, so only the close button keeps the state it already had.
        for (int32_t i = 0; i < BUTTON_CLOSE; ++i)
            SetEnabled(buttons[i], false);
        SetEnabled(worldList, false);
        return;
    }
    SetEnabled(buttons[BUTTON_NEW_AREA], true);
    SetEnabled(buttons[BUTTON_OPEN], true);
    for (int32_t i : { BUTTON_SAVE, BUTTON_NEW_WORLD, BUTTON_DELETE_WORLD, BUTTON_AREA_WORDS })
        SetEnabled(buttons[i], false);
    CAreaData* area = editor != nullptr ? editor->area : nullptr;
    if (area == nullptr) {
        SetEnabled(worldList, false);
        return;
    }
    SetEnabled(buttons[BUTTON_SAVE], true);
    SetEnabled(buttons[BUTTON_AREA_WORDS], true);
    // A world can be deleted only while one is selected and its event flag is 0.
    SetEnabled(buttons[BUTTON_DELETE_WORLD], selectedWorld != nullptr && selectedWorld->EventFlag() == 0);
    SetEnabled(buttons[BUTTON_NEW_WORLD], CAreaEditorWindow::CanAddWorld(*area));
    if (worldList == nullptr)
        return;
    // With worlds present, the list is enabled only when it has a selection; otherwise its enabled
    // state is left as it was.
    if (area->Worlds().empty())
        worldList->enabled = 0;
    else if (worldList->HasSelection())
        worldList->enabled = 1;
}

void CAreaSelectPanel::RefreshWorldAfterSave(CWorldData* world)
{
    // Only a save of the world that is currently selected resets the tools, the view and the
    // palette.
    if (world == nullptr || world != selectedWorld)
        return;
    if (g_pAreaEditorWindow != nullptr)
        g_pAreaEditorWindow->UpdateCommandStates();
    SetEditTool(0);
    SetFloorTool(0);
    ApplyMapMode();
    if (g_pPlacementPalette != nullptr)
        g_pPlacementPalette->RebuildEntries();
}

void CAreaSelectPanel::OnControl(CControl* control)
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (control == worldList) {
        const uint32_t value = worldList->GetSelectedValue();
        // Example: a value of 3 selects entries[2]. A value of 0, or one past the end of entries,
        // is ignored.
        if (value != 0 && value <= entries.size())
            SelectWorld(entries[value - 1]->world);
        return;
    }
    // The commands need the editor window; without it, only DropDisabledFocus runs.
    if (editor != nullptr) {
        if (control == buttons[BUTTON_NEW_AREA])
            editor->CommandNewArea();
        else if (control == buttons[BUTTON_OPEN])
            editor->CommandOpen(250, 245);
        else if (control == buttons[BUTTON_SAVE])
            editor->CommandSave();
        else if (control == buttons[BUTTON_NEW_WORLD])
            editor->CommandNewWorld();
        else if (control == buttons[BUTTON_DELETE_WORLD])
            editor->AskDeleteWorld();
        else if (control == buttons[BUTTON_AREA_WORDS])
            editor->CommandAreaWords();
        else if (control == buttons[BUTTON_CLOSE])
            editor->OnCloseBox();
    }
    DropDisabledFocus();
}

void CAreaSelectPanel::FollowViewer()
{
    const ViewerTargetRecord current = GetViewerTargetCurrent();
    const ViewerTargetRecord previous = GetViewerTargetPrevious();
    // Returns when neither target has changed since the last call. Otherwise the new values are
    // remembered first, so the same post is handled only once, even when it is not followed.
    if (SameRecord(current, m_seenCurrent) && SameRecord(previous, m_seenPrevious))
        return;
    m_seenCurrent = current;
    m_seenPrevious = previous;
    CWorldData* world = selectedWorld;
    // Only a selected world that has the map the viewer went to is followed.
    if (world == nullptr)
        return;
    // location[0] is 1 for the field and 2 for a dungeon. For a dungeon, location[1] is 0 or 1 for
    // the first or second dungeon, and location[2] is the floor.
    const int16_t kind = current.location[0], dungeon = current.location[1];
    const bool field = kind == 1 && world->Field() != nullptr;
    const bool first = kind == 2 && dungeon == 0 && world->Dungeon1() != nullptr;
    const bool second = kind == 2 && dungeon == 1 && world->Dungeon2() != nullptr;
    if (!field && !first && !second)
        return;
    // The field becomes mode 0, the first dungeon mode 1 and the second dungeon mode 2.
    const int32_t mode = field ? 0 : (first ? 1 : 2);
    if (mode != mapMode)
        SetMapMode(mode);
    if (g_pMapToolPalette != nullptr)
        g_pMapToolPalette->UpdateStates();
    if (CPlacementPalette* palette = g_pPlacementPalette) {
        if (palette->modeTabControl != nullptr)
            palette->modeTabControl->SelectTab(mode);
        palette->UpdateEnabledStates();
    }
    // A walk to another floor of the same dungeon takes the view along, to a floor the dungeon has.
    const int16_t floor = current.location[2];
    // When mode is 0 this may be null, which is why the mode == 0 test comes first below and the
    // layout is not read in that case.
    const CDungeonLayout* layout = first ? world->Dungeon1() : world->Dungeon2();
    // Follows the floor only for a move between two floors of the same dungeon onto a floor that
    // exists. Example: previous (2, 0, 1), current (2, 0, 3) and a first dungeon with 5 floors
    // call selectFloor(1, 3); a current floor of 5 is ignored.
    if (mode == 0 || previous.location[0] != 2 || previous.location[1] != dungeon || previous.location[2] == floor
        || floor < 0 || floor >= layout->FloorCount())
        return;
    if (const FloorViewHooks& hooks = GetFloorViewHooks(); hooks.selectFloor != nullptr)
        hooks.selectFloor(mode, floor);
}

void CAreaSelectPanel::Draw()
{
    // Viewer changes are picked up once per drawn frame, before anything is drawn.
    FollowViewer();
    if (g_pPrimitiveBatcher == nullptr)
        return;
    // The font queues are reset before the batch and flushed after it, so the label texts are
    // drawn over the batched background, frame and controls.
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    g_pPrimitiveBatcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    DrawControls();
    g_pPrimitiveBatcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    // Binds the interface atlas once the panel has been drawn.
    ui::BindAtlas();
}
