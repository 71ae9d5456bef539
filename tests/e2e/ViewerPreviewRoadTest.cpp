// The viewer walking the area being edited, on the in-process road: the demo area is open with no
// player, a test editor holds the edited area (a field and a dungeon of two floors); the operator's
// posted enter sends the viewer into the edited field, it asks what the place is, comes into the
// game, opens the field's chest, asks for the world and the field's objects again, goes through an
// exit into the dungeon and down its stairs, votes where no exit lies and quits the walk.
#include "FieldRoad.h"

#include "EditedAreaFixture.h"
#include "app/GameCalls.h"
#include "app/services/EditorServices.h"
#include "area/AreaStore.h"
#include "client/EntryObjectCodec.h"
#include "client/FieldTownCodec.h"
#include "client/PartyMoveCodec.h"
#include "client/EventCodec.h"
#include "client/ScriptedViewer.h"
#include "client/WorldCodec.h"
#include "data/TextTable.h"
#include "data/SystemSettings.h"
#include "game/players/ViewPlayer.h"
#include "net/messages/PartyMoveFamilyPreview.h"

namespace operator_e2e {
namespace {

// The edited dungeon's floors as the editor rebuilds them for the clients: two rooms on each.
class PreviewFloors : public IEditedFloorSource {
public:
    bool ReadEditedFloor(int32_t dungeon, int32_t floor, EditedFloorView& out) override
    {
        if (dungeon != 0 || floor < 0 || floor > 1)
            return false;
        out = EditedFloorView {};
        out.floorValue = static_cast<int16_t>(floor);
        out.floorCount = 2;
        out.rooms.resize(2);
        out.rooms[1].w[0] = 1;
        return true;
    }
};

// Field 6 (a spawn point, which the placement list leaves out, and a chest) and dungeon 0: floor
// 0's room 0 has the stairs down, floor 1's room 0 the stairs up.
EditedAreaView EditedArea()
{
    EditedAreaView a;
    a.hasField = true;
    a.fieldNumber = 6;
    a.fieldListValue = 5;
    EditedFieldEntry spawn;
    spawn.type = 8;
    spawn.cells[1] = spawn.cells[2] = 3;
    EditedFieldEntry chest;
    chest.type = 7;
    chest.cells[0] = 38;
    chest.cells[1] = 10;
    chest.cells[2] = 12;
    a.fieldEntries = { spawn, chest };
    EditedDungeon& d = a.dungeons[0];
    d.present = d.hasRoomList = d.playable = true;
    d.rooms = { EditedRoom(0, 0, 10, 10, 1, 0x20), EditedRoom(1, 0, 10, 10, 1, 0x10) };
    a.world.selected = true;
    a.world.wordIds[0] = 3;
    a.world.wordIds[1] = 5;
    a.world.wordIds[2] = 7;
    a.world.words[0] = { true, 3, "Green" };
    return a;
}

class ViewerPreviewRoad : public FieldRoad {
protected:
    // The test editor stands in the program's editor's place while the test runs; the program's
    // editor is back before the program goes.
    void SetUp() override
    {
        FieldRoad::SetUp();
        editor.area = EditedArea();
        programEditor = g_pEditorServices;
        programFloors = g_pEditedFloorSource;
        g_pEditorServices = &editor;
        g_pEditedFloorSource = &floors;
    }
    void TearDown() override
    {
        g_pEditorServices = programEditor;
        g_pEditedFloorSource = programFloors;
        FieldRoad::TearDown();
    }
    struct SlotView {
        uint8_t state = 255;
        int32_t mode = -1;
        ViewerLocation at;
        uint32_t play = 0;
        int32_t started = 0;
    };
    SlotView Slot()
    {
        SlotView v;
        EXPECT_TRUE(OnGame([&] {
            const CViewerSlot& slot = GetClientManager().ViewerSlot();
            v.state = slot.state;
            v.mode = slot.mode;
            if (const CViewPlayer* viewer = slot.ViewPlayer())
                v.at = viewer->Location();
            CClientSlotTable& table = GetAreaStore()->clientSlots;
            table.Lock();
            v.play = table.viewerPlay;
            v.started = table.viewerStartTime;
            table.Unlock();
        }));
        return v;
    }
    // Sends the request and frames until the answer's code comes.
    bool Ask(uint16_t family, const peers::Bytes& body, uint16_t answerFamily, int16_t answer)
    {
        const size_t mark = watcher->Mark();
        return link.Send(family, body) && Until([&] {
            watcher->Pump(0);
            return watcher->Received(answerFamily, answer, mark);
        });
    }

    TestAreaEditor editor;
    PreviewFloors floors;
    IEditorServices* programEditor = nullptr;
    IEditedFloorSource* programFloors = nullptr;
    peers::ScriptedClient link;
    std::unique_ptr<peers::ScriptedWatcher> watcher;
};

TEST_F(ViewerPreviewRoad, TheViewerWalksTheEditedFieldIntoTheDungeonAndDownAFloor)
{
    OpenDemoArea();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(OnGame([] { GetSystemSettings().SetServerName("Preview"); }));
    peers::ScriptedViewer admission(link);
    watcher = std::make_unique<peers::ScriptedWatcher>(link);
    ASSERT_TRUE(Until([&] { return link.Connect(clientPort, 200); }));
    ASSERT_TRUE(link.Handshake());
    ASSERT_EQ(admission.RequestViewerSlot(), peers::kViewerAccepted);

    // The operator's enter into the edited field.
    const size_t entered = watcher->Mark();
    ASSERT_TRUE(PostViewerEnter(ViewerTarget { { 1, -1, 6, -1, -1, -1 } }));
    ASSERT_TRUE(Until([&] {
        watcher->Pump(0);
        return watcher->Received(peers::kBrowserControlFamily, peers::kBcEnter, entered);
    }));
    SlotView v = Slot();
    EXPECT_EQ(v.mode, 2);
    EXPECT_EQ(v.at.kind, 1);
    EXPECT_EQ(v.at.sub, 6);
    EXPECT_EQ(v.play, 1u);
    EXPECT_GT(v.started, 0);

    // What the place is: the edited field.
    ASSERT_TRUE(Ask(peers::kBrowserControlFamily, peers::EncodeBrowserCode(peers::kBcPreviewInfoRequest),
                    peers::kBrowserControlFamily, peers::kBcPreviewField));
    ASSERT_EQ(watcher->PreviewInfos().size(), 1u);
    EXPECT_FALSE(watcher->PreviewInfos().back().name.empty());

    // The field's placement list and objects come from the edited field.
    ASSERT_TRUE(Ask(peers::kFieldFamily, peers::EncodeCode(peers::kFdPlacementInfo), peers::kFieldFamily,
                    peers::kFdPlacementCount));
    int16_t placements = -1;
    int32_t listValue = -1;
    ASSERT_TRUE(peers::DecodeFieldPlacementCount(*watcher->LastBody(peers::kFieldFamily, peers::kFdPlacementCount),
                                                 placements, listValue));
    EXPECT_EQ(placements, 1);
    EXPECT_EQ(listValue, 5);
    ASSERT_TRUE(Ask(peers::kFieldFamily, peers::EncodeFieldPlacementRows(0, 0), peers::kFieldFamily,
                    peers::kFdPlacementAnswer));
    peers::FieldPlacementRows rows;
    ASSERT_TRUE(peers::DecodeFieldPlacementRows(*watcher->LastBody(peers::kFieldFamily, peers::kFdPlacementAnswer), rows));
    EXPECT_EQ(rows.rows.size(), 1u);
    ASSERT_TRUE(Ask(peers::kEntryObjectFamily, peers::EncodeEntryCode(peers::kEoEntryRequest), peers::kEntryObjectFamily,
                    peers::kEoEntryCounts));
    peers::EntryCounts counts;
    ASSERT_TRUE(peers::DecodeEntryCounts(*watcher->LastBody(peers::kEntryObjectFamily, peers::kEoEntryCounts),
                                         peers::kEoEntryCounts, counts));
    EXPECT_EQ(counts.objects, 2);
    ASSERT_TRUE(Ask(peers::kEntryObjectFamily, peers::EncodeObjectRange(peers::kEoEntryObjectsRequest, 0, 1),
                    peers::kEntryObjectFamily, peers::kEoEntryObjects));
    std::vector<peers::EntryObject> objects;
    ASSERT_TRUE(peers::DecodeEntryObjects(*watcher->LastBody(peers::kEntryObjectFamily, peers::kEoEntryObjects),
                                          peers::kEoEntryObjects, objects));
    EXPECT_EQ(objects.size(), 2u);

    // Into the game.
    ASSERT_TRUE(Ask(peers::kBrowserControlFamily, peers::EncodeBrowserCode(peers::kBcPreviewEnterGame),
                    peers::kBrowserControlFamily, peers::kBcPreviewInGame));
    EXPECT_EQ(Slot().state, 3);

    // The edited field's chest (the second record) gives three items to the party; any other
    // object's touch comes back to the toucher as it was sent.
    ASSERT_TRUE(Ask(peers::kEntryObjectFamily, peers::EncodeTouch(3, 1), peers::kEntryObjectFamily, peers::kEoTouch));
    peers::TouchResult touch;
    ASSERT_TRUE(peers::DecodeTouchResult(*watcher->LastBody(peers::kEntryObjectFamily, peers::kEoTouch), touch));
    EXPECT_EQ(touch.key, 3);
    EXPECT_EQ(touch.id, 1);
    EXPECT_EQ(touch.items.size(), 3u);
    ASSERT_TRUE(Ask(peers::kEntryObjectFamily, peers::EncodeTouch(3, 0), peers::kEntryObjectFamily, peers::kEoTouch));
    EXPECT_EQ(*watcher->LastBody(peers::kEntryObjectFamily, peers::kEoTouch), peers::EncodeTouch(3, 0));

    // The world the editor has selected.
    ASSERT_TRUE(Ask(peers::kWorldFamily, peers::CodeBody(peers::kWdDescribe), peers::kWorldFamily, peers::kWdChoose));
    peers::WorldDescription world;
    ASSERT_TRUE(peers::DecodeWorldDescription(*watcher->LastBody(peers::kWorldFamily, peers::kWdChoose), world));
    EXPECT_EQ(world.words.id[0], 3);
    EXPECT_EQ(world.words.id[1], 5);
    EXPECT_EQ(world.words.id[2], 7);
    EXPECT_FALSE(world.text[0].empty());

    // The re-entry lists: the field's two objects again (their counts come as 392).
    ASSERT_TRUE(Ask(peers::kEntryObjectFamily, peers::EncodeEntryCode(peers::kEoReentryRequest),
                    peers::kEntryObjectFamily, peers::kEoEntryCounts));
    ASSERT_TRUE(peers::DecodeEntryCounts(*watcher->LastBody(peers::kEntryObjectFamily, peers::kEoEntryCounts),
                                         peers::kEoEntryCounts, counts));
    EXPECT_EQ(counts.objects, 2);
    ASSERT_TRUE(Ask(peers::kEntryObjectFamily, peers::EncodeObjectRange(peers::kEoReentryObjectsRequest, 0, 1),
                    peers::kEntryObjectFamily, peers::kEoReentryObjects));
    ASSERT_TRUE(peers::DecodeEntryObjects(*watcher->LastBody(peers::kEntryObjectFamily, peers::kEoReentryObjects),
                                          peers::kEoReentryObjects, objects));
    EXPECT_EQ(objects.size(), 2u);

    // The field's exit leads into the dungeon's first floor; the viewer's own steps end it (ready,
    // arrived: 326).
    ASSERT_TRUE(Ask(peers::kPartyMoveFamily, peers::EncodeExitRequest(100.0f, 100.0f), peers::kPartyMoveFamily,
                    peers::kPmEnd));
    v = Slot();
    EXPECT_EQ(v.at.kind, 2);
    EXPECT_EQ(v.at.sub, 0);
    EXPECT_EQ(v.at.floor, 0);
    ASSERT_TRUE(Ask(peers::kBrowserControlFamily, peers::EncodeBrowserCode(peers::kBcPreviewInfoRequest),
                    peers::kBrowserControlFamily, peers::kBcPreviewDungeon));
    EXPECT_EQ(watcher->PreviewInfos().back().floor, 0);

    // Down the stairs of the first floor's room (away from its wall exits).
    ASSERT_TRUE(Ask(peers::kPartyMoveFamily, peers::EncodeExitRequest(100.0f, 100.0f), peers::kPartyMoveFamily,
                    peers::kPmEnd));
    v = Slot();
    EXPECT_EQ(v.at.kind, 2);
    EXPECT_EQ(v.at.floor, 1);

    // The operator takes the stairs out of the room the viewer stands in: a vote there finds no
    // exit, fails for the viewer and tells the party so.
    ASSERT_TRUE(OnGame([&] { editor.area.dungeons[0].rooms[1].exits = 0; }));
    size_t voted = watcher->Mark();
    ASSERT_TRUE(Ask(peers::kPartyMoveFamily, peers::EncodeVote(1), peers::kPartyMoveFamily, peers::kPmVoteFailed));
    ASSERT_TRUE(watcher->AwaitCode(peers::kEventFamily, peers::kEvNotice, peers::kExpectMs, voted));
    std::optional<peers::EventMessage> notice
        = peers::DecodeEvent(*watcher->LastBody(peers::kEventFamily, peers::kEvNotice));
    ASSERT_TRUE(notice.has_value());
    ASSERT_EQ(notice->lines.size(), 1u);
    EXPECT_EQ(notice->lines[0], GetText(536));
    EXPECT_EQ(Slot().at.floor, 1) << "the viewer stays where it is";
    ASSERT_TRUE(Ask(peers::kBrowserControlFamily, peers::EncodeBrowserCode(peers::kBcPreviewInfoRequest),
                    peers::kBrowserControlFamily, peers::kBcPreviewDungeon));
    EXPECT_EQ(watcher->PreviewInfos().back().floor, 1);
    // The floor it stands on now, from the edited dungeon (asked last: its rows come after the
    // exits in the step order).
    ASSERT_TRUE(Ask(peers::kPartyMoveFamily, peers::EncodePartyMoveCode(peers::kPmFloorInfo), peers::kPartyMoveFamily,
                    peers::kPmFloorBlock));
    std::optional<peers::PartyMoveMessage> block
        = peers::DecodePartyMove(*watcher->LastBody(peers::kPartyMoveFamily, peers::kPmFloorBlock));
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->block[0], 1) << "the floor's value";
    EXPECT_EQ(block->block[1], 2) << "rooms of the floor";
    ASSERT_TRUE(Ask(peers::kPartyMoveFamily, peers::EncodeFloorRows(0, 1), peers::kPartyMoveFamily,
                    peers::kPmFloorRowsAnswer));
    std::optional<peers::PartyMoveMessage> floorRows
        = peers::DecodePartyMove(*watcher->LastBody(peers::kPartyMoveFamily, peers::kPmFloorRowsAnswer));
    ASSERT_TRUE(floorRows.has_value());
    EXPECT_EQ(floorRows->rows.size(), 2u);

    // The viewer quits the walk: the slot connected again and the play record reset.
    ASSERT_TRUE(link.Send(peers::kBrowserControlFamily, peers::EncodeBrowserCode(peers::kBcPreviewQuit)));
    ASSERT_TRUE(Until([&] { return Slot().state == 1; }));
    v = Slot();
    EXPECT_EQ(v.state, 1);
    EXPECT_EQ(v.mode, 0);
    EXPECT_EQ(v.play, 0u);
    EXPECT_EQ(v.started, -1);
    EXPECT_EQ(watcher->BadBodies(), 0);
    link.Close();
}

} // namespace
} // namespace operator_e2e
