// Where an exit under the viewer leads in the area being edited: the wall exits of each room size,
// the stairs between floors, dungeons and the field, and rooms that do not fit the exit grid.
#include "GameFixture.h"

#include "EditedAreaFixture.h"
#include "app/services/EditorServices.h"
#include "game/players/ViewPlayer.h"

namespace game_test {
namespace {

constexpr float kCell = 750.0f;

class ViewPlayerExitsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        g_pEditorServices = &editor;
        ASSERT_TRUE(clients->ViewerSlot().CreateViewer(4));
        viewer = clients->ViewerSlot().ViewPlayer();
        editor.area.hasField = true;
        editor.area.fieldNumber = 6;
        for (EditedDungeon& dungeon : editor.area.dungeons)
            dungeon.present = dungeon.hasRoomList = dungeon.playable = true;
    }
    void TearDown() override
    {
        g_pEditorServices = nullptr;
        GameTest::TearDown();
    }
    // The viewer stands in the cell's middle.
    bool Locate(float cellX, float cellZ, ViewerLocation& out)
    {
        const float position[2] = { (cellX + 0.5f) * kCell, (cellZ + 0.5f) * kCell };
        return viewer->LocateInDungeon(position, out);
    }
    std::vector<EditedRoomRecord>& Rooms(int dungeon) { return editor.area.dungeons[dungeon].rooms; }

    TestAreaEditor editor;
    CViewPlayer* viewer = nullptr;
};

TEST_F(ViewPlayerExitsTest, WallExitsOfEachRoomSizeLeadToTheirTargetRoom)
{
    struct Case {
        uint8_t size;
        uint8_t exit;
        int cellX, cellZ; // relative to the room's corner, both cells of the exit
        int cell2X, cell2Z;
    };
    const Case cases[] = {
        { 0, 0x01, 1, 0, 2, 0 }, { 0, 0x02, 1, 3, 2, 3 }, { 0, 0x04, 0, 1, 0, 2 }, { 0, 0x08, 3, 1, 3, 2 },
        { 1, 0x01, 3, 0, 4, 0 }, { 1, 0x02, 3, 7, 4, 7 }, { 1, 0x04, 0, 3, 0, 4 }, { 1, 0x08, 7, 3, 7, 4 },
        { 2, 0x01, 7, 0, 8, 0 }, { 2, 0x02, 7, 15, 8, 15 }, { 2, 0x04, 0, 7, 0, 8 }, { 2, 0x08, 15, 7, 15, 8 },
    };
    for (const Case& c : cases) {
        EditedRoomRecord room = EditedRoom(2, 5, 10, 20, c.size, 0x0F);
        room.targets[0] = 1, room.targets[1] = 2, room.targets[2] = 3, room.targets[3] = 4;
        Rooms(0) = { room };
        viewer->SetLocation(2, 0, 2, 5);
        int16_t want = c.exit == 0x01 ? 1 : c.exit == 0x02 ? 2 : c.exit == 0x04 ? 3 : 4;
        for (int which = 0; which < 2; ++which) {
            ViewerLocation out;
            bool found = which == 0 ? Locate(10 + c.cellX, 20 + c.cellZ, out) : Locate(10 + c.cell2X, 20 + c.cell2Z, out);
            EXPECT_TRUE(found);
            EXPECT_EQ(out.kind, 2);
            EXPECT_EQ(out.sub, 0);
            EXPECT_EQ(out.floor, 2);
            EXPECT_EQ(out.room, want) << "size " << int(c.size) << " exit " << int(c.exit) << " cell " << which;
        }
        // The room's middle is no exit: a room without stairs keeps the preset.
        ViewerLocation out;
        EXPECT_TRUE(Locate(10 + 2, 20 + 2, out));
        EXPECT_EQ(out.kind, -1);
        EXPECT_EQ(out.room, -1);
    }
}

TEST_F(ViewPlayerExitsTest, StairsLeadBetweenFloorsDungeonsAndTheField)
{
    const uint8_t up = 0x10, down = 0x20;
    EditedRoomRecord marked = EditedRoom(0, 6, 30, 30, 0, 0);
    marked.goalMarker = 1;
    Rooms(0) = { EditedRoom(0, 1, 0, 0, 0, up | down), EditedRoom(0, 3, 10, 0, 0, 0), marked, EditedRoom(1, 2, 0, 0, 0, up) };
    Rooms(1) = { EditedRoom(0, 0, 0, 0, 0, up), EditedRoom(1, 0, 0, 0, 0, up), EditedRoom(0, 4, 10, 0, 0, down), EditedRoom(0, 9, 20, 0, 0, down),
        EditedRoom(2, 0, 0, 0, 0, down) };
    struct Case {
        int16_t sub, floor, room;
        bool dungeon0Playable, hasDungeon1, dungeon1Playable;
        bool want;
        ViewerLocation to;
    };
    const Case cases[] = {
        // Up from a floor above the first: the last room of the floor above with stairs down.
        { 1, 1, 0, true, true, true, true, { 2, 1, 0, 9 } },
        // Up from the first floor of dungeon 1: dungeon 0's marked room, only when it is playable.
        { 1, 0, 0, true, true, true, true, { 2, 0, 0, 6 } },
        { 1, 0, 0, false, true, true, false, { 2, 0, 0, 6 } },
        // Up from the first floor of dungeon 0: the field. (Room 1 has both stairs: up wins.)
        { 0, 0, 1, true, true, true, true, { 1, 6, -1, -1 } },
        // Down in dungeon 0 with a dungeon 1: its first floor, only when it is playable.
        { 1, 2, 0, true, true, true, true, { 2, 1, 3, 0 } },
        // Up from floor 1 of dungeon 0: the floor above has room 1 with stairs down.
        { 0, 1, 2, true, true, true, true, { 2, 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        editor.area.dungeons[0].playable = c.dungeon0Playable;
        editor.area.dungeons[1].present = c.hasDungeon1;
        editor.area.dungeons[1].playable = c.dungeon1Playable;
        viewer->SetLocation(2, c.sub, c.floor, c.room);
        ViewerLocation out;
        EXPECT_EQ(Locate(2, 2, out), c.want) << c.sub << "/" << c.floor << "/" << c.room;
        EXPECT_EQ(out.kind, c.to.kind);
        EXPECT_EQ(out.sub, c.to.sub);
        EXPECT_EQ(out.floor, c.to.floor);
        EXPECT_EQ(out.room, c.to.room) << c.sub << "/" << c.floor << "/" << c.room;
    }
}

TEST_F(ViewPlayerExitsTest, StairsDownWithAndWithoutDungeon1)
{
    Rooms(0) = { EditedRoom(0, 3, 0, 0, 0, 0x20) };
    viewer->SetLocation(2, 0, 0, 3);
    ViewerLocation out;
    EXPECT_TRUE(Locate(2, 2, out));
    EXPECT_EQ(out.sub, 1);
    EXPECT_EQ(out.floor, 0);
    EXPECT_EQ(out.room, 0);

    editor.area.dungeons[1].playable = false;
    EXPECT_FALSE(Locate(2, 2, out));

    editor.area.dungeons[1].present = false;
    EXPECT_TRUE(Locate(2, 2, out));
    EXPECT_EQ(out.sub, 0);
    EXPECT_EQ(out.floor, 1);
    EXPECT_EQ(out.room, 0);
}

TEST_F(ViewPlayerExitsTest, AreaKindsAndMissingData)
{
    ViewerLocation out;
    viewer->SetLocation(1, 6, -1, -1);
    EXPECT_TRUE(Locate(0, 0, out));
    EXPECT_EQ(out.kind, 2); // the field's exit: dungeon 0, floor 0, room 0
    EXPECT_EQ(out.room, 0);
    editor.area.dungeons[0].playable = false;
    EXPECT_FALSE(Locate(0, 0, out));
    editor.area.hasField = false;
    EXPECT_FALSE(Locate(0, 0, out));

    viewer->SetLocation(0, 2, -1, -1);
    out = {};
    EXPECT_TRUE(Locate(0, 0, out)); // a town: nothing to resolve
    EXPECT_EQ(out.kind, -1);

    viewer->SetLocation(2, 1, 0, 0);
    editor.area.dungeons[1].hasRoomList = false;
    EXPECT_FALSE(Locate(0, 0, out));
    viewer->SetLocation(2, 0, 4, 4); // no such room
    EXPECT_FALSE(Locate(0, 0, out));
    editor.selected = false;
    EXPECT_FALSE(Locate(0, 0, out));
}

TEST_F(ViewPlayerExitsTest, PositionsClampAndRoomsOutsideTheGridAreSkipped)
{
    EditedRoomRecord corner = EditedRoom(0, 0, 76, 76, 0, 0x08 | 0x02); // exits on cells (79, 77) and (77, 79)
    corner.targets[1] = 7, corner.targets[3] = 8;
    EditedRoomRecord origin = EditedRoom(0, 1, 0, 0, 0, 0x04);
    origin.targets[2] = 5;
    // Rooms reaching past the grid or its floors would write outside it.
    EditedRoomRecord wide = EditedRoom(0, 2, 70, 0, 2, 0x08);
    wide.targets[3] = 9;
    EditedRoomRecord deep = EditedRoom(15, 3, 0, 0, 0, 0x04);
    deep.targets[2] = 9;
    EditedRoomRecord negative = EditedRoom(0, 4, -2, 40, 1, 0x01);
    negative.targets[0] = 9;
    Rooms(0) = { corner, origin, wide, deep, negative };
    ViewerLocation out;
    viewer->SetLocation(2, 0, 0, 0);
    const float beyond[2] = { 1.0e9f, 77.5f * kCell };
    EXPECT_TRUE(viewer->LocateInDungeon(beyond, out));
    EXPECT_EQ(out.room, 8);
    viewer->SetLocation(2, 0, 0, 1);
    const float below[2] = { -1.0e9f, 1.5f * kCell };
    EXPECT_TRUE(viewer->LocateInDungeon(below, out));
    EXPECT_EQ(out.room, 5);

    viewer->SetLocation(2, 0, 0, 2);
    out = {};
    EXPECT_TRUE(Locate(79, 7, out)); // the wide room's exit cells are not in the grid
    EXPECT_EQ(out.room, -1);
    viewer->SetLocation(2, 0, 15, 3);
    EXPECT_TRUE(Locate(0, 1, out));
    EXPECT_EQ(out.room, -1);
}

TEST_F(ViewPlayerExitsTest, RefreshLocationStoresTheExitAndFreezes)
{
    EditedRoomRecord room = EditedRoom(1, 2, 10, 10, 0, 0x01);
    room.targets[0] = 6;
    Rooms(0) = { room };
    viewer->SetLocation(2, 0, 1, 2);
    viewer->state = TASK_RUN;
    viewer->readyBit = true;
    const float position[2] = { 11.5f * kCell, 10.5f * kCell };
    viewer->RefreshLocation(position);
    EXPECT_EQ(viewer->state, TASK_FROZEN);
    EXPECT_FALSE(viewer->readyBit);
    EXPECT_EQ(viewer->locRoom, 6);
    EXPECT_EQ(viewer->prevRoom, 2);

    // No exit under the viewer: the preset -1 words are stored.
    viewer->RefreshLocation(position + 0); // same cell, but the room 6 record is missing
    EXPECT_EQ(viewer->locRoom, 6);
    viewer->SetLocation(2, 0, 1, 2);
    const float middle[2] = { 12.5f * kCell, 12.5f * kCell };
    viewer->RefreshLocation(middle);
    EXPECT_EQ(viewer->locKind, -1);
    EXPECT_EQ(viewer->locRoom, -1);
}

} // namespace
} // namespace game_test
