// The floor-map view in the editor on the bench: a world with a dungeon of several floors, its
// first two floors emptied, rooms placed, lifted, dragged and deleted by clicks; the place-end
// rule; the context menus and their commands; sending the viewer; the cached image.
#include "EditorBench.h"

#include "app/CallQueue.h"
#include "app/DisplayDevice.h"
#include "app/SystemTextures.h"
#include "area/DungeonFloor.h"
#include "area/DungeonLayout.h"
#include "area/DungeonRoom.h"
#include "editor/FloorMapView.h"
#include "editor/PlacementPalette.h"
#include "editor/RoomCatalogue.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"
#include "ui/common/WaitBox.h"
#include "ui/controls/MenuBar.h"
#include "ui/controls/TabControl.h"
#include "ui/menus/ContextMenu.h"

#include <algorithm>
#include <cmath>

namespace {

using Kind = CAreaEditorWindow::Kind;

class FloorMapBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        world = FindWorld([](CWorldData& w) {
            return w.Dungeon1() != nullptr && w.Dungeon1()->FloorCount() > 1 && w.Dungeon1()->Kind() != 8;
        });
        ASSERT_NE(world, nullptr);
        ShowWorld(world, 1);
        view = g_pFloorMapView1;
        ASSERT_NE(view, nullptr);
        dungeon = world->Dungeon1();
        ASSERT_EQ(view->dungeon, dungeon);
        catalogue.Build(dungeon->Kind());
        for (int32_t list : { ROOM_LIST_SMALL, ROOM_LIST_MEDIUM, ROOM_LIST_LARGE })
            for (CCatalogueEntry* e : catalogue.List(list)) {
                int32_t index = 0;
                const bool startOrGoal = e->HasStartOrGoalVariant(&index);
                if (plain == nullptr && e->mark == 0 && !startOrGoal && e->variants.size() > 1)
                    plain = e;
                if (start == nullptr && e->mark == 0 && startOrGoal && (e->variants[index].pattern & 0x10) != 0)
                    start = e;
            }
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(start, nullptr);
    }

    void EmptyFloors()
    {
        for (int32_t f = 0; f < 2; ++f)
            dungeon->Floor(f)->DeleteAllRooms();
        view->RefreshImage();
    }
    CDungeonFloor* Floor() const { return dungeon->Floor(view->floorIndex); }

    // The screen point over the middle of a cell at zoom 0, checked against the view's own reading.
    std::pair<int32_t, int32_t> CellPoint(int32_t cx, int32_t cy)
    {
        const int32_t mx = static_cast<int32_t>((static_cast<float>(cx) + 0.5f) * 3.7f);
        const int32_t my = static_cast<int32_t>((static_cast<float>(cy) + 0.5f) * 3.7f);
        int32_t rx = -1, ry = -1;
        view->PixelToCell(mx, my, &rx, &ry);
        EXPECT_EQ(rx, cx);
        EXPECT_EQ(ry, cy);
        return { static_cast<int32_t>(view->clientX) + 16 + mx, static_cast<int32_t>(view->clientY) + 30 + my };
    }
    void ClickCell(int32_t cx, int32_t cy)
    {
        const auto [x, y] = CellPoint(cx, cy);
        Click(x, y);
    }
    // The press reaches the active panel of the focused editor only: a left click on an empty
    // corner cell first, as the operator's last click on the map.
    void RightClickCell(int32_t cx, int32_t cy)
    {
        ASSERT_EQ(Floor()->GetRoomAt(79, 79), nullptr);
        ClickCell(79, 79);
        const auto [x, y] = CellPoint(cx, cy);
        MouseTo(x, y);
        Button(1, true);
        RunFrames(1);
        Button(1, false);
        RunFrames(1);
    }
    // Picks the entry and clicks the cell in place mode.
    void Place(const CCatalogueEntry* entry, int32_t cx, int32_t cy)
    {
        view->SetPickedEntry(entry);
        g_pAreaSelectPanel->SetFloorTool(1);
        ClickCell(cx, cy);
    }
    // The ids of the open floor-map menu's items with their enabled flags, as "6+ 7-".
    static std::string MenuItems() { return MenuItemsOf(g_pFloorMapContextMenu); }
    void CloseMenu() { CloseContextMenu(g_pFloorMapContextMenu); }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
    CFloorMapView* view = nullptr;
    CDungeonLayout* dungeon = nullptr;
    CRoomCatalogue catalogue;
    CCatalogueEntry* plain = nullptr;
    CCatalogueEntry* start = nullptr;
};

TEST_F(FloorMapBench, PixelsReadAsCellsAtEveryZoom)
{
    struct Case {
        int8_t zoom;
        float centreX, centreY;
        int32_t mx, my, cx, cy;
    };
    const Case cases[] = {
        { 0, 30000, 30000, 148, 148, 40, 40 },
        { 0, 30000, 30000, 0, 0, 0, 0 },
        { 0, 30000, 30000, 295, 295, 79, 79 },
        // Zoom 1.75 with the centre off the middle: a view 34285 units wide.
        { 3, 20000, 40000, 148, 148, 26, 26 },
        { 3, 20000, 40000, 0, 0, 3, 3 },
        { 3, 20000, 40000, 295, 295, 49, 49 },
    };
    for (const Case& c : cases) {
        view->zoomIndex = c.zoom;
        view->ApplyZoom();
        view->CentreCamera(c.centreX, c.centreY);
        int32_t mx = -1, my = -1, cx = -1, cy = -1;
        ASSERT_TRUE(view->ScreenToMap(view->clientX + 16 + static_cast<float>(c.mx),
                                      view->clientY + 30 + static_cast<float>(c.my), &mx, &my));
        view->PixelToCell(mx, my, &cx, &cy);
        EXPECT_EQ(std::make_pair(cx, cy), std::make_pair(c.cx, c.cy)) << "zoom " << int(c.zoom) << " pixel " << c.mx;
    }
    int32_t mx = 0, my = 0;
    EXPECT_FALSE(view->ScreenToMap(view->clientX + 16 + 296, view->clientY + 40, &mx, &my));
    EXPECT_FALSE(view->ScreenToMap(view->clientX + 15, view->clientY + 40, &mx, &my));
}

TEST_F(FloorMapBench, RoomsPlacedByClicksAreSavedExactly)
{
    EmptyFloors();
    const int32_t span = GetRoomSpan(plain->sizeClass);
    Place(plain, 10, 10);
    ASSERT_EQ(Floor()->Rooms().size(), 1u);
    const CDungeonRoom* first = Floor()->Rooms()[0];
    EXPECT_EQ(first->x, 10 - span / 2);
    EXPECT_EQ(first->y, 10 - span / 2);
    EXPECT_EQ(editor->editMark, 1);
    // Without a next part from the palette placing ends.
    EXPECT_EQ(g_pAreaSelectPanel->floorTool, 0);

    // An occupied cell takes nothing.
    Place(plain, 10, 10);
    EXPECT_EQ(Floor()->Rooms().size(), 1u);
    Place(plain, 40, 10);
    Place(start, 60, 60);
    ASSERT_EQ(Floor()->Rooms().size(), 3u);
    EXPECT_NE(Floor()->FindStartRoom(nullptr), nullptr);

    // Drag the first room five cells right by its corner cell; it stays lifted until the right click.
    g_pAreaSelectPanel->SetFloorTool(0);
    CDungeonRoom* lifted = Floor()->GetRoomAt(first->x, first->y);
    ASSERT_NE(lifted, nullptr);
    const int32_t oldX = lifted->x;
    auto [px, py] = CellPoint(lifted->x, lifted->y);
    MouseTo(px, py);
    Button(0, true);
    RunFrames(1);
    ASSERT_EQ(view->liftedRoom, lifted);
    EXPECT_EQ(Floor()->Rooms().size(), 2u);
    const auto to = CellPoint(oldX + 5, lifted->y);
    MouseTo(to.first, to.second);
    RunFrames(2);
    Button(0, false);
    RunFrames(2);
    EXPECT_EQ(lifted->x, oldX + 5);
    EXPECT_EQ(view->liftedRoom, lifted);
    RightClickCell(70, 5);
    EXPECT_EQ(view->liftedRoom, nullptr);
    EXPECT_EQ(Floor()->Rooms().size(), 3u);

    // The delete tool takes the second room.
    g_pAreaSelectPanel->SetFloorTool(2);
    ClickCell(40, 10);
    EXPECT_EQ(Floor()->Rooms().size(), 2u);
    EXPECT_EQ(Floor()->GetRoomAt(40, 10), nullptr);

    // Floor tab 2 takes more.
    view->OnControl(view->tabs[1]);
    ASSERT_EQ(view->floorIndex, 1);
    EXPECT_EQ(MapViewOf(1).floor, 1);
    Place(plain, 20, 20);
    Place(plain, 50, 20);
    EXPECT_EQ(Floor()->Rooms().size(), 2u);

    ASSERT_EQ(editor->SaveToSlot(0), 1);
    const std::string path = dir.File("save/AreaData00.dat");
    const std::vector<std::string> dump = DumpLines(path);
    const std::string worldLine = "world " + std::to_string(world->Id1()) + " " + std::to_string(world->Id2()) + " "
        + std::to_string(world->Id3()) + ":";
    auto at = std::find_if(dump.begin(), dump.end(), [&](const std::string& l) { return l.find(worldLine) != std::string::npos; });
    at = std::find_if(at, dump.end(), [](const std::string& l) { return l.find("dungeon 1 kind") != std::string::npos; });
    ASSERT_NE(at, dump.end()) << [&] { std::string all; for (auto& l : dump) if (l.find("dungeon") != std::string::npos) all += l + "\n"; return all; }();
    std::vector<std::string> rooms;
    for (auto it = at + 1; it != dump.end() && it->find("floor 2:") == std::string::npos; ++it)
        if (it->find("room ") != std::string::npos || it->find("floor ") != std::string::npos)
            rooms.push_back(*it);
    ASSERT_GE(rooms.size(), 6u);
    EXPECT_NE(rooms[0].find("floor 0: 2 rooms"), std::string::npos) << rooms[0];
    const std::string cell = "cell " + std::to_string(oldX + 5) + " " + std::to_string(10 - span / 2);
    EXPECT_NE(std::count_if(rooms.begin(), rooms.end(), [&](const std::string& l) { return l.find(cell) != std::string::npos; }), 0);
    EXPECT_EQ(std::count_if(rooms.begin(), rooms.end(), [](const std::string& l) { return l.find("start 1") != std::string::npos; }), 1);
    auto floor1 = std::find_if(rooms.begin(), rooms.end(), [](const std::string& l) { return l.find("floor 1:") != std::string::npos; });
    ASSERT_NE(floor1, rooms.end());
    EXPECT_NE(floor1->find("2 rooms"), std::string::npos);

    // Save, load, save: the same bytes.
    const std::vector<char> saved = ReadFile(path);
    LoadSlot(editor);
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_EQ(ReadFile(path), saved);
}

// Rooms lifted in both views, one of them hidden by now, are saved where they stand and stay
// lifted; the area then reads unchanged, and a switch to a view's mode puts its room back.
TEST_F(FloorMapBench, LiftedRoomsOfBothViewsAreSavedAndTheModeSwitchPutsThemBack)
{
    CWorldData* two = FindWorld([](CWorldData& w) { return w.Field() == nullptr && w.Dungeon2() != nullptr; });
    ASSERT_NE(two, nullptr) << "the fixture has a world of two dungeons";
    CPlacementPalette* palette = g_pPlacementPalette;
    ASSERT_NE(palette, nullptr);
    // Lifts the first room of floor 0 in the view of the mode by a click on it.
    auto lift = [&](int32_t mode) -> CDungeonRoom* {
        palette->OnControl(palette->modeTabs[mode]);
        RunFrames(2);
        view = FloorMapViewOf(mode);
        dungeon = mode == 1 ? two->Dungeon1() : two->Dungeon2();
        CDungeonRoom* room = Floor()->Rooms().empty() ? nullptr : Floor()->Rooms()[0];
        if (room != nullptr)
            ClickCell(room->x, room->y);
        return room != nullptr && view->liftedRoom == room ? room : nullptr;
    };
    g_pAreaSelectPanel->SelectWorld(two);
    RunFrames(2);
    const size_t rooms1 = two->Dungeon1()->Floor(0)->Rooms().size();
    const size_t rooms2 = two->Dungeon2()->Floor(0)->Rooms().size();
    CDungeonRoom* first = lift(1);
    ASSERT_NE(first, nullptr);
    CDungeonRoom* second = lift(2);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(g_pFloorMapView1->liftedRoom, first) << "the hidden view keeps its room lifted";

    editor->OnControl(editor->saveItem);
    EXPECT_EQ(Describe(), Expect(247, 248, Kind::KIND_SAVE));
    Answer(2);
    EXPECT_STREQ(Box()->caption, GetText(235));
    Answer(0);
    EXPECT_EQ(g_pFloorMapView1->liftedRoom, first);
    EXPECT_EQ(g_pFloorMapView2->liftedRoom, second);
    EXPECT_EQ(two->Dungeon1()->Floor(0)->Rooms().size(), rooms1 - 1);
    EXPECT_EQ(two->Dungeon2()->Floor(0)->Rooms().size(), rooms2 - 1);

    CAreaData saved;
    saved.Reset();
    ASSERT_EQ(saved.LoadAreaData(0), 1);
    const CWorldData* reread = saved.FindWorld(two->Id1(), two->Id2(), two->Id3());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Dungeon1()->Floor(0)->Rooms().size(), rooms1);
    EXPECT_EQ(reread->Dungeon2()->Floor(0)->Rooms().size(), rooms2);
    EXPECT_NE(reread->Dungeon1()->Floor(0)->GetRoomAt(first->x, first->y), nullptr);
    EXPECT_NE(reread->Dungeon2()->Floor(0)->GetRoomAt(second->x, second->y), nullptr);

    // The rooms stand in the file where they are lifted: nothing has changed.
    editor->OnCloseBox();
    EXPECT_EQ(Describe(), Expect(254, 255, Kind::KIND_CLOSE));
    Answer(3);
    EXPECT_FALSE(EditorClosing());

    palette->OnControl(palette->modeTabs[1]);
    RunFrames(2);
    EXPECT_EQ(g_pFloorMapView1->liftedRoom, nullptr);
    EXPECT_EQ(two->Dungeon1()->Floor(0)->Rooms().size(), rooms1);
    EXPECT_EQ(two->Dungeon1()->Floor(0)->GetRoomAt(first->x, first->y), first);
}

TEST_F(FloorMapBench, ADoubleClickTurnsALiftedRoomThroughItsVariants)
{
    EmptyFloors();
    ASSERT_NE(g_pPlacementPalette, nullptr);
    Place(plain, 20, 20);
    CDungeonRoom* room = Floor()->GetRoomAt(20, 20);
    ASSERT_NE(room, nullptr);
    ClickCell(20, 20);
    ASSERT_EQ(view->liftedRoom, room);
    // A plain click on the lifted room only grabs it again.
    ClickCell(20, 20);
    EXPECT_EQ(room->modelRotation, plain->variants[0].rotation);
    const size_t n = plain->variants.size();
    for (size_t i = 1; i <= n; ++i) {
        window->PostMessage({ WM_LBUTTONDBLCLK, 1, 0 });
        ClickCell(20, 20);
        const CRoomModelEntry::Variant& next = plain->variants[i % n];
        EXPECT_EQ(room->modelRotation, next.rotation) << "step " << i;
        EXPECT_EQ(room->exits, next.pattern & 0x0F) << "step " << i;
    }
    EXPECT_EQ(view->liftedRoom, room);
}

TEST_F(FloorMapBench, PlacingEndsWhenTheNextPartCannotGoOnTheFloor)
{
    EmptyFloors();
    const int32_t last = dungeon->FloorCount() - 1;
    auto room = [&](uint8_t mark, uint8_t isStart, uint8_t isGoal) {
        auto* r = new CDungeonRoom(dungeon->Floor(0), &dungeon->Grid());
        r->sizeClass = 0;
        r->mark = mark;
        r->start = isStart;
        r->goal = isGoal;
        return std::unique_ptr<CDungeonRoom>(r);
    };
    const auto plainPart = room(0, 0, 0), startPart = room(0, 1, 0), goalPart = room(0, 0, 1);
    const auto statuePart = room(1, 0, 0);
    // The view's floors judged as the view judges its next part after a place.
    auto ends = [&](int32_t floor, const std::unique_ptr<CDungeonRoom>& part) {
        return RoomPlacingEnds(part->mark, part->start != 0, part->goal != 0, *dungeon->Floor(floor));
    };
    EXPECT_FALSE(ends(0, plainPart));
    EXPECT_FALSE(ends(0, startPart));
    EXPECT_FALSE(ends(0, goalPart));
    // A special room only on the last floor; a goal not on the last floor outside kind 8.
    EXPECT_TRUE(ends(0, statuePart));
    EXPECT_EQ(ends(last, statuePart), dungeon->HasSpecialRoom());
    EXPECT_TRUE(ends(last, goalPart));

    // A start room placed by a click on the floor ends a second one.
    Place(start, 60, 60);
    EXPECT_TRUE(ends(0, startPart));
    EXPECT_FALSE(ends(0, plainPart));
}

TEST_F(FloorMapBench, AFullFloorRefusesThePlaceAndKeepsThePickedPart)
{
    EmptyFloors();
    CDungeonFloor* floor = Floor();
    int32_t placed = 0;
    for (int32_t cy = 0; cy + 4 <= 80 && placed < kMaxRoomsPerFloor; cy += 5)
        for (int32_t cx = 0; cx + 4 <= 80 && placed < kMaxRoomsPerFloor; cx += 5, ++placed) {
            auto* r = new CDungeonRoom(floor, &dungeon->Grid());
            r->PlaceAt(cx, cy, 0, 0);
            ASSERT_TRUE(floor->AddRoom(r, false));
        }
    ASSERT_EQ(floor->Rooms().size(), 15u);
    view->SetPickedEntry(plain);
    CDungeonRoom* picked = view->pickedPart;
    g_pAreaSelectPanel->SetFloorTool(1);
    ClickCell(60, 60);
    EXPECT_EQ(floor->Rooms().size(), 15u);
    EXPECT_EQ(view->pickedPart, picked);
}

TEST_F(FloorMapBench, DragOntoAnOccupiedCellIsRefusedAndTheLiftedRoomIsNeverLost)
{
    EmptyFloors();
    Place(plain, 10, 10);
    Place(plain, 30, 10);
    CDungeonRoom* a = Floor()->GetRoomAt(10, 10);
    ASSERT_NE(a, nullptr);
    const int32_t ax = a->x, ay = a->y;
    const auto from = CellPoint(ax, ay);
    MouseTo(from.first, from.second);
    Button(0, true);
    RunFrames(1);
    ASSERT_EQ(view->liftedRoom, a);
    const auto onto = CellPoint(30, 10);
    MouseTo(onto.first, onto.second);
    RunFrames(1);
    EXPECT_EQ(a->x, ax);
    EXPECT_EQ(a->y, ay);
    EXPECT_EQ(view->dragStepAccepted, 0);
    Button(0, false);
    RunFrames(2);
    EXPECT_EQ(view->liftedRoom, a);

    // A floor switch puts it back into the floor it came from.
    view->SelectFloor(1);
    EXPECT_EQ(view->liftedRoom, nullptr);
    EXPECT_EQ(dungeon->Floor(0)->Rooms().size(), 2u);

    // A world deleted while a room is lifted takes the room with it (clean under the sanitizer).
    view->SelectFloor(0);
    MouseTo(from.first, from.second);
    Button(0, true);
    RunFrames(1);
    Button(0, false);
    RunFrames(1);
    ASSERT_NE(view->liftedRoom, nullptr);
    editor->area->DeleteWorld(world);
    g_pAreaSelectPanel->SelectWorld(nullptr);
    RunFrames(2);
    EXPECT_EQ(view->liftedRoom, nullptr);
    EXPECT_EQ(view->dungeon, nullptr);
}

TEST_F(FloorMapBench, ContextMenusOfferWhatTheCellAllows)
{
    EmptyFloors();
    Place(plain, 10, 10);
    RightClickCell(60, 60);
    EXPECT_EQ(MenuItems(), "6+ 7+ ");
    CloseMenu();
    // A room: turn (its entry is not one variant here), objects, delete, map text; no
    // viewer while it is not ready.
    RightClickCell(10, 10);
    EXPECT_EQ(MenuItems(), "0+ 1+ 2+ 5+ ");
    CloseMenu();
    editor->viewerReady = 1;
    RightClickCell(10, 10);
    const bool playable = dungeon->IsPlayable();
    EXPECT_EQ(MenuItems(), playable ? "0+ 1+ 2+ 5+ 3+ " : "0+ 1+ 2+ 5+ ");
    CloseMenu();
    editor->viewerReady = 0;

    // Clear floor asks 297/298 with value 9; yes clears the floor's plain rooms.
    view->OnContextMenuCommand(6, 0);
    EXPECT_EQ(Describe(), Expect(297, 298, Kind::KIND_CLEAR_FLOOR));
    Answer(2);
    EXPECT_EQ(Floor()->Rooms().size(), 0u);
    view->OnContextMenuCommand(7, 0);
    EXPECT_EQ(Describe(), Expect(299, 300, Kind::KIND_CLEAR_FLOORS_FIRST));
    Answer(3);

    // The delete command of a menu chosen before the viewer went in does nothing after.
    Place(plain, 10, 10);
    viewerInGame = true;
    view->OnContextMenuCommand(2, 0);
    EXPECT_EQ(Floor()->Rooms().size(), 1u);
    viewerInGame = false;
    view->OnContextMenuCommand(2, 0);
    EXPECT_EQ(Floor()->Rooms().size(), 0u);
}

TEST_F(FloorMapBench, SendingTheViewerEntersThenJumpsThenMoves)
{
    ASSERT_TRUE(dungeon->IsPlayable());
    const CDungeonRoom* room = Floor()->Rooms().at(0);
    const std::string target = "(2,-1,-1,0,0," + std::to_string(room->number) + ")";
    // The world selection's own posts first: their command-state answer clears the sent mark.
    if (CGameCallQueue* queue = g_pGameCallQueue.load())
        queue->Drain();
    RunFrames(2);
    auto send = [&] {
        journal.Take();
        editor->viewerReady = 1;
        view->OnContextMenuCommand(3, 0);
        if (CGameCallQueue* queue = g_pGameCallQueue.load())
            queue->Drain();
        std::vector<std::string> viewerCalls;
        for (const std::string& call : journal.Take())
            if (call.rfind("Viewer", 0) == 0)
                viewerCalls.push_back(call);
        if (g_pEditorWaitBox != nullptr)
            g_pEditorWaitBox->Close();
        RunFrames(20);
        return viewerCalls;
    };
    EXPECT_EQ(send(), std::vector<std::string>({ "ViewerEnter" + target }));
    EXPECT_EQ(editor->viewerReady, 0);
    EXPECT_EQ(send(), std::vector<std::string>({ "ViewerJump" + target }));
    // An edit since: the viewer moves.
    g_pAreaSelectPanel->SetFloorTool(2);
    const CDungeonRoom* last = Floor()->Rooms().back();
    ASSERT_EQ(last->mark, 0);
    ClickCell(last->x, last->y);
    EXPECT_EQ(send(), std::vector<std::string>({ "ViewerMove" + target }));

    // In the game clicks do nothing and confirmations give 537.
    viewerInGame = true;
    const size_t count = Floor()->Rooms().size();
    ClickCell(Floor()->Rooms().front()->x, Floor()->Rooms().front()->y);
    EXPECT_EQ(Floor()->Rooms().size(), count);
    editor->OnMessageBoxResult(2, Kind::KIND_CLEAR_FLOOR);
    EXPECT_EQ(Describe(), Expect(60, 537, Kind::KIND_VIEWER_IN_GAME));
    Answer(0);
    viewerInGame = false;
    ClickCell(Floor()->Rooms().front()->x, Floor()->Rooms().front()->y);
    EXPECT_EQ(Floor()->Rooms().size(), count - 1);
}

TEST_F(FloorMapBench, TheCachedImageShowsExitCellsAndLeavesTheBackBuffer)
{
    using namespace plat::gfx;
    Device* device = g_pD3DDevice;
    ASSERT_NE(device, nullptr);
    auto corner = [&] {
        std::vector<uint32_t> pixels;
        Surface* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(&back), Result::Ok);
        LockedRect locked {};
        const Rect rect { 0, 0, 296, 296 };
        if (back == nullptr || back->LockRect(&locked, &rect, 0) != Result::Ok)
            return pixels;
        for (int32_t y = 0; y < 296; ++y)
            for (int32_t x = 0; x < 296; ++x)
                pixels.push_back(static_cast<const uint32_t*>(locked.bits)[y * locked.pitch / 4 + x]);
        back->UnlockRect();
        back->Release();
        return pixels;
    };
    const std::vector<uint32_t> before = corner();
    view->RefreshImage();
    EXPECT_EQ(corner(), before);

    // Every door cell of a room reads the exit colour in the cache; a cell no room covers does not.
    Texture* cache = GetSystemTextures().scratch;
    ASSERT_NE(cache, nullptr);
    LockedRect locked {};
    ASSERT_EQ(cache->LockRect(0, &locked, nullptr, kLockReadOnly), Result::Ok);
    auto texel = [&](int32_t cx, int32_t cy) {
        const int32_t px = static_cast<int32_t>((static_cast<float>(cx) + 0.5f) * 3.7f);
        const int32_t py = static_cast<int32_t>((static_cast<float>(cy) + 0.5f) * 3.7f);
        return static_cast<const uint16_t*>(locked.bits)[py * locked.pitch / 2 + px];
    };
    int doors = 0;
    for (int32_t cx = 0; cx < 80; ++cx)
        for (int32_t cy = 0; cy < 80; ++cy) {
            const CDungeonGrid::Cell* cell = dungeon->Grid().At(cx, cy);
            if (cell->room != nullptr && cell->door != 0) {
                ++doors;
                EXPECT_EQ(texel(cx, cy), 0xFAAA) << cx << "," << cy;
            } else if (cell->room == nullptr) {
                EXPECT_NE(texel(cx, cy), 0xFAAA) << cx << "," << cy;
            }
        }
    cache->UnlockRect(0);
    EXPECT_GT(doors, 0);

    // A lifted room is absent from the cache: its door cells no longer read the exit colour.
    CDungeonRoom* room = Floor()->Rooms().front();
    g_pAreaSelectPanel->SetFloorTool(0);
    int32_t doorX = -1, doorY = -1;
    for (int32_t cx = room->x; cx < room->x + room->GetSpan() && doorX < 0; ++cx)
        for (int32_t cy = room->y; cy < room->y + room->GetSpan() && doorX < 0; ++cy)
            if (dungeon->Grid().At(cx, cy)->door != 0)
                doorX = cx, doorY = cy;
    ASSERT_GE(doorX, 0);
    ClickCell(room->x, room->y);
    ASSERT_EQ(view->liftedRoom, room);
    ASSERT_EQ(cache->LockRect(0, &locked, nullptr, kLockReadOnly), Result::Ok);
    EXPECT_NE(texel(doorX, doorY), 0xFAAA);
    cache->UnlockRect(0);
}

} // namespace

namespace {

TEST_F(FloorMapBench, LabelsSitByKindAndTheEventBadgeBlinks)
{
    // Outside kind 8 the start label sits half a span from the centre; in kind 8 on the centre.
    view->RefreshImage();
    const CDungeonRoom* startRoom = Floor()->FindStartRoom(nullptr);
    ASSERT_NE(startRoom, nullptr);
    ASSERT_EQ(view->startShown, 1);
    const float cx = startRoom->centreX, cy = CFloorMapView::kMapSize - startRoom->centreZ;
    const float reach = static_cast<float>(startRoom->GetSpan() / 2) * 750.0f;
    EXPECT_NEAR(std::hypot(view->startX - cx, view->startY - cy), reach, 1.0f);

    CWorldData* kind8 = nullptr;
    for (CWorldData* w : editor->area->Worlds())
        if (w->Dungeon1() != nullptr && w->Dungeon1()->Kind() == 8)
            kind8 = w;
    ASSERT_NE(kind8, nullptr);
    ShowWorld(kind8, 1);
    ASSERT_EQ(view->dungeon, kind8->Dungeon1());
    const CDungeonRoom* centred = view->dungeon->Floor(0)->FindStartRoom(nullptr);
    ASSERT_NE(centred, nullptr);
    ASSERT_EQ(view->startShown, 1);
    EXPECT_NEAR(view->startX, centred->centreX, 1.0f);
    EXPECT_NEAR(view->startY, CFloorMapView::kMapSize - centred->centreZ, 1.0f);

    // The badge shows only on an event world, and its alpha changes from frame to frame.
    RunFrames(3);
    EXPECT_EQ(view->lastBadgeAlpha, 0u);
    kind8->SetEventFlag(1);
    std::vector<uint32_t> alphas;
    for (int i = 0; i < 6; ++i) {
        RunFrames(1);
        alphas.push_back(view->lastBadgeAlpha);
    }
    kind8->SetEventFlag(0);
    std::sort(alphas.begin(), alphas.end());
    EXPECT_GT(std::unique(alphas.begin(), alphas.end()) - alphas.begin(), 2);
}

} // namespace

namespace {

TEST_F(FloorMapBench, ARelinkOutsideTheViewsReachesBothOfThem)
{
    using namespace plat::gfx;
    CFloorMapView* other = g_pFloorMapView2;
    ASSERT_NE(other, nullptr);
    RunFrames(2);
    view->changed = 0;
    other->changed = 0;

    // A room taken off the floor by the dungeon's own code (as a load or the object tool does):
    // the relink marks both views, and the shown one draws its cache again without the room.
    CDungeonRoom* room = Floor()->Rooms().front();
    int32_t doorX = -1, doorY = -1;
    for (int32_t cx = room->x; cx < room->x + room->GetSpan() && doorX < 0; ++cx)
        for (int32_t cy = room->y; cy < room->y + room->GetSpan() && doorX < 0; ++cy)
            if (dungeon->Grid().At(cx, cy)->door != 0)
                doorX = cx, doorY = cy;
    ASSERT_GE(doorX, 0);
    Floor()->DeleteRoom(room);
    ASSERT_EQ(dungeon->Grid().At(doorX, doorY)->room, nullptr) << "the cell is free now";
    RunFrames(1);
    EXPECT_EQ(view->changed & 1, 1);
    Texture* cache = GetSystemTextures().scratch;
    ASSERT_NE(cache, nullptr);
    LockedRect locked {};
    ASSERT_EQ(cache->LockRect(0, &locked, nullptr, kLockReadOnly), Result::Ok);
    const int32_t px = static_cast<int32_t>((static_cast<float>(doorX) + 0.5f) * 3.7f);
    const int32_t py = static_cast<int32_t>((static_cast<float>(doorY) + 0.5f) * 3.7f);
    EXPECT_NE(static_cast<const uint16_t*>(locked.bits)[py * locked.pitch / 2 + px], 0xFAAA);
    cache->UnlockRect(0);

    // The hidden view takes its mark once it shows: a send from it would not jump.
    EXPECT_EQ(other->changed & 1, 0);
    g_pAreaSelectPanel->SetMapMode(2);
    RunFrames(2);
    EXPECT_EQ(other->changed & 1, 1);
}

} // namespace
