// The object placement tool on the bench: the mapping from the room view to the room, the footprint
// test, placing, dragging and turning objects by clicks, and closing with its world.
#include "ObjectToolBench.h"

namespace {

using namespace objtool_bench;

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
    EXPECT_EQ(editor->dialogChild, nullptr);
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
    EXPECT_EQ(editor->dialogChild, nullptr);
    EXPECT_EQ(FindWindow<CObjectPlacementTool>(), nullptr);
    EXPECT_TRUE(room->objects.empty());
}

} // namespace
