/*
 * Runs the panel from which a field object or room model is picked for placing. Open creates the
 * mode tabs, the field category tabs with their image toggle buttons, and each dungeon's controls.
 * RebuildEntries sends a world or mode change either to RebuildFieldEntries, which ties each entry
 * from BuildFieldEntries to a button in fieldButtonEntries, or to one dungeon's room buttons.
 * UpdateEnabledStates then judges the visible buttons against the field's limits. OnControl turns
 * a tab press into a mode or category switch, and a button press into selectedEntry plus an armed
 * place tool in the field view.
 */
#include "editor/PlacementPalette.h"

#include "area/FieldLayout.h"
#include "area/FieldObjectIcons.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/MapToolPalette.h"
#include "editor/PendingEdits.h"
#include "ui/controls/Button.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/controls/TabControl.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiFrame.h"

// Set by the constructor. The destructor clears it only while it still points at that instance.
// RenderPlacementPaletteIcons reads it.
CPlacementPalette* g_pPlacementPalette = nullptr;

namespace {

// Icon rectangles from FieldObjectIconRect are in pixels, and dividing by this gives texture
// coordinates: x = 128 becomes 128 / 512 = 0.25.
constexpr float kSheet = 512.0f;

// One row per FieldCategory, indexed by category number: the caption's text id, the tab width in
// pixels and the default tooltip's text id.
struct CategoryTab {
    int32_t text;
    int32_t width;
    int32_t tooltip;
};
const CategoryTab kCategoryTabs[FIELD_CATEGORY_COUNT] = {
    { 330, 56, 124 }, { 331, 74, 411 }, { 332, 74, 412 }, { 333, 74, 413 }, { 334, 40, 334 }, { 353, 40, 414 },
};

// The tree-group pictures in the map sprite sheet: (left, top) - (right, bottom) texture coordinates.
const float kTreeGroupUv[kTreeTemplateCount][4] = {
    { 0.5078125f, 0.625f, 0.62890625f, 0.646484375f },
    { 0.5078125f, 0.6640625f, 0.62890625f, 0.685546875f },
    { 0.5078125f, 0.703125f, 0.62890625f, 0.724609375f },
    { 0.5078125f, 0.7421875f, 0.59375f, 0.763671875f },
    { 0.5078125f, 0.78125f, 0.59375f, 0.802734375f },
    { 0.5078125f, 0.8203125f, 0.59375f, 0.841796875f },
    { 0.5078125f, 0.859375f, 0.57421875f, 0.880859375f },
    { 0.5078125f, 0.8984375f, 0.57421875f, 0.919921875f },
    { 0.5078125f, 0.9375f, 0.57421875f, 0.958984375f },
};

// A missing text becomes an empty string, so captions and tooltips set from it never get a null
// pointer.
const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

// Five or more parts pick one tooltip, exactly four another, and fewer the third. A 3-part group
// gets 416.
int32_t TreeGroupTooltip(int32_t partCount)
{
    return partCount >= 5 ? 414 : (partCount == 4 ? 415 : 416);
}

} // namespace

// Registering the hook here means the off-screen pass reaches the palette only once one exists.
CPlacementPalette::CPlacementPalette()
{
    g_pPlacementPalette = this;
    SetOffscreenViewHook(OFFSCREEN_PLACEMENT_PALETTE, RenderPlacementPaletteIcons);
}

// Every icon texture slot is nulled, but it is released only when a texture cache exists.
CPlacementPalette::~CPlacementPalette()
{
    CTextureCache* cache = GetTextureCache();
    for (DungeonSide& side : dungeons) {
        for (CTexture*& texture : side.iconTextures) {
            if (texture != nullptr && cache != nullptr)
                cache->Release(texture);
            texture = nullptr;
        }
    }
    // The views may be gone already; they do not hear of this.
    for (int32_t d = 0; d < kDungeons; ++d)
        ClearDungeonCatalogue(d, false);
    // Only the palette that still owns the global and the hook clears them, so a newer palette's
    // registration survives this destructor.
    if (g_pPlacementPalette == this) {
        g_pPlacementPalette = nullptr;
        SetOffscreenViewHook(OFFSCREEN_PLACEMENT_PALETTE, nullptr);
    }
}

CPlacementPalette* CreatePlacementPalette(CWindowBase* owner)
{
    // Open reads owner to centre the panel, so it must be set before Open runs.
    auto* palette = new CPlacementPalette();
    palette->owner = owner;
    return palette;
}

// Moves the focus on each time the window's running phase calls it.
void CPlacementPalette::RunningPhase(CWindowBase* window)
{
    window->FocusNextControl();
}

// Controls are created here and not in the constructor. Texture slots are filled only where empty,
// so opening again keeps the textures that already exist.
void CPlacementPalette::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunningPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetClientSize(344, 150);
    alpha = 0.0f;
    backgroundAlpha = 1.0f;
    alphaByte = 0;
    backgroundAlphaByte = 255;
    caption = Text(407);
    if (owner != nullptr) {
        int32_t cx = 0, cy = 0;
        owner->GetClientCentre(&cx, &cy);
        MoveTo(static_cast<float>(cx) - width / 2, static_cast<float>(cy) - height / 2);
    }
    // 256 x 256 R5G6B5 matches what CopyCorner writes: 256 rows of 256 16-bit pixels.
    if (CTextureCache* cache = GetTextureCache()) {
        for (DungeonSide& side : dungeons)
            for (CTexture*& texture : side.iconTextures)
                if (texture == nullptr)
                    cache->Create(&texture, 256, 256, plat::gfx::Format::R5G6B5, plat::gfx::Pool::Managed);
    }
    modeTabControl = CreateTabControl(this, 5, 5, 335, 142);
    const int32_t modeTexts[3] = { 408, 409, 410 };
    for (int32_t i = 0; i < 3; ++i) {
        modeTabs[i] = CreateTabButton(this, 90, 20, Text(modeTexts[i]));
        modeTabControl->AddTab(modeTabs[i]);
    }
    CreateFieldControls();
    for (int32_t d = 0; d < kDungeons; ++d)
        CreateDungeonControls(d);
    category = 0;
    for (DungeonSide& side : dungeons)
        side.sizeTab = 0;
    // With iconsDirty at 0, RenderRoomIconsIfDirty returns at once until something marks the
    // icons.
    iconsDirty = 0;
    selectedEntry = -1;
    FocusFirstControl();
}

// Every control goes into fieldControls so that ShowMode hides or shows them together. Buttons
// start hidden, and RebuildFieldEntries reveals only those of the current category.
void CPlacementPalette::CreateFieldControls()
{
    categoryTabControl = CreateTabControl(this, 7, 32, 330, 108);
    fieldControls.push_back(categoryTabControl);
    for (int32_t i = 0; i < FIELD_CATEGORY_COUNT; ++i) {
        categoryTabs[i] = CreateTabButton(this, kCategoryTabs[i].width, 20, Text(kCategoryTabs[i].text));
        categoryTabControl->AddTab(categoryTabs[i]);
    }
    fieldGroup = CreateImageButtonGroup(this);
    fieldControls.push_back(fieldGroup);
    auto make = [&](float bx, float by, float w, float h) {
        CImageToggleButton* button = CreateImageToggleButton(this, bx, by, w, h);
        fieldGroup->AddButton(button);
        fieldControls.push_back(button);
        AddTooltipControl(button);
        button->hidden = 1;
        return button;
    };
    spawnPointButton = make(10, 60, 30, 30);
    // All four rows share the same positions, nine buttons per line on a 31-pixel pitch. Button 10
    // sits at x = 1 * 31 + 10 = 41 and y = 1 * 31 + 60 = 91.
    for (auto& row : iconButtons)
        for (int32_t i = 0; i < kIconButtons; ++i)
            row[i] = make(static_cast<float>((i % 9) * 31 + 10), static_cast<float>((i / 9) * 31 + 60), 30, 30);
    const float columns[3] = { 10, 121, 232 };
    const float widths[3] = { 102, 88, 68 };
    // The column comes from k % 3 and the width from the row k / 3. For k = 4 that is x = 121, y =
    // 85 and width 88.
    for (int32_t k = 0; k < kTreeGroupButtons; ++k)
        treeGroupButtons[k] = make(columns[k % 3], static_cast<float>(60 + 25 * (k / 3)), widths[k / 3], 22);
}

// Locked while the viewer is in the game, or while the selected world's event flag is nonzero.
// Without a select panel or world, only the game check counts.
bool CPlacementPalette::EditLocked() const
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    const CWorldData* world = select != nullptr ? select->selectedWorld : nullptr;
    return IsViewerInGame() || (world != nullptr && world->EventFlag() != 0);
}

void CPlacementPalette::ResetTabs()
{
    category = 0;
    for (DungeonSide& side : dungeons)
        side.sizeTab = 0;
}

// The mode comes from the select panel, and is 0 when there is none. Mode 0 rebuilds the field
// entries and modes 1 and 2 rebuild dungeon mode - 1. Any other mode only changes what is shown.
void CPlacementPalette::RebuildEntries()
{
    // The field view, hidden in the other modes, hears of a world or mode change here: it puts its
    // held object back before the field is left.
    if (const FieldViewHooks& hooks = GetFieldViewHooks(); hooks.followSelection != nullptr)
        hooks.followSelection();
    BuildRoomCatalogue();
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    const int32_t mode = select != nullptr ? select->mapMode : 0;
    ShowMode(mode);
    if (mode == 0)
        RebuildFieldEntries();
    else if (mode == 1 || mode == 2)
        RebuildRoomButtons(mode - 1);
}

// Mode 0 shows the field controls and mode d + 1 shows dungeon d. Any other value, such as -1 from
// ShowWithoutWorld, hides all of them.
void CPlacementPalette::ShowMode(int32_t mode)
{
    for (CControl* control : fieldControls)
        control->hidden = mode == 0 ? 0 : 1;
    for (int32_t d = 0; d < kDungeons; ++d)
        for (CControl* control : dungeons[d].controls)
            control->hidden = mode == d + 1 ? 0 : 1;
}

// Needs a field on the selected world and controls that Open has created; otherwise nothing
// changes.
void CPlacementPalette::RebuildFieldEntries()
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    const CWorldData* world = select != nullptr ? select->selectedWorld : nullptr;
    const CFieldLayout* field = world != nullptr ? world->Field() : nullptr;
    if (field == nullptr || categoryTabControl == nullptr)
        return;
    const int32_t fieldType = field->GetFieldType();
    const bool ruins = fieldType == kFieldRuins;
    // The two tree tabs exclude each other, so a field shows five of the six category tabs.
    categoryTabs[FIELD_CATEGORY_TREES]->hidden = ruins ? 1 : 0;
    categoryTabs[FIELD_CATEGORY_TREE_GROUPS]->hidden = ruins ? 0 : 1;
    // A category the field does not have falls back to the first.
    if (categoryTabs[category]->hidden != 0)
        category = 0;
    categoryTabControl->LayoutTabs();
    categoryTabControl->SelectTab(category);
    // When locked, every button stays disabled here, because UpdateEnabledStates returns early
    // when editing is locked.
    const uint8_t enabled = EditLocked() ? 0 : 1;
    // Hiding every member first keeps any button that no entry claims below out of sight.
    for (CToggleButton* button : fieldGroup->members) {
        button->hidden = 1;
        button->enabled = enabled;
    }
    entries = BuildFieldEntries(fieldType);
    fieldButtonEntries.clear();
    // Buttons used so far per object type, indexed by entry.type (1 to 4). BuildFieldEntries caps
    // each type at kIconButtons entries, so slot stays inside its row.
    int32_t used[5] = {};
    for (size_t index = 0; index < entries.size(); ++index) {
        const PaletteEntry& entry = entries[index];
        const int32_t cat = FieldEntryCategory(entry, fieldType);
        CImageToggleButton* button = nullptr;
        int32_t tooltip = kCategoryTabs[cat].tooltip;
        if (cat == FIELD_CATEGORY_SPAWN) {
            button = spawnPointButton;
            button->SetImage(nullptr, 0.390625f, 0.46484375f, 0.421875f, 0.49609375f);
        } else if (cat == FIELD_CATEGORY_TREE_GROUPS) {
            // The entry's variant is its tree template index, so it picks both the button and its
            // picture.
            button = treeGroupButtons[entry.variant];
            const float* uv = kTreeGroupUv[entry.variant];
            button->SetImage(nullptr, uv[0], uv[1], uv[2], uv[3]);
            // A tree group's width holds its part count, which chooses the tooltip.
            tooltip = TreeGroupTooltip(entry.width);
        } else {
            int32_t& slot = used[entry.type];
            button = iconButtons[entry.type - 1][slot++];
            if (const FieldIconRect* r = FieldObjectIconRect(entry.type, fieldType, entry.variant))
                button->SetImage(nullptr, r->x / kSheet, r->y / kSheet, (r->x + r->w) / kSheet, (r->y + r->h) / kSheet);
        }
        button->tooltip = Text(tooltip);
        button->hidden = cat == category ? 0 : 1;
        // OnControl looks the pressed button up here to find the entry index it selects.
        fieldButtonEntries.emplace_back(button, static_cast<int32_t>(index));
    }
}

void CPlacementPalette::UpdateEnabledStates()
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select == nullptr || EditLocked())
        return;
    if (select->mapMode == 0)
        UpdateFieldEnabled();
    else if (select->mapMode == 1 || select->mapMode == 2)
        UpdateRoomEnabled(select->mapMode - 1);
}

// The held object is placed into the field for the life of held, so the counts include it. The
// destructor unlinks it when the function returns.
void CPlacementPalette::UpdateFieldEnabled()
{
    const CWorldData* world = g_pAreaSelectPanel->selectedWorld;
    CFieldLayout* field = world != nullptr ? world->Field() : nullptr;
    if (field == nullptr)
        return;
    const int32_t fieldType = field->GetFieldType();
    const FieldViewHooks& hooks = GetFieldViewHooks();
    // The held object counts against the limits while the buttons are judged.
    const CHeldObjectEntered held(field, hooks.heldObject != nullptr ? hooks.heldObject(field) : nullptr);
    // Only visible buttons with a valid index are judged. Hidden buttons keep whatever state they
    // had.
    for (const auto& [button, index] : fieldButtonEntries)
        if (button->hidden == 0 && index >= 0 && index < static_cast<int32_t>(entries.size()))
            button->enabled = IsFieldEntryEnabled(entries[static_cast<size_t>(index)], *field, fieldType) ? 1 : 0;
}

// A world with a field shows tabs 0 and 1. One without a field shows tabs 1 and 2, with tab 1
// captioned differently.
void CPlacementPalette::SetWorldTabs(CWorldData* world)
{
    if (world == nullptr || modeTabControl == nullptr)
        return;
    if (world->Field() != nullptr) {
        modeTabs[0]->hidden = 0;
        modeTabs[0]->caption = Text(129);
        modeTabs[1]->hidden = 0;
        modeTabs[1]->caption = Text(131);
        modeTabs[2]->hidden = 1;
    } else {
        modeTabs[0]->hidden = 1;
        modeTabs[1]->hidden = 0;
        modeTabs[1]->caption = Text(343);
        modeTabs[2]->hidden = 0;
        modeTabs[2]->caption = Text(131);
    }
    modeTabControl->LayoutTabs();
    modeTabControl->SelectTab(world->Dungeon2() != nullptr ? 1 : 0);
}

void CPlacementPalette::ClearFieldSelection()
{
    if (fieldGroup != nullptr)
        fieldGroup->SetAll(0);
}

// Removing and appending a view moves it above the others, so the row gives the order from bottom
// to top. Mode 0 appends views 1, 2 and then 0. The palette is appended last, above all of them.
// The mode must be 0 to 2 to index kOrders.
void CPlacementPalette::Restack(int32_t mode)
{
    CAreaEditorWindow* editor = g_pAreaEditorWindow;
    if (editor == nullptr)
        return;
    // Bottom to top; the mode's view comes last of the three.
    static const int32_t kOrders[3][3] = { { 1, 2, 0 }, { 2, 0, 1 }, { 0, 1, 2 } };
    for (int32_t m : kOrders[mode]) {
        CWindowBase* view = MapViewOf(m).window;
        if (view == nullptr)
            continue;
        editor->RemoveChild(view);
        editor->AppendChild(view);
        if (m == mode)
            EndOpening(view);
    }
    editor->RemoveChild(this);
    editor->AppendChild(this);
    editor->SetActivePanel(this);
    if (g_pMapToolPalette != nullptr)
        g_pMapToolPalette->UpdateStates();
}

// Controls are checked in order: mode tabs, then category tabs, then field buttons, and anything
// else goes to OnRoomControl.
void CPlacementPalette::OnControl(CControl* control)
{
    CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select == nullptr || control == nullptr)
        return;
    for (int32_t m = 0; m < 3; ++m) {
        if (control != modeTabs[m])
            continue;
        // The select panel's mode changes first, because Restack and UpdateEnabledStates read it
        // through MapViewOf and select->mapMode.
        select->SetMapMode(m);
        Restack(m);
        UpdateEnabledStates();
        FocusFirstControl();
        return;
    }
    for (int32_t c = 0; c < FIELD_CATEGORY_COUNT; ++c) {
        if (control != categoryTabs[c])
            continue;
        category = static_cast<uint8_t>(c);
        // A category change goes through RebuildEntries, so the field view's followSelection hook
        // runs and the room catalogue is rebuilt as well.
        RebuildEntries();
        UpdateEnabledStates();
        FocusFirstControl();
        return;
    }
    for (const auto& [button, index] : fieldButtonEntries) {
        if (control != button)
            continue;
        // A pick that arrives after the viewer entered the game (or on an event world) does nothing.
        if (EditLocked()) {
            // Resetting the button's state undoes the toggle the press made, so no button stays
            // shown as picked.
            button->state = 0;
            return;
        }
        selectedEntry = static_cast<int8_t>(index);
        // The edit tool is set before the hook arms the new object, and the field map view is
        // activated only after that.
        select->SetEditTool(1);
        if (const FieldViewHooks& hooks = GetFieldViewHooks(); hooks.armNewObject != nullptr)
            hooks.armNewObject();
        if (g_pAreaEditorWindow != nullptr && MapViewOf(0).window != nullptr)
            g_pAreaEditorWindow->ActivatePanelAfter(this, MapViewOf(0).window);
        return;
    }
    OnRoomControl(control);
}

// Acts only while the panel has focus, the application is active and the click lands inside the
// client area. It resets the current mode's tool to 0: the edit tool in field mode, the floor tool
// in the others.
void CPlacementPalette::OnRButtonDown(float px, float py)
{
    CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select == nullptr || focused == 0 || !ui::IsAppActive()
        || !HitTestClient(static_cast<int32_t>(px), static_cast<int32_t>(py)))
        return;
    if (select->mapMode == 0)
        select->SetEditTool(0);
    else
        select->SetFloorTool(0);
}

void CPlacementPalette::Draw()
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    // Font queues are reset before the batch and flushed after it, so the panel's text is drawn
    // over its background and frame.
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    g_pPrimitiveBatcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    g_pPrimitiveBatcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    // Controls are drawn only while the area editor has an area. Tooltips are drawn last, after
    // the atlas is bound.
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->area != nullptr)
        DrawAllControls();
    ui::BindAtlas();
    DrawTooltips();
}
