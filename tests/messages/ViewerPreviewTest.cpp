// A viewer previewing the edited area alone: its exits move it at once, its arrivals end the step,
// a vote without an exit under it fails with a notice, and the floor it stands on is described
// from the editor's data. Also the boss family keeping a joining watcher with the party's place.
#include "app/Random.h"
#include "client/EntryObjectCodec.h"
#include "client/EventCodec.h"
#include "messages/PreviewFixture.h"
#include "net/messages/EventFamily.h"

using namespace peers;

TEST_F(PreviewTest, ExitRequestMovesTheViewerAndArrivalEndsTheStep)
{
    // Room 0's east exit (cells (3, 1) and (3, 2)) leads to room 1.
    Send(kViewer, EncodeExitRequest(PreviewCellMiddle(3), PreviewCellMiddle(2)));
    EXPECT_EQ(Where(), (ViewerLocation { 2, 0, 0, 1 }));
    auto go = Received(kPmExitGo);
    ASSERT_EQ(go.size(), 1u);
    EXPECT_EQ(go[0].to, kViewer);
    EXPECT_FLOAT_EQ(go[0].m.x, PreviewCellMiddle(3));
    EXPECT_EQ(go[0].m.groupKind, 255);
    // No party step was started for the viewer alone.
    EXPECT_EQ(clients.partyFamily, -1);

    // Ready: the viewer alone is all ready at once.
    net.sent.clear();
    Send(kViewer, EncodeReady(std::nullopt));
    EXPECT_EQ(Receivers(kPmAllReady), Ids { kViewer });
    EXPECT_EQ(viewer.member.syncCode, kPmAllReady);

    // Arrived: 326 to the viewer and everything of the step cleared.
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = kPmVotePassed;
    clients.ViewerSlot().previewRecords.resize(2);
    clients.ViewerSlot().objectRecords.resize(1);
    viewer.member.replyMark = 0;
    net.sent.clear();
    Send(kViewer, EncodePartyMoveCode(kPmArrived));
    EXPECT_EQ(Receivers(kPmEnd), Ids { kViewer });
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(clients.partyCode, -1);
    EXPECT_EQ(viewer.member.syncCode, -1);
    EXPECT_EQ(viewer.member.replyMark, -1);
    EXPECT_TRUE(clients.ViewerSlot().previewRecords.empty());
    EXPECT_TRUE(clients.ViewerSlot().objectRecords.empty());
    EXPECT_EQ(viewer.combatUnit.arrivalCountdown, 10);
}

TEST_F(PreviewTest, ExitsOfEveryKindLeadWhereTheEditedRoomsSay)
{
    const struct {
        const char* name;
        ViewerLocation from;
        int cellX, cellZ;
        ViewerLocation to;
    } cases[] = {
        { "west exit of a middle room", { 2, 0, 0, 1 }, 10, 4, { 2, 0, 0, 0 } },
        { "south exit of a middle room", { 2, 0, 0, 1 }, 14, 7, { 2, 0, 0, 2 } },
        { "north exit of a large room", { 2, 0, 0, 2 }, 17, 20, { 2, 0, 0, 1 } },
        { "stairs down into dungeon 1", { 2, 0, 0, 2 }, 20, 30, { 2, 1, 0, 0 } },
        { "stairs up from dungeon 1 to the marked room", { 2, 1, 0, 0 }, 1, 1, { 2, 0, 0, 0 } },
        { "stairs up from floor 1 to the stairs down", { 2, 0, 1, 0 }, 1, 1, { 2, 0, 0, 2 } },
        { "stairs up from floor 0 to the field", { 2, 0, 0, 0 }, 1, 1, { 1, 6, -1, -1 } },
        { "the field's exit into dungeon 0", { 1, 6, -1, -1 }, 0, 0, { 2, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewer.SetLocation(c.from);
        net.sent.clear();
        Send(kViewer, EncodeExitRequest(PreviewCellMiddle(c.cellX), PreviewCellMiddle(c.cellZ)));
        EXPECT_EQ(Where(), c.to);
        EXPECT_EQ(Receivers(kPmExitGo), Ids { kViewer });
    }
}

TEST_F(PreviewTest, VoteWithoutAnExitUnderTheViewerFailsWithANotice)
{
    // In the middle of room 1: no exit cell, no stairs.
    viewer.SetLocation({ 2, 0, 0, 1 });
    StandAt(12, 2);
    Send(kViewer, EncodeVote(2));
    EXPECT_EQ(Receivers(kPmVoteFailed), Ids { kViewer });
    EXPECT_EQ(Bodies(MSG_AD_INFO, 538), (std::vector<std::vector<uint8_t>> { { 0xFF } }));
    auto notices = Bodies(MSG_AD_EVENT, kEvNotice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(std::string(notices[0].begin() + 1, notices[0].end() - 1), "text536");
    EXPECT_EQ(viewer.member.syncCode, -1);
    EXPECT_EQ(viewer.member.choice, -1);

    // On an exit cell the vote stands, and the next frame passes it for the viewer alone.
    net.sent.clear();
    StandAt(10, 3);
    Send(kViewer, EncodeVote(2));
    EXPECT_TRUE(Received(kPmVoteFailed).empty());
    EXPECT_EQ(viewer.member.syncCode, kPmVote);
    EXPECT_EQ(viewer.member.choice, 2);
    Frames();
    EXPECT_EQ(Receivers(kPmVotePassed), Ids { kViewer });
    EXPECT_EQ(clients.partyFamily, MSG_AD_SESSION);
    EXPECT_EQ(clients.partyCode, kPmVotePassed);
}

TEST_F(PreviewTest, LeaveRequestIsIgnored)
{
    Send(kViewer, EncodePartyMoveCode(kPmLeave));
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(clients.partyFamily, -1);
}

TEST_F(PreviewTest, EventExitMovesTheViewerAndArrivalEndsTheStep)
{
    Send(kViewer, EncodeEventExit(PreviewCellMiddle(3), PreviewCellMiddle(1)), kEventFamily);
    EXPECT_EQ(Where(), (ViewerLocation { 2, 0, 0, 1 }));
    EXPECT_EQ(Receivers(kEvExitGo, kEventFamily), Ids { kViewer });

    clients.partyFamily = MSG_AD_EVENT;
    clients.partyCode = kEvExit;
    clients.ViewerSlot().previewRecords.resize(1);
    net.sent.clear();
    Send(kViewer, EncodeEventCode(kEvArrived), kEventFamily);
    EXPECT_EQ(Receivers(kEvEnd, kEventFamily), Ids { kViewer });
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(viewer.member.syncCode, -1);
    EXPECT_TRUE(clients.ViewerSlot().previewRecords.empty());
}

TEST_F(PreviewTest, FloorInfoDescribesTheEditedFloor)
{
    SeedMtRandom(77);
    const int32_t drawn = kPreviewSecondParameters[MtRandom() & 0x0F];
    SeedMtRandom(77);
    Send(kViewer, EncodePartyMoveCode(kPmFloorInfo));
    auto block = Received(kPmFloorBlock);
    ASSERT_EQ(block.size(), 1u);
    EXPECT_EQ(block[0].to, kViewer);
    EXPECT_EQ(std::vector<int16_t>(block[0].m.block, block[0].m.block + 7),
        (std::vector<int16_t> { 5, 3, 0, 2, 7, 3, 2000 }));

    // The rows come from the edited floor's rooms.
    net.sent.clear();
    Send(kViewer, EncodeFloorRows(1, 1));
    auto rows = Received(kPmFloorRowsAnswer);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].m.rows,
        (std::vector<std::vector<int16_t>> { { 100, 101, 102, 103, 104, 105, 109, 110, 111, 113, 112, 114, 115, 116, 117, 0 } }));

    // Each placed object became a record of its place and kind.
    const std::vector<ViewerRecord>& records = clients.ViewerSlot().previewRecords;
    ASSERT_EQ(records.size(), 6u);
    const float pi = 3.1415927f;
    const struct {
        int32_t type;
        uint16_t room;
        float facing;
        float third;
        int32_t parameter;
        int32_t second;
        int32_t snap;
    } expected[] = {
        { 2, 0, pi, 0.0f, 9, -1, -1 },
        { 4, 0, pi / 2, 0.0f, -1, -1, -1 }, // a zero parameter is not taken
        { 6, 1, -pi / 2, 0.0f, 0xE0005, -1, -1 },
        { 9, 1, 0.0f, 0.0f, -1, -1, -1 },
        { 17, 2, 0.0f, 0.0f, -1, drawn, -1 },
        { 40, 2, 0.5f - pi, 20.0f, 77, -1, 0 }, // facing against its own angle, raised
    };
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const ActorSpawnRecord& r = records[i].block;
        EXPECT_EQ(records[i].id, static_cast<int16_t>(i));
        EXPECT_EQ(r.kind, kSpawnKindPlacedObject);
        EXPECT_EQ(r.type, expected[i].type);
        EXPECT_EQ(r.location[0], 2);
        EXPECT_EQ(r.location[1], 0);
        EXPECT_EQ(r.location[2], 0);
        EXPECT_EQ(r.location[3], expected[i].room);
        EXPECT_FLOAT_EQ(r.position[0], 1000.0f + 10.0f * static_cast<float>(expected[i].type));
        EXPECT_FLOAT_EQ(r.position[1], 2000.0f + 10.0f * static_cast<float>(expected[i].type));
        EXPECT_FLOAT_EQ(r.position[2], expected[i].third);
        EXPECT_NEAR(r.orientation[2], expected[i].facing, 1e-4f);
        EXPECT_EQ(r.extra[1], expected[i].parameter);
        EXPECT_EQ(r.cellZ, expected[i].second);
        EXPECT_EQ(r.groundSnap, expected[i].snap);
    }

    // The texts became keyed texts of their rooms, once however often the floor is asked for.
    Send(kViewer, EncodePartyMoveCode(kPmFloorInfo));
    ASSERT_EQ(viewer.keyedTexts.size(), 2u);
    EXPECT_EQ(viewer.keyedTexts[0].text, "mind the gap");
    EXPECT_EQ(viewer.keyedTexts[0].locationWord1, 2);
    EXPECT_EQ(viewer.keyedTexts[0].locationWord2, 0);
    EXPECT_EQ(viewer.keyedTexts[1].text, "a chest");
    EXPECT_EQ(viewer.keyedTexts[1].locationWord2, 2 << 16);
    EXPECT_EQ(records.size(), 6u);
}

TEST_F(PreviewTest, FloorInfoOfAFloorTheEditorDoesNotHaveKeepsTheBlock)
{
    viewer.locSub = 1; // dungeon 1 has no floor view
    Send(kViewer, EncodePartyMoveCode(kPmFloorInfo));
    EXPECT_EQ(Bodies(MSG_AD_SESSION, kPmFloorBlock), (std::vector<std::vector<uint8_t>> { std::vector<uint8_t>(14, 0) }));
    EXPECT_TRUE(clients.ViewerSlot().previewRecords.empty());
}

TEST_F(PreviewTest, EventGroupStateIsQueuedForAViewerStillJoining)
{
    const struct {
        uint8_t slotState;
        size_t queued;
    } cases[] = { { 2, 1 }, { 3, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slotState));
        viewer.ClearNotices();
        clients.ViewerSlot().state = c.slotState;
        g_pEventHandler->SendEventGroupState();
        ASSERT_EQ(viewer.notices.size(), c.queued);
        if (c.queued == 0) {
            // In the game the viewer hears it with the party.
            EXPECT_EQ(Receivers(kEvGroupState, kEventFamily), Ids { kViewer });
            continue;
        }
        // No event group here: the notice says none, as the party's 496 does.
        EXPECT_EQ(viewer.notices.front()->code, kEvGroupState);
        EXPECT_EQ(viewer.notices.front()->body, (std::vector<uint8_t> { 255, 255 }));
    }
}

// Any boss message keeps a watcher that is still joining at the party's place.
TEST_F(PreviewTest, BossMessagesMoveAJoiningWatcherToThePartysPlace)
{
    constexpr uint16_t kBossFamily = 0x7022;
    constexpr int16_t kLocationChanged = 473;
    modes.kind = 2;
    modes.dungeon = 1;
    modes.floor = 2;
    modes.room = 4;
    const struct {
        const char* name;
        int32_t mode;
        uint8_t slotState;
        ViewerLocation at;
        bool follows;
    } cases[] = {
        { "watching elsewhere", 1, 2, { 1, 6, -1, -1 }, true },
        { "watching in another dungeon", 1, 2, { 2, 0, 0, 0 }, true },
        { "watching at the party's dungeon", 1, 2, { 2, 1, 0, 0 }, false },
        { "in the game already", 1, 3, { 1, 6, -1, -1 }, false },
        { "previewing", 2, 2, { 1, 6, -1, -1 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clients.ViewerSlot().mode = c.mode;
        clients.ViewerSlot().state = c.slotState;
        viewer.SetLocation(c.at);
        viewer.member.syncCode = -1;
        net.sent.clear();
        Send(kViewer, { 0x01, 0x00 }, kBossFamily); // an unknown code still counts
        const auto told = Bodies(MSG_AD_BROWSER_ENTRY, kLocationChanged);
        EXPECT_EQ(told.size(), c.follows ? 1u : 0u);
        EXPECT_EQ(Where(), c.follows ? (ViewerLocation { 2, 1, 2, 4 }) : c.at);
    }
    // A watcher being moved is not heard until it has its new description.
    clients.ViewerSlot().mode = 1;
    clients.ViewerSlot().state = 2;
    viewer.SetLocation({ 1, 6, -1, -1 });
    viewer.member.syncCode = kLocationChanged;
    net.sent.clear();
    Send(kViewer, { 0x01, 0x00 }, kBossFamily);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(Where(), (ViewerLocation { 1, 6, -1, -1 }));
}

// The edited field's chests are its type-7 entries of variants 38-44 (placed-object records of those
// types); only types 7 and 8 make records, so the grid's large object of variant 40 is none.
TEST_F(PreviewTest, TheEditedFieldsChestsAreItsTypeSevenEntriesOfTheChestVariants)
{
    viewer.SetLocation(1, 6, -1, -1);
    Send(kViewer, EncodeEntryCode(peers::kEoEntryRequest), kEntryObjectFamily);
    std::optional<EntryCounts> counts;
    for (const SentPacket& p : net.sent)
        if (p.family == kEntryObjectFamily && CodeOf(p) == peers::kEoEntryCounts) {
            counts.emplace();
            ASSERT_TRUE(DecodeEntryCounts(p.body, peers::kEoEntryCounts, *counts));
        }
    ASSERT_TRUE(counts.has_value());
    // The feature, the spawn point's circle, then the seven chests in grid order.
    EXPECT_EQ(counts->objects, 9);

    for (int16_t id = 0; id <= 9; ++id) {
        const bool chest = id >= 2 && id <= 8;
        net.sent.clear();
        const Bytes touch = EncodeTouch(kViewer, id);
        Send(kViewer, touch, kEntryObjectFamily);
        std::vector<const SentPacket*> answers;
        for (const SentPacket& p : net.sent)
            if (p.family == kEntryObjectFamily && CodeOf(p) == peers::kEoTouch)
                answers.push_back(&p);
        ASSERT_EQ(answers.size(), 1u) << "id " << id;
        EXPECT_EQ(answers[0]->ids, Ids { kViewer }) << "id " << id;
        TouchResult result;
        if (chest) {
            ASSERT_TRUE(DecodeTouchResult(answers[0]->body, result)) << "id " << id;
            EXPECT_EQ(result.id, id);
            EXPECT_EQ(result.items.size(), 3u) << "id " << id;
        } else {
            EXPECT_EQ(answers[0]->body, touch) << "id " << id << " comes back as sent";
        }
    }
}
