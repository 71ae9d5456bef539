// The object placement tool on the interface bench: the mapping from the room view to the room,
// the footprint test, placing, dragging and turning objects by clicks, the object dialogs opened
// from it, the icon states and counters, and the edit lock.
#include "EditorBench.h"

#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "area/ItemLevelTables.h"
#include "area/ObjectTypeTable.h"
#include "area/RoomObject.h"
#include "editor/AreaNameDialogs.h"
#include "editor/FloorMapView.h"
#include "editor/ObjectDialogs.h"
#include "editor/ObjectPlacementTool.h"
#include "game/records/GameRecords.h"
#include "platform/CRand.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/ListView.h"
#include "ui/controls/TextArea.h"
#include "ui/menus/ContextMenu.h"
#include "ui/window/BoundedFormat.h"
#include "ui/window/UiFrame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Small item tables: kind 0 an equipment piece, kind 1 a usable item.
const uint32_t* FixtureItemTables(int32_t kind, int32_t)
{
    static uint32_t tables[2][kItemLevelEntries];
    for (int32_t i = 0; i < kItemLevelEntries; ++i) {
        tables[0][i] = MakeItemId(0, 0);
        tables[1][i] = MakeItemId(kFirstUsableCategory, 0);
    }
    return kind == 0 || kind == 1 ? tables[kind] : nullptr;
}

class ObjectToolBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        LoadSlot(editor);
        for (CWorldData* w : editor->area->Worlds())
            if (world == nullptr && w->Dungeon1() != nullptr && w->Dungeon1()->Floor(0) != nullptr
                && w->Dungeon1()->Floor(0)->Rooms().size() > 1)
                world = w;
        ASSERT_NE(world, nullptr);
        g_pAreaSelectPanel->SelectWorld(world);
        g_pAreaSelectPanel->SetMapMode(1);
        RunFrames(2);
        view = g_pFloorMapView1;
        ASSERT_NE(view, nullptr);
        dungeon = world->Dungeon1();
        for (int pass = 0; pass < 2 && room == nullptr; ++pass) {
            // The rooms find their attribute maps once the selection has loaded the kind's maps.
            if (pass == 1)
                Floor()->ApplyRoomModels();
            for (CDungeonRoom* r : Floor()->Rooms())
                if (room == nullptr && r->mark == 0 && r->GetAttrMap() != nullptr)
                    room = r;
        }
        ASSERT_NE(room, nullptr);
        // The floor starts without objects, the room takes two portals and four objects.
        for (int32_t f = 0; f < kDungeonFloorSlots; ++f)
            if (CDungeonFloor* floor = dungeon->Floor(f))
                for (CDungeonRoom* r : floor->Rooms())
                    r->DeleteAllObjects();
        room->gimmickLimit = 2;
        room->gimmickCount = 4;
        Floor()->UpdateFreePortalSlots();
        Floor()->UpdateFreeObjectSlots();
    }
    void TearDown() override
    {
        for (int n = 0; n < 3; ++n)
            for (CWindowBase* w : { static_cast<CWindowBase*>(view), static_cast<CWindowBase*>(editor) })
                if (w != nullptr && w->dialogChild != nullptr) {
                    if (w->dialogChild->dialogChild != nullptr)
                        w->dialogChild->dialogChild->Close();
                    RunFrames(20);
                    if (w->dialogChild != nullptr)
                        w->dialogChild->Close();
                    RunFrames(20);
                }
        SetItemLevelTableLookup(nullptr);
        InstallGameRecordLookups();
        EditorBench::TearDown();
    }

    CDungeonFloor* Floor() const { return dungeon->Floor(0); }
    int32_t RoomIndex(const CDungeonRoom* r) const
    {
        const auto& rooms = Floor()->Rooms();
        return static_cast<int32_t>(std::find(rooms.begin(), rooms.end(), r) - rooms.begin());
    }

    // The floor-map view's room menu offers the tool; its item opens it.
    CObjectPlacementTool* OpenTool()
    {
        view->OnContextMenuCommand(1, RoomIndex(room));
        RunFrames(30);
        return dynamic_cast<CObjectPlacementTool*>(view->dialogChild);
    }
    // A tool on a room outside the floor (its own rotation, no attribute map).
    CObjectPlacementTool* OpenToolOn(CDungeonRoom* r)
    {
        OpenEditorDialog(OpenObjectPlacementTool(view, r, dungeon->Kind()));
        RunFrames(30);
        return dynamic_cast<CObjectPlacementTool*>(view->dialogChild);
    }
    void CloseTool(CObjectPlacementTool* tool)
    {
        tool->OnControl(tool->closeButton);
        RunFrames(30);
    }

    // The screen point over a room-local point.
    static std::pair<int32_t, int32_t> ScreenOf(const CObjectPlacementTool* t, float rx, float rz)
    {
        float wx = 0.0f, wz = 0.0f;
        t->RoomToWorld(rx, rz, &wx, &wz);
        const float scale = 352.0f / t->visibleWidth;
        const float px = 176.0f + (wx - t->roomCamera(3, 0)) * scale;
        const float py = 176.0f - (wz - t->roomCamera(3, 2)) * scale;
        return { ui::Trunc(t->clientX) + 10 + static_cast<int32_t>(px),
            ui::Trunc(t->clientY) + 10 + static_cast<int32_t>(py) };
    }
    // A point where a square of the side fits with room to spare for the pixel grid.
    static bool FindSpot(const CObjectPlacementTool* t, float side, float* rx, float* rz)
    {
        for (int32_t r = 2; r < 78; ++r)
            for (int32_t c = 2; c < 78; ++c) {
                const float x = -6000.0f + 150.0f * (static_cast<float>(c) + 0.5f);
                const float z = 6000.0f - 150.0f * (static_cast<float>(r) + 0.5f);
                if (t->FootprintFits(x, z, side + 160.0f)) {
                    *rx = x;
                    *rz = z;
                    return true;
                }
            }
        return false;
    }
    void ClickRoom(const CObjectPlacementTool* t, float rx, float rz)
    {
        const auto [x, y] = ScreenOf(t, rx, rz);
        Click(x, y);
    }
    void RightClickRoom(const CObjectPlacementTool* t, float rx, float rz)
    {
        const auto [x, y] = ScreenOf(t, rx, rz);
        MouseTo(x, y);
        Button(1, true);
        RunFrames(1);
        Button(1, false);
        RunFrames(1);
    }
    void ClickIcon(const CObjectPlacementTool* t, int32_t i)
    {
        Click(
            ui::Trunc(t->clientX) + 382 + 33 * (i % 5) + 16, ui::Trunc(t->clientY) + 282 + 33 * (i / 5) + 16);
    }
    // The icon of a type in the tool's grid.
    static int32_t IconOf(const CObjectPlacementTool* t, int32_t type)
    {
        for (int32_t i = 0; i < CObjectPlacementTool::kIconCount; ++i)
            if (t->iconEntries[i] != nullptr && t->iconEntries[i]->typeId == type)
                return i;
        return -1;
    }
    // Picks the type and places it on a free spot; the placed object, or null.
    CRoomObject* PlaceByClicks(CObjectPlacementTool* t, int32_t type, float size)
    {
        const int32_t icon = IconOf(t, type);
        EXPECT_GE(icon, 0) << type;
        ClickIcon(t, icon);
        EXPECT_EQ(t->pickingMode, 1);
        float x = 0.0f, z = 0.0f;
        if (!FindSpot(t, size, &x, &z))
            return nullptr;
        const size_t before = room->objects.size();
        ClickRoom(t, x, z);
        if (room->objects.size() != before + 1)
            return nullptr;
        return room->objects.back();
    }
    // The object menu opened by a right click on the object, as "command/text+" items; the menu stays.
    std::string MenuOf(const CObjectPlacementTool* t, const CRoomObject* o)
    {
        RightClickRoom(t, o->x, o->z);
        auto* menu = FindWindow<CObjectContextMenu>();
        if (menu == nullptr)
            return "none";
        std::string out;
        for (const ContextMenuItem& item : menu->items)
            out += std::to_string(item.id) + (item.enabled ? "+ " : "- ");
        return out;
    }
    // Chooses the item of the open object menu as the operator would.
    void Choose(CObjectPlacementTool* t, uint8_t id)
    {
        auto* menu = FindWindow<CObjectContextMenu>();
        ASSERT_NE(menu, nullptr);
        const int32_t value = menu->items.front().value;
        menu->Close();
        RunFrames(10);
        t->OnContextMenuCommand(id, value);
        RunFrames(30);
    }
    // The room's lines of the saved slot's dump.
    std::vector<std::string> SavedRoomLines()
    {
        EXPECT_EQ(editor->SaveToSlot(0), 1);
        const std::vector<std::string> dump = DumpLines(dir.File("save/AreaData00.dat"));
        const std::string worldLine = "world " + std::to_string(world->Id1()) + " "
            + std::to_string(world->Id2()) + " " + std::to_string(world->Id3()) + ":";
        auto at = std::find_if(dump.begin(), dump.end(),
            [&](const std::string& l) { return l.find(worldLine) != std::string::npos; });
        at = std::find_if(at, dump.end(),
            [](const std::string& l) { return l.find("dungeon 1 kind") != std::string::npos; });
        const std::string head = "room " + std::to_string(room->number) + " cell " + std::to_string(room->x)
            + " " + std::to_string(room->y) + " ";
        at = std::find_if(
            at, dump.end(), [&](const std::string& l) { return l.find(head) != std::string::npos; });
        std::vector<std::string> lines;
        if (at == dump.end())
            return lines;
        lines.push_back(*at);
        for (++at; at != dump.end() && at->find("      object ") == 0; ++at)
            lines.push_back(*at);
        return lines;
    }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
    CFloorMapView* view = nullptr;
    CDungeonLayout* dungeon = nullptr;
    CDungeonRoom* room = nullptr;
};

TEST_F(ObjectToolBench, ViewPointsMapToRoomPointsAndCellsAtEachTurnAndZoom)
{
    struct Case {
        float turn;
        int8_t zoom;
        float px, py;
        float x, z;
        int32_t column, row;
    };
    // At zoom 10 the camera stands over (2000, -1000).
    const Case cases[] = {
        { 0.0f, 0, 270, 100, 3204.55f, 2590.91f, 61, 22 },
        { kPi / 2, 0, 270, 100, -2590.91f, 3204.55f, 22, 18 },
        { kPi, 0, 270, 100, -3204.55f, -2590.91f, 18, 57 },
        { -kPi / 2, 0, 270, 100, 2590.91f, -3204.55f, 57, 61 },
        { kPi / 2, 0, 50, 300, 4227.27f, -4295.45f, 68, 68 },
        { 0.0f, 10, 270, 100, 2457.79f, -629.87f, 56, 44 },
        { kPi / 2, 10, 270, 100, 629.87f, 2457.79f, 44, 23 },
        { kPi, 10, 50, 300, -1386.36f, 1603.9f, 30, 29 },
        { -kPi / 2, 10, 50, 300, -1603.9f, -1386.36f, 29, 49 },
    };
    for (const Case& c : cases) {
        CDungeonRoom fixture(Floor(), nullptr);
        fixture.drawRotation = c.turn;
        CObjectPlacementTool* t = OpenToolOn(&fixture);
        ASSERT_NE(t, nullptr);
        if (c.zoom == 10) {
            t->zoomLevel = 10;
            t->visibleWidth = 12000.0f / 7.0f;
            t->roomCamera.SetTranslation(2000.0f, 10000.0f, -1000.0f);
        }
        float x = 0.0f, z = 0.0f;
        t->ViewToRoom(c.px, c.py, &x, &z);
        int32_t column = -1, row = -1;
        CObjectPlacementTool::RoomToCell(x, z, &column, &row);
        EXPECT_NEAR(x, c.x, 0.05f) << c.turn << " zoom " << int { c.zoom };
        EXPECT_NEAR(z, c.z, 0.05f) << c.turn << " zoom " << int { c.zoom };
        EXPECT_EQ(column, c.column) << c.turn << " zoom " << int { c.zoom };
        EXPECT_EQ(row, c.row) << c.turn << " zoom " << int { c.zoom };
        CloseTool(t);
    }
}

TEST_F(ObjectToolBench, AFootprintNeedsFloorCellsInsideTheGridClearOfOtherObjects)
{
    // A room without its attribute map: an empty grid, nothing may stand anywhere.
    CDungeonRoom fixture(Floor(), nullptr);
    CObjectPlacementTool* t = OpenToolOn(&fixture);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(std::all_of(t->cellGrid.begin(), t->cellGrid.end(), [](uint8_t a) { return a == 0; }));
    EXPECT_FALSE(t->FootprintFits(0, 0, 270));

    // Floor everywhere but cell (column 40, row 40), which covers x 0..150, z -150..0.
    std::fill(t->cellGrid.begin(), t->cellGrid.end(), uint8_t { 0x02 });
    t->cellGrid[40 * 80 + 40] = 0x01;
    auto* other = new CRoomObject;
    other->SetPosition(3000, 3000);
    other->SetSize(270);
    fixture.AddObject(other);
    struct Case {
        const char* what;
        float x, z, side;
        bool fits;
    };
    const Case cases[] = {
        { "inside", -2000, -2000, 270, true },
        { "flush with the left edge", -5865, 0, 270, true },
        { "past the left edge", -5900, 0, 270, false },
        { "last column on the right", 5864, 0, 270, true },
        { "past the right edge", 5900, 0, 270, false },
        { "past the top edge", 0, 5900, 270, false },
        { "past the bottom edge", -1000, -5900, 270, false },
        { "on the cell without 0x02", 75, -75, 270, false },
        { "the wall cell just outside", 75 + 300, -75, 270, true },
        { "touching the other object", 3270, 3000, 270, false },
        { "clear of the other object", 3272, 3000, 270, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->FootprintFits(c.x, c.z, c.side), c.fits) << c.what;
    CloseTool(t);
}

TEST_F(ObjectToolBench, ObjectsArePlacedTurnedAndDraggedByClicks)
{
    // The floor-map room menu offers the tool.
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 565.0f);
    EXPECT_EQ(t->height, 425.0f);
    EXPECT_STREQ(t->caption, GetText(311));
    EXPECT_EQ(t->pickingMode, 0);
    EXPECT_EQ(t->iconEntries[0]->typeId, 15);

    // A portal: placed, and a new pending portal follows; a right click cancels it.
    editor->editMark = 0;
    CRoomObject* portal = PlaceByClicks(t, 15, 600);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->type, 15);
    EXPECT_EQ(portal->size, 600.0f);
    EXPECT_EQ(portal->placementFlags, 3);
    EXPECT_EQ(portal->stateFlags, 0);
    EXPECT_FALSE(portal->enemyChoices.empty());
    EXPECT_EQ(editor->editMark, 1);
    ASSERT_NE(t->pendingObject, nullptr);
    EXPECT_NE(t->pendingObject, portal);
    EXPECT_EQ(t->pendingObject->type, 15);
    EXPECT_EQ(t->pickingMode, 1);
    RightClickRoom(t, 0, 0);
    EXPECT_EQ(t->pickingMode, 0);
    EXPECT_EQ(t->pendingObject, nullptr);
    EXPECT_EQ(FindWindow<CObjectContextMenu>(), nullptr) << "the cancelling click opens no menu";

    // A chest; a double click turns its facing a quarter.
    CRoomObject* chest = PlaceByClicks(t, 0, 270);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->placementFlags, 7);
    RightClickRoom(t, 0, 0);
    ASSERT_EQ(t->pendingObject, nullptr);
    const float fx = chest->facing[0], fz = chest->facing[2];
    window->PostMessage({ WM_LBUTTONDBLCLK, 1, 0 });
    ClickRoom(t, chest->x, chest->z);
    EXPECT_EQ(std::fabs(chest->facing[0]) + std::fabs(chest->facing[2]), 1.0f);
    EXPECT_EQ(chest->facing[0] * fx + chest->facing[2] * fz, 0.0f) << "a quarter turn";
    EXPECT_EQ(t->selectedObject, nullptr) << "the release ends the selection";

    // Dragging the portal moves it and puts it last in the room's list.
    ASSERT_EQ(room->objects.front(), portal);
    const float oldX = portal->x, oldZ = portal->z;
    float toX = 0.0f, toZ = 0.0f;
    ASSERT_TRUE(FindSpot(t, 600, &toX, &toZ));
    const auto from = ScreenOf(t, portal->x, portal->z), to = ScreenOf(t, toX, toZ);
    MouseTo(from.first, from.second);
    Button(0, true);
    RunFrames(1);
    MouseTo(to.first, to.second);
    RunFrames(2);
    Button(0, false);
    RunFrames(1);
    EXPECT_EQ(room->objects.back(), portal);
    EXPECT_NEAR(portal->x, toX, 80.0f);
    EXPECT_NEAR(portal->z, toZ, 80.0f);
    EXPECT_TRUE(portal->x != oldX || portal->z != oldZ);

    // A drag onto the chest is refused: the portal stays and the tried place is kept.
    const float keptX = portal->x, keptZ = portal->z;
    const auto onChest = ScreenOf(t, chest->x, chest->z), atPortal = ScreenOf(t, portal->x, portal->z);
    MouseTo(atPortal.first, atPortal.second);
    Button(0, true);
    RunFrames(1);
    MouseTo(onChest.first, onChest.second);
    RunFrames(1);
    t->UpdateDrag();
    EXPECT_EQ(t->dragValid, 0);
    EXPECT_EQ(portal->x, keptX);
    EXPECT_EQ(portal->z, keptZ);
    EXPECT_NEAR(t->lastTriedX, chest->x, 80.0f);
    Button(0, false);
    RunFrames(1);
    EXPECT_EQ(room->objects.size(), 2u);
    CloseTool(t);
    EXPECT_EQ(view->dialogChild, nullptr);
}

TEST_F(ObjectToolBench, DialogsFromTheToolAndTheRoomMenuAreSavedExactly)
{
    SetItemLevelTableLookup(FixtureItemTables);
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    CRoomObject* portal = PlaceByClicks(t, 15, 600);
    ASSERT_NE(portal, nullptr);
    CRoomObject* chest = PlaceByClicks(t, 0, 270);
    ASSERT_NE(chest, nullptr);
    CRoomObject* trap = PlaceByClicks(t, 1, 270);
    ASSERT_NE(trap, nullptr);
    RightClickRoom(t, 0, 0);
    // A statue as a statue room's gimmick file makes it: fixed, no flags.
    float sx = 0.0f, sz = 0.0f;
    ASSERT_TRUE(FindSpot(t, 500, &sx, &sz));
    auto* statue = new CRoomObject;
    statue->type = 40;
    statue->SetPosition(sx, sz);
    statue->SetSize(500);
    statue->stateFlags = kStateGenerated;
    room->AddObject(statue);

    // The chest: item 2 lists rows from 1 with both tables; row 5, OK.
    EXPECT_EQ(MenuOf(t, chest), "2+ 3+ 0+ ");
    Choose(t, 2);
    auto* chestDialog = dynamic_cast<CChestContentsDialog*>(t->dialogChild);
    ASSERT_NE(chestDialog, nullptr);
    ASSERT_GT(chestDialog->list->RowCount(), 5);
    EXPECT_STREQ(chestDialog->list->rows[0]->texts[0], "1");
    EXPECT_EQ(
        std::string(chestDialog->list->rows[0]->texts[1]), GetEquipmentRecordById(MakeItemId(0, 0))->name);
    chestDialog->list->selectedRow = 5;
    chestDialog->OnControl(chestDialog->okButton);
    RunFrames(30);
    EXPECT_EQ(chest->variant, 5);

    // The trap chest numbers its rows from 0; row 3, OK.
    EXPECT_EQ(MenuOf(t, trap), "2+ 3+ 0+ ");
    Choose(t, 2);
    auto* trapDialog = dynamic_cast<CTrapChestContentsDialog*>(t->dialogChild);
    ASSERT_NE(trapDialog, nullptr);
    EXPECT_STREQ(trapDialog->list->rows[0]->texts[0], "0");
    trapDialog->list->selectedRow = 3;
    trapDialog->OnControl(trapDialog->okButton);
    RunFrames(30);
    EXPECT_EQ(trap->variant, 3);

    // The statue: row 3, OK; its caption names it by the type table.
    EXPECT_EQ(MenuOf(t, statue), "2+ ");
    Choose(t, 2);
    auto* statueDialog = dynamic_cast<CStatueDialog*>(t->dialogChild);
    ASSERT_NE(statueDialog, nullptr);
    EXPECT_EQ(statueDialog->caption, ui::FormatText(GetText(327), "Statue"));
    statueDialog->list->selectedRow = 3;
    statueDialog->OnControl(statueDialog->okButton);
    RunFrames(30);
    EXPECT_EQ(statue->variant, 3);

    // The portal's enemies: the rolled ones removed, one added.
    EXPECT_EQ(MenuOf(t, portal), "1+ 0+ ");
    Choose(t, 1);
    auto* pick = dynamic_cast<CEnemyPickDialog*>(t->dialogChild);
    ASSERT_NE(pick, nullptr);
    while (!portal->enemyChoices.empty()) {
        pick->choiceList->selectedRow = 0;
        pick->OnControl(pick->choiceList);
        pick->OnControl(pick->removeButton);
    }
    pick->worldList->selectedRow = 2;
    pick->OnControl(pick->worldList);
    pick->OnControl(pick->addButton);
    EXPECT_EQ(portal->enemyChoices, std::vector<int32_t>({ 2 }));
    pick->OnControl(pick->closeButton);
    RunFrames(30);
    EXPECT_EQ(t->dialogChild, nullptr);
    CloseTool(t);

    // The room's map text from the floor-map room menu.
    view->OnContextMenuCommand(5, RoomIndex(room));
    RunFrames(30);
    auto* text = dynamic_cast<CMapTextDialog*>(view->dialogChild);
    ASSERT_NE(text, nullptr);
    text->textArea->SetText("hall");
    text->OnControl(text->okButton);
    RunFrames(30);
    EXPECT_EQ(room->name, "hall");

    // The dump shows exactly these objects in the room's order.
    const std::vector<std::string> lines = SavedRoomLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("text \"hall\""), std::string::npos) << lines[0];
    const char* expected[] = {
        "object type 15 parameter 0 variant 0 at",
        "object type 0 parameter 0 variant 5 at",
        "object type 1 parameter 0 variant 3 at",
        "object type 40 parameter 0 variant 3 at",
    };
    const char* flags[]
        = { "flags 3 0 enemies [2]", "flags 7 0 enemies", "flags 7 0 enemies", "flags 0 1 enemies" };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(lines[i + 1].find(expected[i]), std::string::npos) << lines[i + 1];
        EXPECT_NE(lines[i + 1].find(flags[i]), std::string::npos) << lines[i + 1];
    }
    EXPECT_NE(lines[1].find("size 600"), std::string::npos) << lines[1];

    // Cancel in each dialog leaves the saved area as it was.
    const std::vector<char> saved = ReadFile(dir.File("save/AreaData00.dat"));
    t = OpenTool();
    ASSERT_NE(t, nullptr);
    for (CRoomObject* o : { chest, trap, statue }) {
        RightClickRoom(t, o->x, o->z);
        Choose(t, 2);
        ASSERT_NE(t->dialogChild, nullptr);
        if (auto* d = dynamic_cast<CChestContentsDialog*>(t->dialogChild)) {
            d->list->selectedRow = 1;
            d->OnControl(d->cancelButton);
        } else if (auto* s = dynamic_cast<CStatueDialog*>(t->dialogChild)) {
            s->list->selectedRow = 1;
            s->OnControl(s->cancelButton);
        }
        RunFrames(30);
        EXPECT_EQ(t->dialogChild, nullptr);
    }
    CloseTool(t);
    view->OnContextMenuCommand(5, RoomIndex(room));
    RunFrames(30);
    text = dynamic_cast<CMapTextDialog*>(view->dialogChild);
    ASSERT_NE(text, nullptr);
    text->textArea->SetText("other");
    text->OnControl(text->cancelButton);
    RunFrames(30);
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_EQ(ReadFile(dir.File("save/AreaData00.dat")), saved);

    // Save, load, save: the same bytes.
    LoadSlot(editor);
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_EQ(ReadFile(dir.File("save/AreaData00.dat")), saved);
}

TEST_F(ObjectToolBench, IconsFollowTheRoomMarkTheVirusCoreAndTheFreeSlots)
{
    // A marked room: every icon off, the counters without numbers.
    room->mark = 2;
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    for (int32_t i = 0; i < CObjectPlacementTool::kIconCount; ++i)
        if (t->icons[i]->hidden == 0) {
            EXPECT_EQ(t->icons[i]->enabled, 0) << i;
        }
    EXPECT_STREQ(t->counterText1, GetText(316));
    EXPECT_STREQ(t->counterText2, GetText(317));
    CloseTool(t);
    room->mark = 0;

    t = OpenTool();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->counterText1), ui::FormatText(GetText(318), 0, 2));
    EXPECT_EQ(std::string(t->counterText2), ui::FormatText(GetText(319), 0, 4));
    const int32_t core = IconOf(t, 6);
    ASSERT_GE(core, 0);
    EXPECT_EQ(t->icons[core]->enabled, 1);

    // The virus core's sub value comes from the seeded generator.
    plat::srand(77);
    const int32_t expected = plat::rand() % 26;
    plat::srand(77);
    CRoomObject* placed = PlaceByClicks(t, 6, 270);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->parameter, expected);
    // A second core may not be picked anywhere in the dungeon; the pending one went.
    EXPECT_EQ(t->icons[core]->enabled, 0);
    EXPECT_EQ(t->pendingObject, nullptr);
    EXPECT_EQ(std::string(t->counterText2), ui::FormatText(GetText(319), 1, 4));
    EXPECT_EQ(MenuOf(t, placed), "0+ ");
    Choose(t, 0);
    EXPECT_TRUE(room->objects.empty());
    EXPECT_EQ(t->icons[core]->enabled, 1) << "on again after the delete";

    // No free portal slot on the floor: the portal icon goes off and a pending portal is dropped.
    ClickIcon(t, 0);
    ASSERT_NE(t->pendingObject, nullptr);
    CDungeonRoom* other = nullptr;
    for (CDungeonRoom* r : Floor()->Rooms())
        if (r != room)
            other = r;
    ASSERT_NE(other, nullptr);
    for (int n = 0; n < 5; ++n) {
        auto* p = new CRoomObject;
        p->type = 15;
        other->AddObject(p);
    }
    EXPECT_EQ(Floor()->UpdateFreePortalSlots(), 0);
    t->UpdateIconStates();
    EXPECT_EQ(t->icons[0]->enabled, 0);
    EXPECT_EQ(t->pendingObject, nullptr);
    EXPECT_EQ(t->pickingMode, 0);
    EXPECT_EQ(t->icons[1]->enabled, 1);

    // No free object slot: every other icon off and released.
    ClickIcon(t, 1);
    ASSERT_NE(t->pendingObject, nullptr);
    for (int n = 0; n < 10; ++n) {
        auto* o = new CRoomObject;
        o->type = 2;
        other->AddObject(o);
    }
    Floor()->UpdateFreeObjectSlots();
    ASSERT_EQ(Floor()->FreeObjectSlots(), 0);
    t->UpdateIconStates();
    EXPECT_EQ(t->pendingObject, nullptr);
    for (int32_t i = 1; i < CObjectPlacementTool::kIconCount; ++i) {
        if (t->icons[i]->hidden == 0) {
            EXPECT_EQ(t->icons[i]->enabled, 0) << i;
        }
        EXPECT_EQ(t->icons[i]->state, 0) << i;
    }
    CloseTool(t);
}

TEST_F(ObjectToolBench, NothingChangesWhileTheViewerIsInTheGame)
{
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    CRoomObject* chest = PlaceByClicks(t, 0, 270);
    ASSERT_NE(chest, nullptr);
    const size_t count = room->objects.size();
    const float x = chest->x, z = chest->z, fx = chest->facing[0], fz = chest->facing[2];
    editor->editMark = 0;
    viewerInGame = true;

    float sx = 0.0f, sz = 0.0f;
    ASSERT_TRUE(FindSpot(t, 270, &sx, &sz));
    ClickRoom(t, sx, sz);
    EXPECT_EQ(room->objects.size(), count) << "no placement";
    RightClickRoom(t, 0, 0);
    // A drag, a double click and the menu's turn and delete.
    const auto from = ScreenOf(t, x, z), to = ScreenOf(t, sx, sz);
    MouseTo(from.first, from.second);
    Button(0, true);
    RunFrames(1);
    MouseTo(to.first, to.second);
    RunFrames(2);
    Button(0, false);
    RunFrames(1);
    window->PostMessage({ WM_LBUTTONDBLCLK, 1, 0 });
    ClickRoom(t, x, z);
    for (uint8_t command : { 3, 0 }) {
        RightClickRoom(t, x, z);
        Choose(t, command);
    }
    EXPECT_EQ(room->objects.size(), count);
    EXPECT_EQ(chest->x, x);
    EXPECT_EQ(chest->z, z);
    EXPECT_EQ(chest->facing[0], fx);
    EXPECT_EQ(chest->facing[2], fz);
    EXPECT_EQ(editor->editMark, 0);
    viewerInGame = false;
    CloseTool(t);
}

TEST_F(ObjectToolBench, TheToolClosesWhenItsWorldIsNoLongerTheSelectedOne)
{
    CObjectPlacementTool* t = OpenTool();
    ASSERT_NE(t, nullptr);
    ClickIcon(t, 0);
    ASSERT_NE(t->pendingObject, nullptr);
    // Another world chosen in the select panel (a deleted world or a closed area leaves the tool the
    // same way): the tool lets go of the room before anything reads it.
    CWorldData* other = nullptr;
    for (CWorldData* w : editor->area->Worlds())
        if (w != world)
            other = w;
    g_pAreaSelectPanel->SelectWorld(other);
    RunFrames(30);
    EXPECT_EQ(view->dialogChild, nullptr);
    EXPECT_EQ(FindWindow<CObjectPlacementTool>(), nullptr);
    EXPECT_TRUE(room->objects.empty());
}

} // namespace
