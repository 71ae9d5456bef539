// The field-map view in the editor on the bench: a world of the fixture slot whose field is cut
// down to its main structure (and lake) plus one sub-object; objects placed, picked, dragged and
// deleted by clicks; the mask against the layout's own test; the context menus and their dialogs;
// sending the viewer; the refusals on an event world and with the viewer in the game.
#include "EditorBench.h"

#include "app/CallQueue.h"
#include "area/AreaStore.h"
#include "area/FieldLayout.h"
#include "area/FieldObject.h"
#include "area/FieldObjectDef.h"
#include "app/SystemTextures.h"
#include "editor/FieldMapView.h"
#include "editor/MiniMap.h"
#include "editor/ObjectDialogs.h"
#include "editor/PlacementPalette.h"
#include "platform/CRand.h"
#include "platform/gfx/Resources.h"
#include "ui/common/WaitBox.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListView.h"
#include "ui/controls/TabControl.h"
#include "ui/controls/TextArea.h"
#include "ui/menus/ContextMenu.h"

#include <algorithm>
#include <cmath>

namespace {

class FieldMapBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        if (HasFatalFailure())
            return;
        editor = OpenLoadedEditor();
        ASSERT_NE(editor, nullptr);
        // A field with a lake when the slot has one, so its 3 x 3 block is covered too.
        for (CWorldData* w : editor->area->Worlds()) {
            const CFieldLayout* f = w->Field();
            if (f == nullptr || f->GetFieldType() == kFieldRuins)
                continue;
            if (world == nullptr || (f->CountType7Objects() != 0 && world->Field()->CountType7Objects() == 0))
                world = w;
        }
        ASSERT_NE(world, nullptr);
        ShowWorld(world, 0);
        view = g_pFieldMapView;
        ASSERT_NE(view, nullptr);
        field = world->Field();
        ASSERT_EQ(view->fieldLayout, field);
        CutDownField();
    }

    // Everything but the main structure and the lake goes; one sub-object is added.
    void CutDownField()
    {
        for (int32_t x = 0; x < 40; ++x)
            for (int32_t z = 0; z < 40; ++z)
                if (CFieldObject* o = field->AnchorAt(x, z); o != nullptr && o->type != 0 && o->type != 7)
                    field->DeleteObject(o);
        int32_t count = 0;
        const FieldObjectDef* defs = GetFieldObjectDefs(2, field->GetFieldType(), &count);
        ASSERT_GT(count, 0);
        for (int32_t x = 12; x < 30 && sub == nullptr; ++x)
            for (int32_t z = 4; z < 36 && sub == nullptr; ++z) {
                auto* o = new CFieldSubObject(2, 0, static_cast<uint8_t>(x), static_cast<uint8_t>(z),
                                              static_cast<uint8_t>(defs[0].sizeX), static_cast<uint8_t>(defs[0].sizeZ),
                                              static_cast<uint8_t>(defs[0].flags));
                if (field->CanPlaceObject(o))
                    field->PlaceObject(sub = o);
                else
                    delete o;
            }
        ASSERT_NE(sub, nullptr);
        main = nullptr;
        for (int32_t i = 0; i < 1600 && main == nullptr; ++i)
            if (CFieldObject* o = field->AnchorAt(i / 40, i % 40); o != nullptr && o->type == 0)
                main = o;
        ASSERT_NE(main, nullptr);
    }

    // The screen point over the middle of a cell with the live camera (the picture is mirrored in x).
    std::pair<int32_t, int32_t> CellPoint(int32_t cx, int32_t cz)
    {
        const float s = view->viewWidth / view->clientWidth;
        const float mx = view->clientWidth / 2 - ((static_cast<float>(cx) + 0.5f) * 1200.0f - view->CentreX()) / s;
        const float my = view->clientHeight / 2 + ((static_cast<float>(cz) + 0.5f) * 1200.0f - view->CentreZ()) / s;
        int32_t rx = -1, rz = -1;
        view->ClientToCell(std::floor(mx), std::floor(my), &rx, &rz);
        EXPECT_EQ(rx, cx);
        EXPECT_EQ(rz, cz);
        return { static_cast<int32_t>(view->clientX + mx), static_cast<int32_t>(view->clientY + my) };
    }
    void ClickCell(int32_t cx, int32_t cz)
    {
        const auto [x, y] = CellPoint(cx, cz);
        Click(x, y);
    }
    // The press reaches the active panel of the editor only.
    void RightClickCell(int32_t cx, int32_t cz)
    {
        editor->SetActivePanel(view);
        const auto [x, y] = CellPoint(cx, cz);
        MouseTo(x, y);
        Button(1, true);
        RunFrames(1);
        Button(1, false);
        RunFrames(1);
    }
    // Presses the palette's button of the first entry of the type, as the operator does.
    void PickEntry(int32_t type)
    {
        CPlacementPalette* palette = g_pPlacementPalette;
        ASSERT_NE(palette, nullptr);
        for (const auto& [button, index] : palette->fieldButtonEntries)
            if (index >= 0 && palette->entries[static_cast<size_t>(index)].type == type) {
                palette->OnControl(button);
                return;
            }
        FAIL() << "no entry of type " << type;
    }
    // A free cell at least `gap` cells from every object (spawn points keep their distance).
    std::pair<int32_t, int32_t> FreeSpawnCell() const
    {
        for (int32_t x = 1; x < 39; ++x)
            for (int32_t z = 1; z < 39; ++z)
                if (field->CanPlaceSpawnPoint(x, z))
                    return { x, z };
        return { -1, -1 };
    }
    static std::string MenuItems() { return MenuItemsOf(g_pFieldMapContextMenu); }
    void CloseMenu() { CloseContextMenu(g_pFieldMapContextMenu); }
    // The dump's field object lines of the world.
    std::vector<std::string> FieldDump(const std::string& path)
    {
        const std::vector<std::string> dump = DumpLines(path);
        const std::string worldLine = "world " + std::to_string(world->Id1()) + " " + std::to_string(world->Id2())
            + " " + std::to_string(world->Id3()) + ":";
        auto at = std::find_if(dump.begin(), dump.end(),
                               [&](const std::string& l) { return l.find(worldLine) != std::string::npos; });
        std::vector<std::string> out;
        for (auto it = at; it != dump.end(); ++it) {
            if (it != at && it->find("world ") != std::string::npos)
                break;
            if (it->find("  field ") == 0)
                out.push_back(*it);
        }
        return out;
    }
    static std::string ObjectLine(const CFieldObject& o, const std::string& spawn = "")
    {
        char line[160];
        std::snprintf(line, sizeof line, "  field object type %u variant %u cell %u %u extent %u %u flags %u", o.type,
                      o.variant, o.x, o.z, o.extentX, o.extentZ, o.flags);
        return line + spawn;
    }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
    CFieldMapView* view = nullptr;
    CFieldLayout* field = nullptr;
    CFieldObject* sub = nullptr;
    CFieldObject* main = nullptr;
};

TEST_F(FieldMapBench, MouseToCellIsMirroredAndOnlyPressesClamp)
{
    struct Case {
        int32_t zoom;
        bool corner;
        float mx, my;
        int32_t cx, cz;
    };
    // Zoom 0 shows the whole field: screen left is the field's high x. Zoom 6 is 16000 units wide;
    // scrolled to the corner of low x and low z (right and up on the screen).
    const Case cases[] = {
        { 0, false, 0, 0, 40, 0 },      { 0, false, 335, 335, 0, 39 },  { 0, false, 168, 168, 20, 20 },
        { 0, false, 100, 250, 28, 29 }, { 6, true, 0, 0, 13, 0 },       { 6, true, 335, 335, 0, 13 },
        { 6, true, 168, 168, 6, 6 },    { 6, true, 300, 20, 1, 0 },
    };
    for (const Case& c : cases) {
        view->zoomIndex = static_cast<int8_t>(c.zoom);
        view->ApplyZoom();
        for (int i = 0; c.corner && i < 100; ++i) {
            view->ScrollRight();
            view->ScrollUp();
        }
        int32_t cx = -1, cz = -1;
        view->ClientToCell(c.mx, c.my, &cx, &cz);
        EXPECT_EQ(cx, c.cx) << c.zoom << " " << c.mx << "," << c.my;
        EXPECT_EQ(cz, c.cz) << c.zoom << " " << c.mx << "," << c.my;
        view->UpdateScrollFlags();
        EXPECT_EQ(view->scrollFlags, c.zoom == 0 ? 0 : SCROLL_LEFT | SCROLL_DOWN) << "only back towards the field";
        EXPECT_FLOAT_EQ(view->viewWidth, c.zoom == 0 ? 48000.0f : 16000.0f);
    }
    view->zoomIndex = 0;
    view->ApplyZoom();

    // A press at the client's top-left corner (cell 40) reaches cell 39: the delete tool takes the
    // spawn point standing there.
    auto* point = new CFieldSpawnPoint(0, 39, 0);
    ASSERT_TRUE(field->CanPlaceObject(point));
    field->PlaceObject(point);
    g_pAreaSelectPanel->SetEditTool(2);
    Click(static_cast<int32_t>(view->clientX), static_cast<int32_t>(view->clientY));
    EXPECT_EQ(field->AnchorAt(39, 0), nullptr);

    // The drag step does not clamp: dragged to the same corner, the target is cell 40 and refused.
    g_pAreaSelectPanel->SetEditTool(0);
    const int32_t sx = sub->x, sz = sub->z;
    const auto [px, py] = CellPoint(sx, sz);
    MouseTo(px, py);
    Button(0, true);
    RunFrames(1);
    ASSERT_EQ(view->heldObject, sub);
    MouseTo(static_cast<int32_t>(view->clientX), py);
    RunFrames(1);
    EXPECT_EQ(view->dragTargetX, 40);
    EXPECT_EQ(view->dragValid, 0);
    EXPECT_EQ(sub->x, sx);
    Button(0, false);
    RunFrames(1);
}

TEST_F(FieldMapBench, TheMaskIsWhatTheLayoutAllowsOverAllAnchors)
{
    auto expectMask = [&](const CFieldObject& object, const char* what) {
        // Cell by cell: a cell is clear when some anchor that the layout accepts covers it.
        int32_t ones = 0;
        for (int32_t x = 0; x < 40; ++x) {
            for (int32_t z = 0; z < 40; ++z) {
                bool covered = false;
                for (int32_t ax = 0; ax < 40 && !covered; ++ax) {
                    for (int32_t az = 0; az < 40 && !covered; ++az) {
                        CFieldObject probe(object.type, object.variant, static_cast<uint8_t>(ax),
                                           static_cast<uint8_t>(az), object.extentX, object.extentZ, object.flags);
                        const bool lake = object.type == 7;
                        const int32_t x0 = lake ? ax - 1 : ax, z0 = lake ? az - 1 : az;
                        const int32_t w = lake ? 3 : object.extentX, d = lake ? 3 : object.extentZ;
                        if (x >= x0 && x < x0 + w && z >= z0 && z < z0 + d && field->CanPlaceObject(&probe))
                            covered = true;
                    }
                }
                EXPECT_EQ(view->placeableMask[x][z], covered ? 0 : 1) << what << " cell " << x << "," << z;
                ones += covered ? 0 : 1;
            }
        }
        EXPECT_EQ(view->maskQuadCount, ones) << what;
        EXPECT_EQ(view->maskVertexCount, 4 * ones) << what;
    };
    // The held sub-object.
    ClickCell(sub->x, sub->z);
    ASSERT_EQ(view->heldObject, sub);
    expectMask(*sub, "sub-object");
    // The quads are the cells left, x-major, in the mask colour.
    ASSERT_NE(view->maskVertices, nullptr);
    void* data = nullptr;
    ASSERT_EQ(view->maskVertices->Lock(0, 0, &data, 0), plat::gfx::Result::Ok);
    const auto* v = static_cast<const mapview::WorldVertex*>(data);
    int32_t k = 0;
    for (int32_t x = 0; x < 40; ++x)
        for (int32_t z = 0; z < 40; ++z)
            if (view->placeableMask[x][z] != 0) {
                const mapview::WorldVertex& first = v[4 * k];
                const mapview::WorldVertex& last = v[4 * k + 3];
                EXPECT_EQ(first.x, x * 1200.0f);
                EXPECT_EQ(first.z, z * 1200.0f);
                EXPECT_EQ(last.x, (x + 1) * 1200.0f);
                EXPECT_EQ(last.z, (z + 1) * 1200.0f);
                EXPECT_EQ(first.diffuse, 0x44FF0000u);
                ++k;
            }
    view->maskVertices->Unlock();
    // The held lake (when the field has one) keeps its 3 x 3 block.
    for (int32_t i = 0; i < 1600; ++i)
        if (CFieldObject* o = field->AnchorAt(i / 40, i % 40); o != nullptr && o->type == 7) {
            ClickCell(o->x, o->z);
            ASSERT_EQ(view->heldObject, o);
            expectMask(*o, "lake");
            break;
        }
    // The new object of the place tool.
    PickEntry(8);
    ASSERT_NE(view->newObject, nullptr);
    EXPECT_EQ(view->heldObject, nullptr) << "the tool change put it back";
    expectMask(*view->newObject, "spawn point");
}

TEST_F(FieldMapBench, ByClicksPlaceEditDragDeleteAndSave)
{
    const int32_t subX = sub->x, subZ = sub->z;
    // A spawn point from the palette, its group rolled under the seeded rand.
    plat::srand(77);
    PickEntry(8);
    ASSERT_EQ(g_pAreaSelectPanel->editTool, 1);
    ASSERT_NE(view->newObject, nullptr);
    int32_t ids[3] = { -1, -1, -1 };
    world->GetEnemyIds(ids, 0, 0);
    plat::srand(77);
    CFieldSpawnPoint rolled(0, 0, 0);
    rolled.RollEnemyGroup(ids);
    const auto [spawnX, spawnZ] = FreeSpawnCell();
    ASSERT_GE(spawnX, 0);
    editor->editMark = 0;
    ClickCell(spawnX, spawnZ);
    auto* point = dynamic_cast<CFieldSpawnPoint*>(field->AnchorAt(spawnX, spawnZ));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->choices, rolled.choices);
    EXPECT_EQ(editor->editMark, 1);
    EXPECT_EQ(field->CountSpawnPoints(), 1);

    // Its menu, then the enemy pick: one more enemy added.
    g_pAreaSelectPanel->SetEditTool(0);
    RunFrames(1);
    RightClickCell(spawnX, spawnZ);
    EXPECT_EQ(MenuItems(), "1+ 0+ ");
    CloseMenu();
    view->OnContextMenuCommand(1, spawnX * 40 + spawnZ);
    RunFrames(30);
    auto* pick = dynamic_cast<CEnemyPickDialog*>(editor->dialogChild);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->spawnPoint, point);
    while (!point->choices.empty()) {
        pick->choiceList->selectedRow = 0;
        pick->OnControl(pick->choiceList);
        pick->OnControl(pick->removeButton);
    }
    pick->worldList->selectedRow = 0;
    pick->OnControl(pick->worldList);
    pick->OnControl(pick->addButton);
    pick->OnControl(pick->closeButton);
    RunFrames(30);
    EXPECT_EQ(point->choices, std::vector<int32_t>({ 0 }));

    // The field's menu on an empty cell, then its text.
    const auto [emptyX, emptyZ] = FreeSpawnCell();
    RightClickCell(emptyX, emptyZ);
    EXPECT_EQ(MenuItems(), "4+ 5+ ");
    // The press's world point is kept as the viewer's target, inside the pressed cell.
    const float* target = GetAreaStore()->clientSlots.viewerTarget;
    EXPECT_EQ(static_cast<int32_t>(target[0] / 1200.0f), emptyX);
    EXPECT_EQ(target[1], 0.0f);
    EXPECT_EQ(static_cast<int32_t>(target[2] / 1200.0f), emptyZ);
    CloseMenu();
    view->OnContextMenuCommand(4, 0);
    RunFrames(30);
    auto* text = dynamic_cast<CMapTextDialog*>(editor->dialogChild);
    ASSERT_NE(text, nullptr);
    text->textArea->SetText("field words");
    text->OnControl(text->okButton);
    RunFrames(30);
    EXPECT_EQ(field->Message(), "field words");

    // The sub-object dragged three cells towards low x (right on the screen).
    const auto [fromX, fromY] = CellPoint(subX, subZ);
    MouseTo(fromX, fromY);
    Button(0, true);
    RunFrames(1);
    ASSERT_EQ(view->heldObject, sub);
    EXPECT_EQ(field->GetObjectAt(subX, subZ), nullptr) << "held out of the grids";
    for (int32_t step = 1; step <= 3; ++step) {
        const auto [x, y] = CellPoint(subX - step, subZ);
        MouseTo(x, y);
        RunFrames(1);
    }
    const int32_t toX = sub->x;
    Button(0, false);
    RunFrames(1);
    ASSERT_NE(toX, subX) << "no step fitted";
    EXPECT_EQ(sub->x, toX);
    EXPECT_FLOAT_EQ(sub->worldX, sub->extentX * 600.0f + toX * 1200.0f);

    // The delete tool: the main structure stays, the spawn point goes.
    g_pAreaSelectPanel->SetEditTool(2);
    RunFrames(1);
    EXPECT_EQ(field->GetObjectAt(toX, subZ), sub) << "the tool change put it back";
    ClickCell(main->x, main->z);
    EXPECT_EQ(field->CountType0Objects(), 1);
    // Another spawn point, placed and deleted again by the delete tool.
    PickEntry(8);
    const auto [x2, z2] = FreeSpawnCell();
    ClickCell(x2, z2);
    ASSERT_NE(field->AnchorAt(x2, z2), nullptr);
    g_pAreaSelectPanel->SetEditTool(2);
    ClickCell(x2, z2);
    EXPECT_EQ(field->AnchorAt(x2, z2), nullptr);

    // Saved: exactly the main structure, the lake (if any), the spawn point and the moved sub-object.
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    const std::string path = dir.File("save/AreaData00.dat");
    std::vector<std::string> want { "  field type " + std::to_string(field->GetFieldType()) + " text \"field words\"" };
    for (int32_t z = 0; z < 40; ++z)
        for (int32_t x = 0; x < 40; ++x)
            if (const CFieldObject* o = field->AnchorAt(x, z)) {
                ASSERT_TRUE(o == main || o == sub || o == point || o->type == 7) << ObjectLine(*o);
                want.push_back(ObjectLine(*o, o == point ? " spawn [0]" : ""));
            }
    EXPECT_EQ(FieldDump(path), want);
    // Save, load, save: the same bytes.
    const std::vector<char> saved = ReadFile(path);
    LoadSlot(editor);
    ASSERT_EQ(editor->SaveToSlot(0), 1);
    EXPECT_EQ(ReadFile(path), saved);
}

TEST_F(FieldMapBench, PlacingTheLastAllowedObjectEndsPlaceModeAndARightPressEndsItToo)
{
    // Eleven spawn points stand; the twelfth ends place mode.
    for (int32_t n = 0; n < 11; ++n) {
        const auto [x, z] = FreeSpawnCell();
        ASSERT_GE(x, 0);
        field->PlaceObject(new CFieldSpawnPoint(0, static_cast<uint8_t>(x), static_cast<uint8_t>(z)));
    }
    PickEntry(8);
    const auto [x, z] = FreeSpawnCell();
    ASSERT_GE(x, 0);
    ClickCell(x, z);
    EXPECT_EQ(field->CountSpawnPoints(), 12);
    EXPECT_EQ(g_pAreaSelectPanel->editTool, 0);

    // A right press while placing ends place mode and opens no menu.
    PickEntry(2);
    ASSERT_EQ(g_pAreaSelectPanel->editTool, 1);
    const auto [ex, ez] = FreeSpawnCell();
    RightClickCell(ex, ez);
    EXPECT_EQ(g_pAreaSelectPanel->editTool, 0);
    EXPECT_EQ(MenuItems(), "none");
}

// Clearing through the field's menu and its confirmation: the picture and the mini-map's are drawn
// again without the objects, and the spawn-point button the twelfth point took away comes back.
TEST_F(FieldMapBench, ClearingTheFieldRedrawsItAndFreesThePalette)
{
    for (int32_t n = 0; n < 12; ++n) {
        const auto [x, z] = FreeSpawnCell();
        ASSERT_GE(x, 0);
        field->PlaceObject(new CFieldSpawnPoint(0, static_cast<uint8_t>(x), static_cast<uint8_t>(z)));
    }
    view->RefreshImage();
    CPlacementPalette* palette = g_pPlacementPalette;
    palette->UpdateEnabledStates();
    ASSERT_EQ(palette->spawnPointButton->enabled, 0);
    RunFrames(1);
    auto pictures = [] {
        std::vector<uint16_t> pixels = TexturePixels(GetSystemTextures().scratch, CFieldMapView::kClientSize);
        const std::vector<uint16_t> mini = TexturePixels(MiniMapTexture(), CMiniMapPanel::kImagePixels);
        pixels.insert(pixels.end(), mini.begin(), mini.end());
        return pixels;
    };
    const std::vector<uint16_t> before = pictures();

    int32_t ex = -1, ez = -1;
    for (int32_t i = 0; i < 1600 && ex < 0; ++i)
        if (field->GetObjectAt(i / 40, i % 40) == nullptr) {
            ex = i / 40;
            ez = i % 40;
        }
    ASSERT_GE(ex, 0);
    RightClickCell(ex, ez);
    EXPECT_EQ(MenuItems(), "4+ 5+ ");
    CloseMenu();
    view->OnContextMenuCommand(5, 0);
    RunFrames(2);
    EXPECT_EQ(Describe(), Expect(307, 308, CAreaEditorWindow::KIND_CLEAR_FIELD));
    Answer(2);
    EXPECT_EQ(field->CountSpawnPoints(), 0);
    EXPECT_EQ(field->GetObjectAt(sub->x, sub->z), nullptr);
    EXPECT_EQ(palette->spawnPointButton->enabled, 1);

    const std::vector<uint16_t> cleared = pictures();
    EXPECT_TRUE(cleared != before);
    view->RefreshImage();
    EXPECT_TRUE(cleared == pictures()) << "the pictures are those of the cleared field";
}

TEST_F(FieldMapBench, ABlockedDragKeepsTheLastAnchorAndLeavingTheClientFreezesIt)
{
    const int32_t sx = sub->x, sz = sub->z;
    const auto [px, py] = CellPoint(sx, sz);
    MouseTo(px, py);
    Button(0, true);
    RunFrames(1);
    ASSERT_EQ(view->heldObject, sub);
    // Onto the main structure: refused, the target recorded, the object where it was.
    const auto [mx, my] = CellPoint(main->x, main->z);
    MouseTo(mx, my);
    RunFrames(1);
    EXPECT_EQ(view->dragValid, 0);
    EXPECT_EQ(view->dragTargetX, main->x);
    EXPECT_EQ(view->dragTargetZ, main->z);
    EXPECT_EQ(sub->x, sx);
    EXPECT_EQ(sub->z, sz);
    // Outside the client nothing follows.
    MouseTo(static_cast<int32_t>(view->clientX + view->clientWidth + 40), py);
    RunFrames(1);
    EXPECT_EQ(view->dragValid, 1);
    EXPECT_EQ(sub->x, sx);
    Button(0, false);
    RunFrames(1);
    EXPECT_EQ(view->dragging, 0);
    // A click on the held object's cells grabs it again without touching the grids; a click on an
    // empty cell keeps it held.
    ClickCell(sx, sz);
    EXPECT_EQ(view->heldObject, sub);
    EXPECT_EQ(field->GetObjectAt(sx, sz), nullptr);
    const auto [ex, ez] = FreeSpawnCell();
    ClickCell(ex, ez);
    EXPECT_EQ(view->heldObject, sub);
    // The palette counts the held object: the right press puts it back, counts unchanged.
    RightClickCell(ex, ez);
    EXPECT_EQ(view->heldObject, nullptr);
    EXPECT_EQ(field->GetObjectAt(sx, sz), sub);
    EXPECT_EQ(MenuItems(), "none");
}

TEST_F(FieldMapBench, NothingChangesOnAnEventWorldOrWithTheViewerInTheGame)
{
    g_pAreaSelectPanel->SetEditTool(2);
    for (int32_t lock = 0; lock < 2; ++lock) {
        SCOPED_TRACE(lock);
        if (lock == 0)
            world->SetEventFlag(1);
        else
            viewerInGame = true;
        editor->editMark = 0;
        ClickCell(sub->x, sub->z);
        EXPECT_EQ(field->GetObjectAt(sub->x, sub->z), sub);
        view->OnContextMenuCommand(0, sub->x * 40 + sub->z);
        EXPECT_EQ(field->GetObjectAt(sub->x, sub->z), sub);
        RightClickCell(0, 39);
        EXPECT_EQ(MenuItems(), "none");
        EXPECT_EQ(editor->editMark, 0);
        world->SetEventFlag(0);
        viewerInGame = false;
    }
    // Unlocked, the same click deletes.
    ClickCell(sub->x, sub->z);
    EXPECT_EQ(field->CountSubObjects(), 0);
    EXPECT_EQ(editor->editMark, 1);
}

TEST_F(FieldMapBench, SendingTheViewerEntersThenMoves)
{
    if (CGameCallQueue* queue = g_pGameCallQueue.load())
        queue->Drain();
    RunFrames(2);
    auto send = [&] {
        journal.Take();
        editor->viewerReady = 1;
        const auto [ex, ez] = FreeSpawnCell();
        RightClickCell(ex, ez);
        EXPECT_EQ(MenuItems(), std::string("4+ 5") + (field->CountSubObjects() != 0 ? "+" : "-") + " 2+ ");
        CloseMenu();
        view->OnContextMenuCommand(2, 0);
        if (CGameCallQueue* queue = g_pGameCallQueue.load())
            queue->Drain();
        std::vector<std::string> calls;
        for (const std::string& call : journal.Take())
            if (call.rfind("Viewer", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(editor->viewerReady, 0);
        if (g_pEditorWaitBox != nullptr)
            g_pEditorWaitBox->Close();
        RunFrames(20);
        return calls;
    };
    EXPECT_EQ(send(), std::vector<std::string>({ "ViewerEnter(1,-1,19,-1,-1,-1)" }));
    g_pAreaSelectPanel->SetEditTool(2);
    ClickCell(sub->x, sub->z);
    g_pAreaSelectPanel->SetEditTool(0);
    EXPECT_EQ(send(), std::vector<std::string>({ "ViewerMove(1,-1,19,-1,-1,-1)" }));
}

TEST_F(FieldMapBench, ThePaletteCountsTheHeldObjectAndAPickArmsThePlaceTool)
{
    CPlacementPalette* palette = g_pPlacementPalette;
    ASSERT_NE(palette, nullptr);
    auto spawnButtonEnabled = [&] {
        palette->UpdateEnabledStates();
        for (const auto& [button, index] : palette->fieldButtonEntries)
            if (index >= 0 && palette->entries[static_cast<size_t>(index)].type == 8)
                return button->enabled != 0;
        ADD_FAILURE() << "no spawn point button";
        return false;
    };
    for (int32_t n = 0; n < 12; ++n) {
        const auto [x, z] = FreeSpawnCell();
        ASSERT_GE(x, 0);
        field->PlaceObject(new CFieldSpawnPoint(0, static_cast<uint8_t>(x), static_cast<uint8_t>(z)));
    }
    CFieldObject* point = nullptr;
    for (int32_t i = 0; i < 1600 && point == nullptr; ++i)
        if (CFieldObject* o = field->AnchorAt(i / 40, i % 40); o != nullptr && o->type == 8)
            point = o;
    ASSERT_NE(point, nullptr);
    ClickCell(point->x, point->z);
    ASSERT_EQ(view->heldObject, point);
    EXPECT_FALSE(spawnButtonEnabled()) << "the held twelfth point counts";
    EXPECT_EQ(field->GetObjectAt(point->x, point->z), nullptr) << "and stays out of the grids";
    EXPECT_EQ(field->CountSpawnPoints(), 11);

    // A pick arms the place tool with the entry's object; another pick while placing replaces it.
    view->DropHeldObject();
    PickEntry(2);
    EXPECT_EQ(g_pAreaSelectPanel->editTool, 1);
    ASSERT_NE(view->newObject, nullptr);
    EXPECT_EQ(view->newObject->type, 2);
    PickEntry(3);
    ASSERT_NE(view->newObject, nullptr);
    EXPECT_EQ(view->newObject->type, 3);

    // The mode tabs: a dungeon mode puts the held object back; the field mode brings the field view
    // above the floor views.
    g_pAreaSelectPanel->SetEditTool(0);
    ClickCell(sub->x, sub->z);
    ASSERT_EQ(view->heldObject, sub);
    ASSERT_FALSE(palette->modeTabs[1]->hidden);
    palette->OnControl(palette->modeTabs[1]);
    RunFrames(1);
    EXPECT_EQ(view->heldObject, nullptr);
    EXPECT_EQ(field->GetObjectAt(sub->x, sub->z), sub);
    palette->OnControl(palette->modeTabs[0]);
    RunFrames(1);
    const auto& children = editor->children;
    const auto place = [&](const CWindowBase* w) { return std::find(children.begin(), children.end(), w) - children.begin(); };
    EXPECT_GT(place(view), place(MapViewOf(1).window));
    EXPECT_GT(place(view), place(MapViewOf(2).window));
    EXPECT_EQ(view->state, WINDOW_SHOWN);
}

} // namespace
