// The viewer's catch-up update, the operator's viewer commands and the viewer's leaving.
#include "messages/BrowserFixture.h"

#include "game/flow/EntryTask.h"

#include <functional>

namespace {

// Wraps a code, a player key and a body in an owned notice, the form QueueNotice takes; the key is
// what ties a notice to the player it concerns.
std::unique_ptr<CBrowserNotice> Notice(int32_t code, int32_t key, std::vector<uint8_t> body)
{
    return std::make_unique<CBrowserNotice>(code, key, std::move(body));
}

} // namespace

// The viewer is in the game (slot state 3), so the update sends each queued notice in the order it
// was queued. Codes 376 and 389 go out in the player control family and 496 in the event family,
// each with its body unchanged. The queue is empty afterwards.
TEST_F(BrowserTest, UpdateReplaysTheQueuedNoticesInOrder)
{
    clients.ViewerSlot().state = 3;
    viewer.QueueNotice(Notice(376, 1, { 1, 2 }));
    viewer.QueueNotice(Notice(496, 2, { 7, 8 }));
    viewer.QueueNotice(Notice(389, 3, { 5 }));
    Handler().UpdateViewer();
    const std::vector<std::pair<uint16_t, int16_t>> expected = {
        { MSG_AD_PLAYER_CONTROL, 376 },
        { MSG_AD_EVENT, 496 },
        { MSG_AD_PLAYER_CONTROL, 389 },
    };
    EXPECT_EQ(ToViewer(), expected);
    EXPECT_EQ(Body(SentIn(MSG_AD_EVENT, 496)[0]), (std::vector<uint8_t> { 7, 8 }));
    EXPECT_TRUE(viewer.notices.empty());
}

// Case one is a preview (mode 2) with no party step running; case two is a normal mode with the
// party inside a session-family step.
TEST_F(BrowserTest, UpdateDiscardsNoticesInPreviewOrDuringAPartyStep)
{
    struct Case {
        int32_t mode;
        int32_t partyFamily;
    };
    // The same player choice that makes the update announce votes in the next test is set in both
    // cases. Yet nothing at all is sent, and the queued notice is dropped rather than kept for
    // later.
    for (const Case c : { Case { 2, -1 }, Case { 1, MSG_AD_SESSION } }) {
        net.sent.clear();
        clients.ViewerSlot().mode = c.mode;
        clients.partyFamily = c.partyFamily;
        viewer.QueueNotice(Notice(388, 1, { 1, 0 }));
        players[0]->member.choice = 1;
        Handler().UpdateViewer();
        EXPECT_TRUE(viewer.notices.empty());
        EXPECT_TRUE(net.sent.empty()) << c.mode;
    }
}

// unitValues is cleared first, so the reported list holds only what this one update added. Both
// enemies are expected in the order they were spawned. The world message (305) goes to the viewer
// alone, while the battle message (501) goes to every id the hub lists for the party.
TEST_F(BrowserTest, UpdateAnnouncesOpenWorldSelectionVotesAndTheBattleAndReportsEveryEnemy)
{
    CEnemy& first = Spawn();
    CEnemy& second = Spawn();
    entry.unitValues.clear();
    players[1]->member.syncCode = 304;
    players[2]->member.syncCode = 304;
    players[0]->member.choice = 1;
    modes.battleState = 1;
    Handler().UpdateViewer();

    auto world = SentIn(MSG_AD_WORLD, 305);
    ASSERT_EQ(world.size(), 1u);
    EXPECT_EQ(world[0].ids, Ids { kViewer });
    EXPECT_EQ(Body(world[0]), (std::vector<uint8_t> { 2, 0 }));
    auto votes = SentIn(MSG_AD_INFO, 537);
    ASSERT_EQ(votes.size(), 1u);
    EXPECT_EQ(Body(votes[0]), (std::vector<uint8_t> { 1 }));
    auto battle = SentIn(MSG_AD_INFO, 501);
    ASSERT_EQ(battle.size(), 1u);
    EXPECT_EQ(battle[0].ids, hub.PartyIds());
    std::vector<uint16_t> reported;
    for (const EntryUnitValue& v : entry.unitValues)
        reported.push_back(v.unit);
    EXPECT_EQ(reported, (std::vector<uint16_t> { first.idByte, second.idByte }));
}

// Move sends kBcMove and takes the slot from state 3 back to 2. It clears the viewer's sync code,
// and the active count stays at the fixture's three players. Refresh then sends kBcRefresh from
// state 2 and moves the slot to 4.
TEST_F(BrowserTest, MoveAndRefreshKeepThePartyPlaying)
{
    clients.ViewerSlot().state = 3;
    viewer.member.syncCode = 5;
    ControlHandler().SendViewerMove();
    EXPECT_EQ(SentIn(MSG_AD_BROWSER_CONTROL, peers::kBcMove).size(), 1u);
    EXPECT_EQ(clients.ViewerSlot().state, 2);
    EXPECT_EQ(viewer.member.syncCode, -1);
    EXPECT_EQ(clients.ActiveCount(), 3);

    ControlHandler().SendViewerRefresh();
    EXPECT_EQ(SentIn(MSG_AD_BROWSER_CONTROL, peers::kBcRefresh).size(), 1u);
    EXPECT_EQ(clients.ViewerSlot().state, 4);

    // Neither acts outside slot states 2 and 3.
    net.sent.clear();
    ControlHandler().SendViewerMove();
    ControlHandler().SendViewerRefresh();
    EXPECT_TRUE(net.sent.empty());
}

// After a move, the location message (kBeLocationChanged) tells the viewer to start again. No
// description is sent until it asks with kBeDescriptionRequest. With the area kind set to 1, the
// next frame answers with the field description.
TEST_F(BrowserTest, AMovedViewerIsDescribedAgain)
{
    clients.ViewerSlot().state = 3;
    ControlHandler().SendViewerMove();
    Handler().SendViewerLocation();
    EXPECT_EQ(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeLocationChanged).size(), 1u);
    Entry(peers::kBeDescriptionRequest);
    modes.kind = 1;
    Frames();
    EXPECT_EQ(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeField).size(), 1u);
}

// The transition goes out as code 418 in the keep-alive family, not the game family, and reaches
// every party id. The target's 3 and 4 show up as two 16-bit values, {0,3,0,4}. The party is then
// marked as being in session step 367.
TEST_F(BrowserTest, JumpAnnouncesTheTransitionToTheParty)
{
    ViewerTarget target { { 2, -1, -1, 0, 3, 4 } };
    Handler().BroadcastTransition(target);
    EXPECT_TRUE(SentIn(MSG_AD_CLIENT_PACKET_GAME, 418).empty());
    auto sent = SentIn(MSG_AD_KEEP_ALIVE, 418);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ids, hub.PartyIds());
    EXPECT_EQ(Body(sent[0]), (std::vector<uint8_t> { 0, 3, 0, 4 }));
    EXPECT_EQ(clients.partyFamily, MSG_AD_SESSION);
    EXPECT_EQ(clients.partyCode, 367);
}

// Three bodies are tried: a leave with a flag byte, a leave without one, and a disconnect. Each
// one resets the slot to state 1 and mode 0 and clears the sync code. Only the two leaves answer
// with kBeLeft.
TEST_F(BrowserTest, LeavingAndDisconnecting)
{
    struct Case {
        peers::Bytes body;
        int16_t answer; // -1 none
    };
    const Case cases[] = {
        { peers::EncodeBrowserFlag(peers::kBeLeave, 0), peers::kBeLeft },
        { peers::EncodeBrowserCode(peers::kBeLeave), peers::kBeLeft },
        { peers::EncodeBrowserCode(peers::kBeDisconnect), -1 },
    };
    for (const Case& c : cases) {
        net.sent.clear();
        clients.ViewerSlot().state = 3;
        clients.ViewerSlot().mode = 1;
        viewer.member.syncCode = 447;
        Send(kViewer, MSG_AD_BROWSER_ENTRY, c.body);
        EXPECT_EQ(clients.ViewerSlot().state, 1);
        EXPECT_EQ(clients.ViewerSlot().mode, 0);
        EXPECT_EQ(viewer.member.syncCode, -1);
        EXPECT_EQ(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeLeft).size(), c.answer == -1 ? 0u : 1u);
    }
}

TEST_F(BrowserTest, PreviewEntryAndEnd)
{
    // Alone in the area, the viewer walks the edited area; it ends the walk with 469 or quits with 541.
    for (CPlayer* p : players)
        clients.RemovePlayer(p->member.clientId);
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    for (const int16_t end : { peers::kBcPreviewEnd, peers::kBcPreviewQuit }) {
        SCOPED_TRACE(end);
        clients.ViewerSlot().state = 2;
        viewer.member.syncCode = -1;
        viewer.locKind = 1;
        table.viewerCounter = 7;
        // Counts are taken before each call because net.sent is not cleared between loop passes.
        // The second pass compares against what the first pass already sent.
        const size_t enters = SentIn(MSG_AD_BROWSER_CONTROL, peers::kBcEnter).size();
        ControlHandler().SendViewerEnter();
        uint8_t kind = 0;
        auto enter = SentIn(MSG_AD_BROWSER_CONTROL, peers::kBcEnter);
        // Entering from state 2 with the viewer at rest starts a preview. It sends kind 2, sets
        // mode 2 and viewerPlay to 1, stamps a positive start time, and resets the counter from 7
        // to 0.
        ASSERT_EQ(enter.size(), enters + 1);
        ASSERT_TRUE(peers::DecodeViewerEnter(enter.back().body, kind));
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(clients.ViewerSlot().mode, 2);
        EXPECT_EQ(table.viewerPlay, 1u);
        EXPECT_GT(table.viewerStartTime, 0);
        EXPECT_EQ(table.viewerCounter, 0);

        Control(peers::kBcPreviewEnterGame);
        EXPECT_EQ(clients.ViewerSlot().state, 3);
        // Entering the game from the preview puts the slot in state 3 and gives the viewer an
        // arrival countdown of 10.
        EXPECT_EQ(viewer.combatUnit.arrivalCountdown, 10);

        table.viewerCounter = 3;
        const size_t ended = SentIn(MSG_AD_BROWSER_CONTROL, peers::kBcPreviewEnded).size();
        if (end == peers::kBcPreviewEnd)
            Send(kViewer, MSG_AD_BROWSER_CONTROL, peers::EncodeBrowserFlag(peers::kBcPreviewEnd, 0));
        else
            Control(peers::kBcPreviewQuit);
        // Only the 469 ending sends kBcPreviewEnded; the 541 quit sends nothing. Both endings
        // reset state, mode, play, start time (to -1) and counter in the same way.
        EXPECT_EQ(SentIn(MSG_AD_BROWSER_CONTROL, peers::kBcPreviewEnded).size(),
                  ended + (end == peers::kBcPreviewEnd ? 1u : 0u));
        EXPECT_EQ(clients.ViewerSlot().state, 1);
        EXPECT_EQ(clients.ViewerSlot().mode, 0);
        EXPECT_EQ(table.viewerPlay, 0u);
        EXPECT_EQ(table.viewerStartTime, -1);
        EXPECT_EQ(table.viewerCounter, 0);
    }
}


// Whatever the viewer was still to hear of objects (454) and of actors that went (455) is dropped
// on each road that starts or ends a stay, so no record of an earlier stay reaches its next first
// frame; the mirror goes with the viewer too.
// Players of a later session are not held in a preview a viewer dropped in the middle of.
TEST_F(BrowserTest, AViewerThatDropsWhilePreviewingEndsThePreview)
{
    // Removing the viewer while it previews in the game (state 3, mode 2) ends the preview by
    // setting mode 0. It also detaches the viewer from the slot.
    CViewerSlot& slot = clients.ViewerSlot();
    slot.viewer = &viewer;
    slot.state = 3;
    slot.mode = 2;
    clients.RemovePlayer(kViewer);
    EXPECT_EQ(slot.mode, 0);
    EXPECT_EQ(slot.viewer, nullptr);
}

TEST_F(BrowserTest, EveryRoadOfAStayStartsTheViewerClean)
{
    struct Road {
        const char* name;
        uint8_t slotState;
        std::function<void()> take;
    };
    const Road roads[] = {
        { "the operator's return", 2, [&] { Handler().SendViewerReturn(); } },
        { "the preview's end (469)", 3,
          [&] { Send(kViewer, MSG_AD_BROWSER_CONTROL, peers::EncodeBrowserFlag(peers::kBcPreviewEnd, 0)); } },
        { "the preview's quit (541)", 3, [&] { Control(peers::kBcPreviewQuit); } },
        { "the preview entering the game (462)", 2, [&] { Control(peers::kBcPreviewEnterGame); } },
        { "the end of a watching session", 2, [&] { hub.EndViewerSession(); } },
        { "the viewer's departure", 2, [&] { clients.RemovePlayer(kViewer); } },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        CViewerSlot& slot = clients.ViewerSlot();
        slot.viewer = &viewer;
        slot.state = road.slotState;
        viewer.member.syncCode = -1;
        // Each road is given two non-empty 76-byte object records and one actor notice. An empty
        // result can therefore only come from the road itself clearing them.
        slot.objectRecords.assign(2, std::vector<uint8_t>(76, 1));
        viewer.QueueActorNotice(0x10, 5);
        // Each road starts from the slot state it acts in: 2 for the return, the game entry, the
        // session end and the departure, and 3 for the two preview endings.
        road.take();
        EXPECT_TRUE(slot.objectRecords.empty());
        EXPECT_TRUE(viewer.actorNotices.empty());
    }
}
