// The editor's information panel over a world of the fixture slot: what it shows for the field and
// for a dungeon floor, how it follows the map mode and the clear commands, and what it draws.
#include "EditorBench.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "area/RoomObject.h"
#include "editor/AreaInfoPanel.h"
#include "ui/controls/Label.h"

#include <cstdio>

namespace {

using Kind = CAreaEditorWindow::Kind;

std::string Count(int32_t n)
{
    char text[32];
    std::snprintf(text, sizeof text, GetText(351), n);
    return text;
}

std::string Against(int32_t n, int32_t limit)
{
    char text[32];
    std::snprintf(text, sizeof text, GetText(352), n, limit);
    return text;
}

class InfoPanelBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        panel = g_pAreaInfoPanel;
        ASSERT_NE(panel, nullptr);
        LoadSlot(editor);
        // A world with a field and a first dungeon of several floors, and no second dungeon: it
        // opens on its field.
        for (CWorldData* w : editor->area->Worlds())
            if (w->Field() != nullptr && w->Dungeon1() != nullptr && w->Dungeon2() == nullptr
                && w->Dungeon1()->FloorCount() > 1)
                world = w;
        ASSERT_NE(world, nullptr);
        g_pAreaSelectPanel->SelectWorld(world);
        ASSERT_EQ(g_pAreaSelectPanel->mapMode, 0);
    }

    // Label texts of a set, by index.
    static std::string At(const std::vector<CLabel*>& set, size_t i) { return set.at(i)->text; }
    static bool AllHidden(const std::vector<CLabel*>& set, int32_t hidden)
    {
        return std::all_of(set.begin(), set.end(), [&](const CLabel* l) { return l->hidden == hidden; });
    }
    // Pixels of the values' blue in a box of the panel's client area (as last drawn): the glyphs'
    // edges blend it with the grey background, the captions are white.
    int ValuePixels(int32_t left, int32_t top, int32_t w, int32_t h)
    {
        int n = 0;
        const int32_t x0 = static_cast<int32_t>(panel->clientX) + left, y0 = static_cast<int32_t>(panel->clientY) + top;
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x)
            {
                const uint32_t c = Probe(x, y);
                const int32_t r = static_cast<int32_t>(c >> 16), g = static_cast<int32_t>((c >> 8) & 0xFF),
                              b = static_cast<int32_t>(c & 0xFF);
                n += b > r + 40 && b > g + 16;
            }
        return n;
    }

    CAreaEditorWindow* editor = nullptr;
    CAreaInfoPanel* panel = nullptr;
    CWorldData* world = nullptr;
};

TEST_F(InfoPanelBench, FieldShowsItsTypeAndCountsAgainstTheirLimits)
{
    CFieldLayout* field = world->Field();
    ASSERT_GT(field->CountType1Objects() + field->CountSubObjects() + field->CountBaseObjects(), 0);
    const int32_t type = world->Settings().fieldType;
    EXPECT_EQ(AllHidden(panel->fieldLabels, 0), true);
    EXPECT_EQ(AllHidden(panel->dungeonLabels, 1), true);
    const struct {
        size_t label;
        std::string text;
    } shown[] = {
        { 0, GetText(329) },
        { 1, GetText(339 + type) },
        { 2, GetText(330) },
        { 3, Count(field->CountSpawnPoints()) },
        { 4, GetText(331) },
        { 5, Against(field->CountType1Objects(), 20) },
        { 6, GetText(332) },
        { 7, Against(field->CountSubObjects(), 30) },
        { 8, GetText(333) },
        { 9, Against(field->CountBaseObjects(), 35) },
        { 10, GetText(type == 1 ? 353 : 354) },
        { 11, Against(field->CountTrees(), 35) },
    };
    for (const auto& s : shown)
        EXPECT_EQ(At(panel->fieldLabels, s.label), s.text) << "label " << s.label;

    // The trees caption follows the field type: walls on type 1, trees on every other.
    for (int32_t t : { 1, 0, 11 }) {
        world->Settings().fieldType = static_cast<uint8_t>(t);
        panel->Refresh();
        EXPECT_EQ(At(panel->fieldLabels, 1), GetText(339 + t));
        EXPECT_EQ(At(panel->fieldLabels, 10), GetText(t == 1 ? 353 : 354)) << "type " << t;
    }
    world->Settings().fieldType = static_cast<uint8_t>(type);

    // Clearing the field refreshes the panel: only types 0 and 7 stay, none of them counted here.
    editor->OnMessageBoxResult(2, Kind::KIND_CLEAR_FIELD);
    EXPECT_EQ(At(panel->fieldLabels, 3), Count(0));
    EXPECT_EQ(At(panel->fieldLabels, 5), Against(0, 20));
    EXPECT_EQ(At(panel->fieldLabels, 7), Against(0, 30));
    EXPECT_EQ(At(panel->fieldLabels, 9), Against(0, 35));
    EXPECT_EQ(At(panel->fieldLabels, 11), Against(0, 35));
}

TEST_F(InfoPanelBench, FloorShowsRoomsPortalsAndItemsWithTheFreeSlotsAndTheCrystal)
{
    const std::string fieldTrees = At(panel->fieldLabels, 11);
    CDungeonLayout* dungeon = world->Dungeon1();
    const int32_t kind = dungeon->Kind();
    g_pAreaSelectPanel->SetMapMode(1);
    // The sets swap; the hidden one keeps its texts.
    EXPECT_TRUE(AllHidden(panel->fieldLabels, 1));
    EXPECT_TRUE(AllHidden(panel->dungeonLabels, 0));
    EXPECT_EQ(At(panel->fieldLabels, 11), fieldTrees);

    CDungeonFloor* floor = dungeon->Floor(MapViewOf(1).floor);
    ASSERT_NE(floor, nullptr);
    ASSERT_GT(floor->Rooms().size(), 1u);
    floor->UpdateFreePortalSlots();
    floor->UpdateFreeObjectSlots();
    const int32_t portals = floor->CountPortals(), items = floor->CountItemObjects();
    const int32_t freePortals = floor->FreePortalSlots(), freeObjects = floor->FreeObjectSlots();
    ASSERT_GT(freePortals + freeObjects, 0) << "the fixture floor must have slots left";
    ASSERT_FALSE(dungeon->HasRoomObjectType6()) << "the fixture dungeon has no virus crystal";
    const struct {
        size_t label;
        std::string text;
    } shown[] = {
        { 0, GetText(kind == 8 ? 329 : 335) },
        { 2, GetText(336) },
        { 3, Against(static_cast<int32_t>(floor->Rooms().size()), 15) },
        { 4, GetText(330) },
        { 5, Against(portals, portals + freePortals) },
        { 6, GetText(337) },
        { 7, Against(items, items + freeObjects) },
        { 8, GetText(338) },
        { 9, GetText(362) },
    };
    for (const auto& s : shown)
        EXPECT_EQ(At(panel->dungeonLabels, s.label), s.text) << "label " << s.label;

    // The kind's name, and the first caption of kind 8.
    const struct {
        int32_t kind, name, caption;
    } kinds[] = { { 0, 355, 335 }, { 1, 356, 335 }, { 2, 357, 335 }, { 3, 358, 335 }, { 8, 359, 329 }, { 10, 360, 335 } };
    for (const auto& k : kinds) {
        dungeon->SetKind(k.kind);
        panel->Refresh();
        EXPECT_EQ(At(panel->dungeonLabels, 1), GetText(k.name)) << "kind " << k.kind;
        EXPECT_EQ(At(panel->dungeonLabels, 0), GetText(k.caption)) << "kind " << k.kind;
    }
    dungeon->SetKind(kind);

    // A virus crystal on another floor counts for the whole dungeon.
    CDungeonFloor* other = dungeon->Floor(MapViewOf(1).floor == 0 ? 1 : 0);
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(other->Rooms().empty());
    auto* virus = new CRoomObject();
    virus->type = 6;
    other->Rooms().front()->AddObject(virus);
    panel->Refresh();
    EXPECT_EQ(At(panel->dungeonLabels, 9), GetText(361));

    // A floor left with one marked room has no free slot: its limits are the counts themselves.
    for (CDungeonRoom* room : floor->Rooms())
        room->mark = 0;
    floor->Rooms().front()->mark = 1;
    editor->OnMessageBoxResult(2, Kind::KIND_CLEAR_FLOOR);
    ASSERT_EQ(floor->Rooms().size(), 1u);
    floor->UpdateFreePortalSlots();
    floor->UpdateFreeObjectSlots();
    ASSERT_GT(floor->FreePortalSlots() + floor->FreeObjectSlots(), 0);
    const int32_t p = floor->CountPortals(), n = floor->CountItemObjects();
    EXPECT_EQ(At(panel->dungeonLabels, 3), Against(1, 15));
    EXPECT_EQ(At(panel->dungeonLabels, 5), Against(p, p));
    EXPECT_EQ(At(panel->dungeonLabels, 7), Against(n, n));

    // Back on the field the field set shows again.
    g_pAreaSelectPanel->SetMapMode(0);
    EXPECT_TRUE(AllHidden(panel->fieldLabels, 0));
    EXPECT_TRUE(AllHidden(panel->dungeonLabels, 1));
}

TEST_F(InfoPanelBench, DrawsTheValuesOfTheShownSetOnlyWhileAWorldIsSelected)
{
    RunFrames(30);
    // The trees value (right column, third row) is drawn on the field only.
    const int trees = ValuePixels(258, 40, 80, 16);
    EXPECT_GT(trees, 0);
    g_pAreaSelectPanel->SetMapMode(1);
    RunFrames(2);
    EXPECT_EQ(ValuePixels(258, 40, 80, 16), 0);
    EXPECT_GT(ValuePixels(94, 4, 240, 60), 0) << "the floor's values";
    // No world: no labels at all.
    g_pAreaSelectPanel->SelectWorld(nullptr);
    RunFrames(2);
    EXPECT_EQ(ValuePixels(0, 0, 336, 64), 0);
}

} // namespace
