// The placement palette in the editor over a world of the fixture slot: its mode and world tabs,
// the field categories, room picks by clicks that arm the floor view through its hook, the room
// buttons' enabling against the floor in the area data, the edit lock, and the room icons.
#include "EditorBench.h"

#include "app/DisplayDevice.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/FieldLayout.h"
#include "area/RoomAttrMap.h"
#include "editor/PlacementPalette.h"
#include "platform/gfx/Device.h"
#include "ui/controls/TabControl.h"
#include "ui/window/TextureCache.h"

#include <algorithm>
#include <cstring>

namespace {

struct FloorViewSpy {
    static inline int32_t pickedMode = -1;
    static inline CCatalogueEntry* picked = nullptr;
    static inline CDungeonRoom* dragged = nullptr;
};

// Whether the two models' attribute maps give the same floor plan.
bool SameFloorPlan(const char* a, const char* b)
{
    const CRoomAttrMap* first = GetRoomAttrCache().Find(a);
    const CRoomAttrMap* second = GetRoomAttrCache().Find(b);
    if (first == nullptr || second == nullptr)
        return first == second;
    const std::vector<OutlineVertex>& u = first->OutlineVertices();
    const std::vector<OutlineVertex>& v = second->OutlineVertices();
    return u.size() == v.size() && std::memcmp(u.data(), v.data(), u.size() * sizeof(OutlineVertex)) == 0;
}

class PlacementBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        FloorViewSpy::pickedMode = -1;
        FloorViewSpy::picked = nullptr;
        FloorViewSpy::dragged = nullptr;
        FloorViewHooks hooks;
        hooks.setPickedEntry = [](int32_t mode, CCatalogueEntry* entry) {
            FloorViewSpy::pickedMode = mode;
            FloorViewSpy::picked = entry;
        };
        hooks.draggedRoom = [](int32_t) { return FloorViewSpy::dragged; };
        SetFloorViewHooks(hooks);
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        palette = g_pPlacementPalette;
        ASSERT_NE(palette, nullptr);
        LoadSlot(editor);
        for (CWorldData* w : editor->area->Worlds())
            if (w->Field() != nullptr && w->Dungeon1() != nullptr && world == nullptr)
                world = w;
        ASSERT_NE(world, nullptr);
        g_pAreaSelectPanel->SelectWorld(world);
        RunFrames(2);
    }
    void TearDown() override
    {
        SetFloorViewHooks({});
        // Stand-in views go with the editor; no link may outlive them.
        for (int32_t m = 0; m < kMapModeCount; ++m)
            MapViewOf(m) = {};
        EditorBench::TearDown();
    }

    void ClickControl(const CControl* control)
    {
        ASSERT_EQ(control->hidden, 0);
        Click(static_cast<int32_t>(palette->clientX + control->x) + control->width / 2,
              static_cast<int32_t>(palette->clientY + control->y) + control->height / 2);
    }
    // The shown room buttons of the first dungeon's current size tab.
    std::vector<CImageToggleButton*> ShownRoomButtons(int32_t d = 0)
    {
        std::vector<CImageToggleButton*> out;
        for (auto& row : palette->dungeons[d].roomButtons)
            for (CImageToggleButton* b : row)
                if (b->hidden == 0)
                    out.push_back(b);
        return out;
    }

    CAreaEditorWindow* editor = nullptr;
    CPlacementPalette* palette = nullptr;
    CWorldData* world = nullptr;
};

TEST_F(PlacementBench, ModeTabsShowTheMapModesControls)
{
    EXPECT_EQ(g_pAreaSelectPanel->mapMode, world->Dungeon2() != nullptr ? 1 : 0);
    palette->OnControl(palette->modeTabs[0]);
    EXPECT_EQ(std::string(palette->modeTabs[0]->caption), GetText(129));
    EXPECT_EQ(std::string(palette->modeTabs[1]->caption), GetText(131));
    EXPECT_EQ(palette->modeTabs[2]->hidden, world->Dungeon2() != nullptr ? 0 : 1);
    // Field mode: the category tabs with the spawn point shown, nothing of the dungeons.
    EXPECT_EQ(palette->categoryTabControl->hidden, 0);
    EXPECT_EQ(palette->spawnPointButton->hidden, 0);
    EXPECT_EQ(palette->dungeons[0].sizeTabControl->hidden, 1);
    const bool ruins = world->Field()->GetFieldType() == 1;
    EXPECT_EQ(palette->categoryTabs[FIELD_CATEGORY_TREES]->hidden, ruins ? 1 : 0);
    EXPECT_EQ(palette->categoryTabs[FIELD_CATEGORY_TREE_GROUPS]->hidden, ruins ? 0 : 1);
    // A category tab shows its own buttons, one per entry of the field's table.
    palette->OnControl(palette->categoryTabs[FIELD_CATEGORY_SUB]);
    EXPECT_EQ(palette->spawnPointButton->hidden, 1);
    int32_t count = 0;
    GetFieldObjectDefs(2, world->Field()->GetFieldType(), &count);
    for (int32_t i = 0; i < CPlacementPalette::kIconButtons; ++i)
        EXPECT_EQ(palette->iconButtons[1][i]->hidden, i < count ? 0 : 1) << i;
    // A field pick arms the place tool with its entry; a right press in the palette disarms it.
    ClickControl(palette->iconButtons[1][1]);
    EXPECT_EQ(g_pAreaSelectPanel->editTool, 1);
    ASSERT_GE(palette->selectedEntry, 0);
    EXPECT_EQ(palette->entries[static_cast<size_t>(palette->selectedEntry)].type, 2);
    EXPECT_EQ(palette->entries[static_cast<size_t>(palette->selectedEntry)].variant, 1);

    // An event on the world locks every field entry; UpdateEnabledStates leaves them so.
    const uint32_t eventFlag = world->EventFlag();
    ASSERT_EQ(eventFlag, 0u) << "the fixture world has no event";
    world->SetEventFlag(1);
    palette->RebuildEntries();
    palette->UpdateEnabledStates();
    for (const auto& [button, index] : palette->fieldButtonEntries)
        EXPECT_EQ(button->enabled, 0) << index;
    world->SetEventFlag(0);
    palette->RebuildEntries();
    palette->UpdateEnabledStates();
    EXPECT_EQ(palette->iconButtons[1][0]->enabled, 1);

    // Dungeon 1: its size tabs and the large rooms of its catalogue; the special tab stays hidden.
    palette->OnControl(palette->modeTabs[1]);
    EXPECT_EQ(g_pAreaSelectPanel->mapMode, 1);
    EXPECT_EQ(palette->spawnPointButton->hidden, 1);
    EXPECT_EQ(palette->categoryTabControl->hidden, 1);
    const auto& side = palette->dungeons[0];
    EXPECT_EQ(side.sizeTabControl->hidden, 0);
    EXPECT_EQ(side.sizeTabs[ROOM_LIST_SPECIAL]->hidden, 1);
    EXPECT_EQ(std::string(side.sizeTabs[ROOM_LIST_SPECIAL]->caption),
              GetText(world->Dungeon1()->Kind() == 8 ? 417 : 418));
    EXPECT_EQ(ShownRoomButtons().size(),
              std::min<size_t>(side.catalogue.List(ROOM_LIST_LARGE).size(), CPlacementPalette::kRoomButtons));
    EXPECT_EQ(editor->children.back(), palette) << "the palette stays above the views";
    palette->OnControl(side.sizeTabs[ROOM_LIST_SMALL]);
    EXPECT_EQ(ShownRoomButtons().size(), side.catalogue.List(ROOM_LIST_SMALL).size());
    EXPECT_EQ(side.sizeTabs[ROOM_LIST_SPECIAL]->hidden, 1);
    // The second dungeon's mode hides the first one's controls and its own special tab.
    palette->OnControl(palette->modeTabs[2]);
    EXPECT_EQ(palette->dungeons[1].sizeTabs[ROOM_LIST_SPECIAL]->hidden, 1);
    EXPECT_EQ(palette->dungeons[1].sizeTabControl->hidden, 0);
    EXPECT_EQ(side.sizeTabControl->hidden, 1);
}

TEST_F(PlacementBench, ARoomPickArmsTheFloorViewUnlessTheViewerIsInTheGame)
{
    palette->OnControl(palette->modeTabs[1]);
    const auto& side = palette->dungeons[0];
    ASSERT_GE(side.catalogue.List(ROOM_LIST_LARGE).size(), 3u);
    ClickControl(side.roomButtons[ROOM_LIST_LARGE][2]);
    EXPECT_EQ(FloorViewSpy::pickedMode, 1);
    EXPECT_EQ(FloorViewSpy::picked, side.catalogue.List(ROOM_LIST_LARGE)[2]);
    EXPECT_EQ(palette->GetPickedRoomEntry(), FloorViewSpy::picked);
    EXPECT_EQ(g_pAreaSelectPanel->floorTool, 1);
    // Another size tab keeps the catalogue, so the view's picked entry stays valid.
    palette->OnControl(side.sizeTabs[ROOM_LIST_MEDIUM]);
    EXPECT_EQ(side.catalogue.List(ROOM_LIST_LARGE)[2], FloorViewSpy::picked);
    EXPECT_EQ(palette->GetPickedRoomEntry(), FloorViewSpy::picked) << "hidden picks still count";
    // The catalogue's lookups the floor view uses, in the mode's dungeon only.
    const CCatalogueEntry* picked = FloorViewSpy::picked;
    EXPECT_EQ(palette->FindCatalogueEntry(picked->name, picked->variants.front().pattern), picked);
    // A right press in the palette ends place mode and releases the pick.
    MouseTo(static_cast<int32_t>(palette->clientX) + 5, static_cast<int32_t>(palette->clientY) + 140);
    palette->focused = 1;
    palette->OnRButtonDown(palette->clientX + 5, palette->clientY + 140);
    EXPECT_EQ(g_pAreaSelectPanel->floorTool, 0);
    EXPECT_EQ(palette->GetPickedRoomEntry(), nullptr);

    // The viewer entered the game: the rebuild disables every button, and a pick that still
    // reaches the palette arms nothing.
    viewerInGame = true;
    palette->RebuildEntries();
    for (CImageToggleButton* b : ShownRoomButtons())
        EXPECT_EQ(b->enabled, 0);
    FloorViewSpy::pickedMode = -1;
    CImageToggleButton* button = side.roomButtons[ROOM_LIST_MEDIUM][0];
    button->enabled = 1;
    ClickControl(button);
    EXPECT_EQ(FloorViewSpy::pickedMode, -1);
    EXPECT_EQ(g_pAreaSelectPanel->floorTool, 0);
    EXPECT_EQ(palette->GetPickedRoomEntry(), nullptr);
    viewerInGame = false;

    // Two buttons held at once (not by clicks): the lower button index wins over the list order.
    palette->RebuildEntries();
    palette->dungeons[0].roomButtons[ROOM_LIST_LARGE][1]->state = 1;
    palette->dungeons[0].roomButtons[ROOM_LIST_SMALL][0]->state = 1;
    EXPECT_EQ(palette->GetPickedRoomEntry(), side.catalogue.List(ROOM_LIST_SMALL)[0]);
    palette->dungeons[0].roomButtons[ROOM_LIST_MEDIUM][0]->state = 1;
    EXPECT_EQ(palette->GetPickedRoomEntry(), side.catalogue.List(ROOM_LIST_MEDIUM)[0]);
    palette->ClearRoomSelection();
    EXPECT_EQ(palette->GetPickedRoomEntry(), nullptr);
}

TEST_F(PlacementBench, RoomButtonsFollowTheFloorWithTheLiftedRoomCounted)
{
    palette->OnControl(palette->modeTabs[1]);
    CDungeonLayout* dungeon = world->Dungeon1();
    CDungeonFloor* floor = dungeon->Floor(MapViewOf(1).floor);
    ASSERT_NE(floor, nullptr);
    const auto& side = palette->dungeons[0];
    auto matchRules = [&] {
        for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k)
            for (int32_t i = 0; i < CPlacementPalette::kRoomButtons; ++i)
                if (side.roomButtons[k][i]->hidden == 0) {
                    EXPECT_EQ(side.roomButtons[k][i]->enabled != 0, CanPickRoomEntry(*side.roomEntries[k][i], *floor))
                        << side.roomEntries[k][i]->name;
                }
    };
    for (int32_t tab : { ROOM_LIST_LARGE, ROOM_LIST_MEDIUM, ROOM_LIST_SMALL }) {
        palette->OnControl(side.sizeTabs[tab]);
        matchRules();
    }
    // Up to 14 rooms, then a lifted room makes 15: every button goes off, and the lifted room is
    // left as it was.
    std::vector<CDungeonRoom*> added;
    while (floor->Rooms().size() < 14) {
        auto* room = new CDungeonRoom(floor, &dungeon->Grid());
        room->PlaceAt(0, 0, 1, 0);
        ASSERT_TRUE(floor->AddRoom(room, false));
        added.push_back(room);
    }
    palette->UpdateEnabledStates();
    EXPECT_TRUE(std::any_of(side.roomButtons[ROOM_LIST_SMALL], side.roomButtons[ROOM_LIST_SMALL] + 48,
                            [](const CImageToggleButton* b) { return b->hidden == 0 && b->enabled != 0; }));
    CDungeonRoom lifted(nullptr, nullptr);
    lifted.PlaceAt(40, 40, 1, 0);
    FloorViewSpy::dragged = &lifted;
    palette->UpdateEnabledStates();
    for (const auto& row : side.roomButtons)
        for (const CImageToggleButton* b : row)
            EXPECT_EQ(b->enabled, 0);
    EXPECT_EQ(floor->Rooms().size(), 14u);
    EXPECT_EQ(lifted.floor, nullptr);
    EXPECT_EQ(lifted.grid, nullptr);
    FloorViewSpy::dragged = nullptr;
    for (CDungeonRoom* room : added)
        floor->DeleteRoom(room);
    palette->UpdateEnabledStates();
    matchRules();
}

TEST_F(PlacementBench, RoomIconsAreRenderedOnceAndRetriedAfterAFailedLock)
{
    EXPECT_EQ(palette->iconsDirty, 0) << "the main menu's off-screen pass rendered them";
    auto& side = palette->dungeons[0];
    for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(side.iconTextures[k], nullptr);
        plat::gfx::Texture* texture = side.iconTextures[k]->texture;
        ASSERT_NE(texture, nullptr);
        const size_t entries = side.catalogue.List(k).size();
        const auto* bits = texture->Level(0)->Bits();
        const uint32_t pitch = texture->Level(0)->Pitch();
        for (size_t cell = 0; cell < 64; ++cell) {
            const size_t x0 = (cell % 8) * 32, y0 = (cell / 8) * 32;
            size_t coloured = 0;
            for (size_t y = y0; y < y0 + 30; ++y)
                for (size_t x = x0; x < x0 + 30; ++x) {
                    uint16_t p = 0;
                    std::memcpy(&p, bits + y * pitch + x * 2, 2);
                    coloured += p != 0xFFFF;
                }
            if (cell < entries)
                EXPECT_GT(coloured, 0u) << "cell " << cell;
            else
                EXPECT_EQ(coloured, 0u) << "cell " << cell;
        }
    }
    // With the back buffer held elsewhere the copy fails: the flag stays for the next frame.
    plat::gfx::Device* device = g_pD3DDevice;
    plat::gfx::Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&back), plat::gfx::Result::Ok);
    plat::gfx::LockedRect locked {};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), plat::gfx::Result::Ok);
    palette->iconsDirty = 1;
    palette->RenderRoomIconsIfDirty();
    EXPECT_EQ(palette->iconsDirty, 1);
    back->UnlockRect();
    back->Release();
    RunFrames(1);
    EXPECT_EQ(palette->iconsDirty, 0);
}

// Between loading an area and selecting a world the palette draws its mode tabs, greyed, and
// nothing of a mode: no tab panel of its own, no entry.
TEST_F(PlacementBench, WithAnAreaButNoWorldTheModeTabsShowGreyed)
{
    g_pAreaSelectPanel->SelectWorld(nullptr);
    RunFrames(2);
    EXPECT_EQ(palette->modeTabControl->hidden, 0);
    EXPECT_EQ(palette->modeTabControl->enabled, 0);
    EXPECT_EQ(palette->categoryTabControl->hidden, 1);
    for (const CToggleButton* button : palette->fieldGroup->members)
        EXPECT_EQ(button->hidden, 1);
    for (const auto& side : palette->dungeons) {
        EXPECT_EQ(side.sizeTabControl->hidden, 1);
        for (const auto& row : side.roomButtons)
            for (const CImageToggleButton* button : row)
                EXPECT_EQ(button->hidden, 1);
    }
    auto client = [&] {
        return Crop(static_cast<int32_t>(palette->clientX), static_cast<int32_t>(palette->clientY), 344, 150);
    };
    const std::vector<uint32_t> shown = client();
    palette->modeTabControl->hidden = 1;
    RunFrames(1);
    EXPECT_NE(client(), shown) << "the mode tabs are drawn";
    palette->modeTabControl->hidden = 0;

    // A world selected again brings its mode's controls back.
    g_pAreaSelectPanel->SelectWorld(world);
    EXPECT_EQ(palette->modeTabControl->enabled, 1);
    EXPECT_EQ(g_pAreaSelectPanel->mapMode == 0 ? palette->categoryTabControl->hidden : palette->dungeons[0].sizeTabControl->hidden, 0);
}

// Every room of every dungeon kind in the fixture draws its floor plan over the cell's background,
// whatever the quarter turn of its first variant, and two rooms of a list whose attribute maps
// differ never share an icon.
TEST_F(PlacementBench, EveryRoomOfTheCatalogueDrawsItsIcon)
{
    CTextureCache* cache = GetTextureCache();
    ASSERT_NE(cache, nullptr);
    CTexture* plainCell = nullptr;
    ASSERT_EQ(cache->Create(&plainCell, 256, 256, plat::gfx::Format::R5G6B5, plat::gfx::Pool::Managed), 1);
    // A model without an attribute map draws the background alone.
    CCatalogueEntry unknown("NO_SUCH_ROOM", 0, 0, 0);
    ASSERT_TRUE(palette->RenderRoomIcons(plainCell, { &unknown }));
    auto cell = [](const CTexture* texture, size_t i) {
        std::vector<uint16_t> pixels;
        const auto* bits = texture->texture->Level(0)->Bits();
        const uint32_t pitch = texture->texture->Level(0)->Pitch();
        for (size_t y = (i / 8) * 32; y < (i / 8) * 32 + 30; ++y)
            for (size_t x = (i % 8) * 32; x < (i % 8) * 32 + 30; ++x) {
                uint16_t p = 0;
                std::memcpy(&p, bits + y * pitch + x * 2, 2);
                pixels.push_back(p);
            }
        return pixels;
    };
    const std::vector<uint16_t> background = cell(plainCell, 0);

    std::vector<int32_t> kinds;
    size_t differentPlans = 0;
    for (CWorldData* w : editor->area->Worlds()) {
        g_pAreaSelectPanel->SelectWorld(w);
        RunFrames(1);
        ASSERT_EQ(palette->iconsDirty, 0);
        for (int32_t d = 0; d < CPlacementPalette::kDungeons; ++d) {
            const auto& side = palette->dungeons[d];
            if (!side.hasLayout || std::find(kinds.begin(), kinds.end(), side.builtKind) != kinds.end())
                continue;
            kinds.push_back(side.builtKind);
            for (int32_t k = 0; k < ROOM_LIST_COUNT; ++k) {
                const auto& list = side.catalogue.List(k);
                std::vector<std::vector<uint16_t>> icons;
                for (size_t i = 0; i < list.size() && i < CPlacementPalette::kRoomButtons; ++i) {
                    icons.push_back(cell(side.iconTextures[k], i));
                    const std::vector<uint16_t>& icon = icons.back();
                    size_t drawn = 0;
                    for (size_t p = 0; p < icon.size(); ++p)
                        drawn += icon[p] != background[p] ? 1 : 0;
                    EXPECT_GE(drawn, icon.size() / 10)
                        << "kind " << side.builtKind << " list " << k << " " << list[i]->name;
                    // The rooms differ mostly by their doorways, a cell or two deep on any side.
                    for (size_t j = 0; j < i; ++j) {
                        if (SameFloorPlan(list[i]->name, list[j]->name))
                            continue;
                        ++differentPlans;
                        EXPECT_NE(icon, icons[j]) << list[i]->name << " and " << list[j]->name;
                    }
                }
            }
        }
    }
    EXPECT_GE(kinds.size(), 4u);
    EXPECT_GT(differentPlans, 100u);
    cache->Release(plainCell);
}

TEST_F(PlacementBench, ModeTabsBringTheModesViewToTheTopUnderThePalette)
{
    // Stand-ins for the three map views, owned by the editor like the real ones.
    CWindowBase* views[3] = {};
    for (int32_t m = 0; m < 3; ++m) {
        views[m] = new CPanelWindow();
        views[m]->owner = editor;
        editor->AddPanel(views[m]);
        MapViewOf(m).window = views[m];
    }
    auto order = [&] {
        std::vector<int32_t> seen;
        for (CWindowBase* child : editor->children) {
            for (int32_t m = 0; m < 3; ++m)
                if (child == views[m])
                    seen.push_back(m);
            if (child == palette)
                seen.push_back(9);
        }
        return seen;
    };
    const struct {
        int32_t tab;
        std::vector<int32_t> order; // bottom to top; 9 the palette
    } cases[] = {
        { 0, { 1, 2, 0, 9 } },
        { 1, { 2, 0, 1, 9 } },
        { 2, { 0, 1, 2, 9 } },
    };
    for (const auto& c : cases) {
        palette->OnControl(palette->modeTabs[c.tab]);
        EXPECT_EQ(order(), c.order) << "tab " << c.tab;
        EXPECT_EQ(g_pAreaSelectPanel->mapMode, c.tab);
        EXPECT_EQ(views[c.tab]->state, WINDOW_SHOWN);
    }
}

} // namespace
