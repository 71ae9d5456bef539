/*
 * Builds the status panel's two label sets once, in the constructor: one for a field and one for a
 * dungeon floor, each a run of captions paired with value labels made from the panel's own text
 * buffers. Refresh picks the set by the select panel's map mode, hides the other set and writes
 * the selected world's values into the buffers. Two captions are also swapped by index depending
 * on the field type or dungeon kind. Draw shows the labels only while the editor has a world
 * selected. The one live panel is reached through g_pAreaInfoPanel, which the constructor sets and
 * the destructor clears only while it still points here.
 */
#include "editor/AreaInfoPanel.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "ui/controls/Label.h"
#include "ui/window/UiFrame.h"

#include <cstdio>

CAreaInfoPanel* g_pAreaInfoPanel = nullptr;

namespace {

constexpr uint32_t kCaptionColour = 0xFFFFFFFF;
constexpr uint32_t kValueColour = 0xFF5588FF;

const char* Text(int32_t n)
{
    // A missing text comes back as null and is turned into an empty string, so labels and the
    // snprintf calls never take a null pointer.
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

// One row of the panel: two captions with their values; a value buffer of null ends the row early.
struct Row {
    float y;
    int32_t leftCaption;
    char* leftValue;
    int32_t rightCaption;
    char* rightValue;
};

// Adds the caption at x 4 and the value at x 94, then the right caption at 168 and its value at
// 258. Refresh reaches labels by position, so this order is fixed: the three full field rows give
// 12 labels, and fieldLabels[10] is the right caption of the third row (text 334).
void AddRow(CWindowBase* panel, std::vector<CLabel*>& set, const Row& row)
{
    set.push_back(CreateLabel(panel, 4, row.y, Text(row.leftCaption), kCaptionColour, 1));
    set.push_back(CreateLabel(panel, 94, row.y, row.leftValue, kValueColour, 1));
    if (row.rightValue == nullptr)
        return;
    set.push_back(CreateLabel(panel, 168, row.y, Text(row.rightCaption), kCaptionColour, 1));
    set.push_back(CreateLabel(panel, 258, row.y, row.rightValue, kValueColour, 1));
}

template <size_t N>
void FormatCount(char (&out)[N], int32_t count)
{
    // Text 351 is the format string, with one int argument; snprintf cuts a longer result to the N
    // bytes of the buffer.
    std::snprintf(out, N, Text(351), count);
}

template <size_t N>
void FormatAgainst(char (&out)[N], int32_t count, int32_t limit)
{
    // Text 352 is the format string, with the count and then the limit as its two int arguments.
    std::snprintf(out, N, Text(352), count, limit);
}

template <size_t N>
void CopyText(char (&out)[N], int32_t text)
{
    // The text goes through "%s" so any percent sign in it is printed rather than read as a
    // format.
    std::snprintf(out, N, "%s", Text(text));
}

int32_t DungeonKindText(int32_t kind)
{
    // Kinds 0 to 3, 8 and 10 map to texts 355 to 360; any other kind gives -1, which
    // RefreshDungeon shows as an empty value.
    switch (kind) {
    case 0: return 355;
    case 1: return 356;
    case 2: return 357;
    case 3: return 358;
    case 8: return 359;
    case 10: return 360;
    default: return -1;
    }
}

// A floor with no room, or with a single marked room, has no slot left for portals or item objects.
bool FloorTakesNoMore(const CDungeonFloor& floor)
{
    const auto& rooms = floor.Rooms();
    return rooms.empty() || (rooms.size() == 1 && rooms.front()->mark != 0);
}

} // namespace

CAreaInfoPanel::CAreaInfoPanel()
{
    g_pAreaInfoPanel = this;
    const Row fieldRows[] = {
        { 4, 329, fieldTypeText, 330, spawnPointText },
        { 22, 331, type1Text, 332, subObjectText },
        { 40, 333, baseObjectText, 334, treeText },
    };
    for (const Row& row : fieldRows)
        AddRow(this, fieldLabels, row);
    // The crystal row has no right column, so dungeonLabels holds 10 labels against the 12 of
    // fieldLabels, and dungeonLabels[0] is the first row's left caption.
    const Row dungeonRows[] = {
        { 4, 335, dungeonKindText, 336, roomText },
        { 22, 330, portalText, 337, itemObjectText },
        { 42, 338, crystalText, 0, nullptr },
    };
    for (const Row& row : dungeonRows)
        AddRow(this, dungeonLabels, row);
}

CAreaInfoPanel::~CAreaInfoPanel()
{
    if (g_pAreaInfoPanel == this)
        g_pAreaInfoPanel = nullptr;
}

CAreaInfoPanel* CreateAreaInfoPanel(CWindowBase* owner)
{
    // The panel is only built and given its owner here; opening it is left to the caller.
    auto* panel = new CAreaInfoPanel();
    panel->owner = owner;
    return panel;
}

void RefreshAreaInfoPanel()
{
    if (g_pAreaInfoPanel != nullptr)
        g_pAreaInfoPanel->Refresh();
}

void CAreaInfoPanel::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = PanelRunningPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    // 340 by 84 holds the rows at y 4 to 42 and the right value column at x 258. The contents
    // start at alpha 0 while the background is fully opaque (1.0, byte 255).
    SetSize(340, 84);
    alpha = 0.0f;
    alphaByte = 0;
    backgroundAlpha = 1.0f;
    backgroundAlphaByte = 255;
    caption = Text(328);
}

void CAreaInfoPanel::Draw()
{
    if (g_pPrimitiveBatcher == nullptr)
        return;
    // The font queues are reset before the batch and flushed after it ends, around the frame and
    // the controls drawn inside it.
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->ResetQueues();
    g_pPrimitiveBatcher->Begin(130);
    DrawClientBackground();
    DrawFrame();
    // Background and frame always draw; the labels only while the editor exists and worldSelected
    // is nonzero.
    if (g_pAreaEditorWindow != nullptr && g_pAreaEditorWindow->worldSelected != 0)
        DrawControls();
    g_pPrimitiveBatcher->End();
    if (g_pFontRenderer != nullptr)
        g_pFontRenderer->Flush();
    ui::BindAtlas();
}

void CAreaInfoPanel::ShowSet(std::vector<CLabel*>& set, bool shown)
{
    for (CLabel* label : set)
        label->hidden = shown ? 0 : 1;
}

void CAreaInfoPanel::Refresh()
{
    const CAreaSelectPanel* select = g_pAreaSelectPanel;
    if (select == nullptr)
        return;
    // Mode 0 is the field, and modes 1 and 2 are the two dungeons. Any other mode changes nothing,
    // and both sets keep their visibility.
    if (select->mapMode == 0) {
        ShowSet(fieldLabels, true);
        ShowSet(dungeonLabels, false);
        RefreshField();
    } else if (select->mapMode == 1 || select->mapMode == 2) {
        ShowSet(dungeonLabels, true);
        ShowSet(fieldLabels, false);
        RefreshDungeon(select->mapMode);
    }
}

void CAreaInfoPanel::RefreshField()
{
    const CWorldData* world = g_pAreaSelectPanel->selectedWorld;
    // With no selected world the buffers keep the values of the last refresh.
    if (world == nullptr)
        return;
    const int32_t type = world->Settings().fieldType;
    // A type outside 0 to kFieldTypeCount-1 leaves the value empty; for example, type 2 shows text
    // 341.
    if (type >= 0 && type < kFieldTypeCount)
        CopyText(fieldTypeText, 339 + type);
    else
        fieldTypeText[0] = '\0';
    // The tree row's caption (fieldLabels[10]) reads text 353 for field type 1 and 354 for every
    // other type.
    fieldLabels[10]->text = Text(type == 1 ? 353 : 354);
    // A world without a field (only dungeons) has nothing placed on one.
    const CFieldLayout* field = world->Field();
    FormatCount(spawnPointText, field != nullptr ? field->CountSpawnPoints() : 0);
    // Without a field every count is 0 but still shown against its limit, for example 0 against 20
    // for type1Text.
    FormatAgainst(type1Text, field != nullptr ? field->CountType1Objects() : 0, kType1Limit);
    FormatAgainst(subObjectText, field != nullptr ? field->CountSubObjects() : 0, kSubObjectLimit);
    FormatAgainst(baseObjectText, field != nullptr ? field->CountBaseObjects() : 0, kBaseObjectLimit);
    FormatAgainst(treeText, field != nullptr ? field->CountTrees() : 0, kTreeLimit);
}

void CAreaInfoPanel::RefreshDungeon(int32_t mode)
{
    const CWorldData* world = g_pAreaSelectPanel->selectedWorld;
    if (world == nullptr)
        return;
    // Mode 1 reads Dungeon1 and any other mode Dungeon2; a missing dungeon leaves all dungeon
    // buffers as they were.
    const CDungeonLayout* dungeon = mode == 1 ? world->Dungeon1() : world->Dungeon2();
    if (dungeon == nullptr)
        return;
    const int32_t kind = dungeon->Kind();
    // The first caption becomes text 329 for kind 8 and stays 335 for the other kinds.
    dungeonLabels[0]->text = Text(kind == 8 ? 329 : 335);
    const int32_t kindText = DungeonKindText(kind);
    if (kindText >= 0)
        CopyText(dungeonKindText, kindText);
    else
        dungeonKindText[0] = '\0';
    CopyText(crystalText, dungeon->HasRoomObjectType6() ? 361 : 362);
    // The floor is the one the map view of this mode currently shows.
    CDungeonFloor* floor = dungeon->Floor(MapViewOf(mode).floor);
    if (floor == nullptr) {
        // The kind and crystal values were already written; only the three per-floor values are
        // emptied.
        roomText[0] = portalText[0] = itemObjectText[0] = '\0';
        return;
    }
    FormatAgainst(roomText, static_cast<int32_t>(floor->Rooms().size()), kRoomLimit);
    // The slot updates run on every floor, but a full floor forces the free count to 0, so the
    // limit shown equals the count. For example, 3 portals with 2 free slots show 3 against 5,
    // while on a full floor they show 3 against 3.
    const bool full = FloorTakesNoMore(*floor);
    floor->UpdateFreePortalSlots();
    const int32_t freePortals = full ? 0 : floor->FreePortalSlots();
    const int32_t portals = floor->CountPortals();
    FormatAgainst(portalText, portals, portals + freePortals);
    floor->UpdateFreeObjectSlots();
    const int32_t freeObjects = full ? 0 : floor->FreeObjectSlots();
    const int32_t items = floor->CountItemObjects();
    FormatAgainst(itemObjectText, items, items + freeObjects);
}
