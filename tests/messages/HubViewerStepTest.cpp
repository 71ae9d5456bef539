// The message hub and the viewer's task: the description after the viewer asked for it, the
// catch-up once it is in the game, its location kept with the party's, and its session's end.
#include "link/Wire.h"
#include "messages/HubFixture.h"

#include "game/ViewerSender.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/ViewPlayer.h"

namespace {

class RecordingViewerSender : public IViewerSender {
public:
    void SendViewerReturn() override { calls.push_back("return"); }
    void SendViewerEnter() override { calls.push_back("enter"); }
    void SendViewerMove() override { calls.push_back("move"); }
    void SendViewerRefresh() override { calls.push_back("refresh"); }
    void BroadcastTransition(const ViewerTarget&) override { calls.push_back("transition"); }
    void SendAreaDescription() override { calls.push_back("description"); }
    void SendViewerLocation() override { calls.push_back("location"); }
    void SendViewerStatusList() override { calls.push_back("status"); }
    void UpdateViewer() override { calls.push_back("update"); }
    std::vector<std::string> calls;
};

class HubViewerStepTest : public MessageHubFixture {
protected:
    HubViewerStepTest()
    {
        g_pClientManager = &clients;
        g_pAreaModeCtrl = &modes;
        g_pViewerSender = &sender;
        // The viewer is created in client slot 4; the object mirror test expects its packet
        // addressed to id 4 alone.
        EXPECT_TRUE(clients.ViewerSlot().CreateViewer(4));
        viewer = clients.ViewerSlot().ViewPlayer();
        // Kind 1 and field 3 are where the hub puts the viewer when it follows the party, as the
        // IsAtLocation(1, -1, 3, -1) checks show.
        modes.kind = 1, modes.field = 3;
    }
    // The sender is uninstalled first, and the task list is emptied while g_pAreaModeCtrl and
    // g_pClientManager still point at this fixture's objects.
    ~HubViewerStepTest() override
    {
        g_pViewerSender = nullptr;
        list.DeleteAll();
        g_pAreaModeCtrl = nullptr;
        g_pClientManager = nullptr;
    }
    // Each queued notice carries the given code; the watching test expects these notices to be
    // dropped once a party step runs.
    void Queue(int32_t code) { viewer->QueueNotice(std::make_unique<CBrowserNotice>(code, 0)); }

    CClientManager clients;
    CAreaModeCtrl modes;
    RecordingViewerSender sender;
    CViewPlayer* viewer = nullptr;
};

TEST_F(HubViewerStepTest, CatchUpRunsOnceWhenTheCountdownStandsAtOne)
{
    // State 3 is the in-game state; the watching test shows that state 2 leaves the countdown
    // alone.
    clients.ViewerSlot().state = 3;
    viewer->combatUnit.arrivalCountdown = 3;
    // From 3, each frame counts down once: frame one gives 2 and frame two gives 1, with nothing
    // sent, and the third frame finds 1 and sends the catch-up.
    Frames(2);
    EXPECT_TRUE(sender.calls.empty());
    Frames(1);
    EXPECT_EQ(sender.calls, std::vector<std::string> { "update" });
    Frames(3);
    // The countdown stops at 0 and does not restart, so the later frames send nothing more.
    EXPECT_EQ(viewer->combatUnit.arrivalCountdown, 0);
    EXPECT_EQ(sender.calls.size(), 1u);

    // At the boss field the viewer gets the status list first.
    modes.field = 13;
    viewer->combatUnit.arrivalCountdown = 1;
    Frames(1);
    EXPECT_EQ(sender.calls, (std::vector<std::string> { "update", "status", "update" }));
}

// Object states kept for a viewer that was only placed reach it as 454 once it is in the game, once.
TEST_F(HubViewerStepTest, ObjectMirrorReachesTheViewerOnlyInTheGame)
{
    // Byte 0 of a record is read as its kind bits and byte 4 as its id, as the checks on the body
    // show.
    std::vector<uint8_t> record(kViewerObjectRecordBytes, 0);
    record[0] = 0x21; // kind bits
    record[4] = 7; // id
    CViewerSlot& slot = clients.ViewerSlot();
    slot.objectRecords = { record, record };
    // In state 2 (watching) the records are held back and nothing is sent.
    slot.state = 2;
    Frames(1);
    EXPECT_EQ(net.CountTo(4, MSG_AD_ENTRY_OBJECT), 0u);
    EXPECT_EQ(slot.objectRecords.size(), 2u) << "kept while the viewer only watches";

    // In state 3 a single frame sends both records as one packet to the viewer and empties the
    // list.
    slot.state = 3;
    Frames(1);
    ASSERT_EQ(net.CountTo(4, MSG_AD_ENTRY_OBJECT), 1u);
    const SentPacket* mirror = nullptr;
    for (const SentPacket& p : net.sent)
        if (p.family == MSG_AD_ENTRY_OBJECT)
            mirror = &p;
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->ids, std::vector<uint16_t> { 4 });
    // The body traced: code 454, a record count of 2, then the first record's id 7 and its kind
    // bits 0x21 as a 32-bit value.
    peers::WireReader in(mirror->body);
    EXPECT_EQ(in.U16(), 454);
    EXPECT_EQ(in.U16(), 2);
    EXPECT_EQ(in.U16(), 7);
    EXPECT_EQ(in.U32(), 0x21u);
    EXPECT_TRUE(slot.objectRecords.empty());
    Frames(2);
    EXPECT_EQ(net.CountTo(4, MSG_AD_ENTRY_OBJECT), 1u) << "an empty mirror sends nothing";
}

TEST_F(HubViewerStepTest, WatchingViewerGetsItsDescriptionAndLosesNoticesOfAPartyStep)
{
    clients.ViewerSlot().state = 2;
    // With no party step running, the queued notice survives the frame and no sender call is made.
    Queue(388);
    Frames(1);
    EXPECT_EQ(viewer->notices.size(), 1u);
    EXPECT_TRUE(sender.calls.empty());

    // A session party family together with syncCode 441 makes the next frame drop the notices,
    // send the description and move the viewer to kind 1, field 3.
    game.partyFamily = MSG_AD_SESSION;
    viewer->member.syncCode = 441;
    Frames(1);
    EXPECT_TRUE(viewer->notices.empty());
    EXPECT_EQ(sender.calls, std::vector<std::string> { "description" });
    EXPECT_TRUE(viewer->IsAtLocation(1, -1, 3, -1));
    // The countdown is the in-game step's only.
    viewer->combatUnit.arrivalCountdown = 2;
    Frames(1);
    EXPECT_EQ(viewer->combatUnit.arrivalCountdown, 2);
}

TEST_F(HubViewerStepTest, LocationFollowsThePartyAfterItsFamiliesOnly)
{
    OpenGameGate();
    Accept(1);
    Receive(1, MSG_AD_JOIN);
    // These eight bytes are the fixture's area identifier words 0x11223344 and 0x80000001,
    // big-endian, which admit client 1.
    Receive(1, MSG_AD_AREA_ID, { 0x11, 0x22, 0x33, 0x44, 0x80, 0x00, 0x00, 0x01 });
    ASSERT_EQ(hub.AdmissionOf(1), Admission::kAdmitted);
    clients.ViewerSlot().state = 2;
    viewer->SetLocation(0, 2, -1, -1);

    Receive(1, MSG_AD_PLAYER_CONTROL, Code(1)); // not a family of the party's location
    EXPECT_TRUE(sender.calls.empty());
    clients.ViewerSlot().mode = 2; // the preview walks on its own
    Receive(1, MSG_AD_WORLD, Code(1));
    EXPECT_TRUE(sender.calls.empty());

    // Mode 1 with a world message sends the location once and puts the viewer at the party's
    // place.
    clients.ViewerSlot().mode = 1;
    Receive(1, MSG_AD_WORLD, Code(1));
    EXPECT_EQ(sender.calls, std::vector<std::string> { "location" });
    EXPECT_TRUE(viewer->IsAtLocation(1, -1, 3, -1));
    Receive(1, MSG_AD_WORLD, Code(1)); // already there
    EXPECT_EQ(sender.calls.size(), 1u);
}

TEST_F(HubViewerStepTest, ViewerKilledWhileWatchingEndsTheSession)
{
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = 323;
    clients.ViewerSlot().state = 2;
    EXPECT_EQ(g_pViewerSession, &hub);
    viewer->state = TASK_KILL; // the area's stop kills the viewer's task by its id
    // One frame of the task list runs the kill: the hub, as the viewer session, empties the slot,
    // sets the party family and code to -1, sets the slot state to 0 and frees the store's viewer
    // slot.
    list.RunFrame();
    EXPECT_EQ(clients.ViewerSlot().viewer, nullptr);
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_EQ(clients.partyCode, -1);
    EXPECT_EQ(clients.ViewerSlot().state, 0);
    EXPECT_EQ(GetAreaStore()->clientSlots.Viewer().inUse, 0u);
}

} // namespace
