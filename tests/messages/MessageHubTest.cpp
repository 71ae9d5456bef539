// The message hub over recording doubles: the gate, the dispatcher, the per-frame update, accept
// and close, and the send operations.
#include "messages/HubFixture.h"

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the hub tests. Admit is the only helper it adds, and it relies on the recording
// doubles the fixture provides (net, game, ui, editor, clock, logs).
class MessageHubTest : public MessageHubFixture {
protected:
    // Takes a client through the join request and the area identifier (no password is set).
    void Admit(uint16_t clientId)
    {
        // The order matters: the join request is only heard once the client is accepted, and the
        // area identifier only after the join. With no password set, the area identifier alone
        // should leave the client admitted.
        Accept(clientId);
        Receive(clientId, MSG_AD_JOIN);
        Receive(clientId, MSG_AD_AREA_ID, { 0x11, 0x22, 0x33, 0x44, 0x80, 0x00, 0x00, 0x01 });
        ASSERT_EQ(hub.AdmissionOf(clientId), Admission::kAdmitted);
        // The join-taken and identifier-request packets produced here are dropped, so later size
        // and recipient checks count only what the test itself causes.
        net.sent.clear();
    }
};

// One row of the gate table. Bit i of tasks stands for ids[i] in the test loop. For example, 7
// (0b111) adds all three tasks; 6 (0b110) adds only 10009 and 10014; 5 (0b101) leaves out 10009; 3
// (0b011) leaves out 10014.
struct GateCase {
    const char* name;
    bool controlWindow, published, stopping;
    uint8_t tasks; // bits for 10008, 10009, 10014
    bool editor;
    uint8_t viewerState; // 0 no viewer
    uint16_t family;
    bool allowed;
};

TEST_F(MessageHubTest, GateByWindowsAreaAndViewer)
{
    // With nothing open, only info, relay and join pass. Area families also need the control
    // window, a published area that is not stopping, and all three tasks. With the editor, viewer
    // states 2 and 3 let game families through, and state 4 lets only browser control through.
    const GateCase cases[] = {
        { "nothing open: game family", false, false, false, 0, false, 0, MSG_AD_PLAYER_CONTROL, false },
        { "nothing open: info", false, false, false, 0, false, 0, MSG_AD_INFO, true },
        { "nothing open: relay", false, false, false, 0, false, 0, MSG_AD_RELAY, true },
        { "nothing open: join", false, false, false, 0, false, 0, MSG_AD_JOIN, true },
        { "nothing open: area identifier", false, false, false, 0, false, 0, MSG_AD_AREA_ID, false },
        { "announced area", true, true, false, 7, false, 0, MSG_AD_PLAYER_CONTROL, true },
        { "announced area: area identifier", true, true, false, 7, false, 0, MSG_AD_AREA_ID, true },
        { "area not announced", true, false, false, 7, false, 0, MSG_AD_PLAYER_CONTROL, false },
        { "area stopping", true, true, true, 7, false, 0, MSG_AD_PLAYER_CONTROL, false },
        { "entry task missing", true, true, false, 6, false, 0, MSG_AD_PLAYER_CONTROL, false },
        { "game-control task missing", true, true, false, 5, false, 0, MSG_AD_PLAYER_CONTROL, false },
        { "mother task missing", true, true, false, 3, false, 0, MSG_AD_PLAYER_CONTROL, false },
        { "no control window", false, true, false, 7, false, 0, MSG_AD_PLAYER_CONTROL, false },
        { "editor without viewer", false, false, false, 0, true, 0, MSG_AD_BROWSER_CONTROL, false },
        { "editor, viewer state 1", false, false, false, 0, true, 1, MSG_AD_BROWSER_CONTROL, false },
        { "editor, viewer state 2", false, false, false, 0, true, 2, MSG_AD_PLAYER_CONTROL, true },
        { "editor, viewer state 3", false, false, false, 0, true, 3, MSG_AD_WORLD, true },
        { "editor, viewer state 4: browser control", false, false, false, 0, true, 4, MSG_AD_BROWSER_CONTROL, true },
        { "editor, viewer state 4: other", false, false, false, 0, true, 4, MSG_AD_PLAYER_CONTROL, false },
    };
    // The doubles keep their state from one row to the next, so every row sets every input again.
    // The main task is always present, so it never decides a row.
    for (const GateCase& c : cases) {
        ui.controlWindow = c.controlWindow;
        game.mainTask = true;
        game.published = c.published;
        game.stopping = c.stopping;
        const uint16_t ids[] = { 10008, 10009, 10014 };
        // Each task is removed before it may be added again, so a task left over from the previous
        // row cannot leak into this one.
        for (int i = 0; i < 3; ++i) {
            RemoveTask(ids[i]);
            if (c.tasks & (1 << i))
                AddTask(ids[i]);
        }
        editor.open = c.editor;
        // A viewer state of 0 means there is no viewer at all, not a viewer in state 0.
        game.hasViewer = c.viewerState != 0;
        game.viewerState = c.viewerState;
        EXPECT_EQ(hub.IsFamilyAllowed(c.family), c.allowed) << c.name;
    }
}

// A client that was never accepted has no entry in the hub. Echo and join produce no packets, yet
// leave is still answered with exactly one acknowledgement, addressed to that client alone.
TEST_F(MessageHubTest, DisabledClientIsHeardOnlyForLeave)
{
    // Client 1 was never accepted, so its flag is clear.
    Receive(1, MSG_AD_ECHO);
    Receive(1, MSG_AD_JOIN);
    EXPECT_TRUE(net.sent.empty());
    Receive(1, MSG_AD_LEAVE);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].family, MSG_AD_LEAVE_ACK);
    EXPECT_EQ(net.sent[0].ids, std::vector<uint16_t> { 1 });
}

// The two messages take different routes: 0x7013 carries a code body, and 0x4242 has none. Both
// must log the same Sjis text, with the family-name slot left empty and the client id 2 after the
// comma.
TEST_F(MessageHubTest, UndefinedFamilyLogsAnEmptyNameAndTheClient)
{
    OpenGameGate();
    Admit(2);
    logs.clear();
    Receive(2, 0x7013, Code(1));
    Receive(2, 0x4242);
    EXPECT_EQ(logs, (std::vector<std::string> { Sjis("未定義データ(,2)"), Sjis("未定義データ(,2)") }));
}

// Seventeen families each get a code of 12345 that none of them defines. Nine log their name
// followed by the Sjis text and the client id, and the other eight stay silent. The affect family
// logs under the name MsgADAffect, which is not spelled like its constant.
TEST_F(MessageHubTest, UndefinedCodeIsLoggedOnlyByTheNineLoggingFamilies)
{
    OpenGameGate();
    Admit(3);
    const struct {
        uint16_t family;
        const char* name; // null: dropped silently
    } families[] = {
        { MSG_AD_CLIENT_PACKET_GAME, "MSG_AD_CLIENT_PACKET_GAME" }, { MSG_AD_SESSION, nullptr },
        { MSG_AD_WORLD, nullptr }, { MSG_AD_PLAYER_CONTROL, "MSG_AD_PLAYER_CONTROL" },
        { MSG_AD_ENTRY_OBJECT, "MSG_AD_ENTRY_OBJECT" }, { MSG_AD_ENEMY_CONTROL, "MSG_AD_ENEMY_CONTROL" },
        { MSG_AD_TOWN, "MSG_AD_TOWN" }, { MSG_AD_FIELD, "MSG_AD_FIELD" }, { MSG_AD_AFFECT, "MsgADAffect" },
        { MSG_AD_SKILL, nullptr }, { MSG_AD_ITEM, nullptr }, { MSG_AD_TRADE, "MSG_AD_TRADE" },
        { MSG_AD_BROWSER_ENTRY, nullptr }, { MSG_AD_BROWSER_CONTROL, nullptr }, { MSG_AD_EVENT, nullptr },
        { MSG_AD_BOSS, nullptr }, { MSG_AD_INFO, "MSG_AD_INFO" },
    };
    for (const auto& f : families) {
        // The log is cleared on each pass, so every expectation sees only the output of the family
        // just sent.
        logs.clear();
        Receive(3, f.family, Code(12345));
        if (f.name)
            EXPECT_EQ(logs, std::vector<std::string> { std::string(f.name) + Sjis("未定義受信。(cid=3)") }) << f.family;
        else
            EXPECT_TRUE(logs.empty()) << f.family;
    }
}

// A single join dispatch must produce two packets in this order: join-taken first, then the
// area-identifier request. Both go only to client 1, and both have empty bodies.
TEST_F(MessageHubTest, JoinTakenAndIdentifierRequestGoOutInOneDispatch)
{
    Accept(1);
    Receive(1, MSG_AD_JOIN);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[0].family, MSG_AD_JOIN_TAKEN);
    EXPECT_EQ(net.sent[1].family, MSG_AD_AREA_ID_ASK);
    for (const SentPacket& p : net.sent) {
        EXPECT_EQ(p.ids, std::vector<uint16_t> { 1 });
        EXPECT_TRUE(p.body.empty());
    }
}

TEST_F(MessageHubTest, BodyShorterThanItsCodeThrowsToTheNetworkHub)
{
    OpenGameGate();
    Admit(1);
    // A one-byte body is too short for the code the handler reads. The stream exception must come
    // out of Receive, which is how it reaches the network hub.
    EXPECT_THROW(Receive(1, MSG_AD_PLAYER_CONTROL, { 0x01 }), mtStreamInputException);
}

// A replyMark of -1 means no mark is armed, and a partyFamily of -1 means no party step is
// running. entryCleared expects the client's entry value to be present and equal to 0.
struct ReplyCase {
    const char* name;
    int32_t partyFamily;
    int32_t markBefore;
    uint16_t family;
    int32_t markAfter;
    bool entryCleared;
};

TEST_F(MessageHubTest, ReplyMarkAndEntryValueReset)
{
    // Traced rows: under a field step, a waiting mark (-1) followed by an entry-object message
    // becomes 0 and clears the entry value. A mark of 40 with a player-control message stays at
    // 40, and the entry value is left alone.
    const ReplyCase cases[] = {
        { "step family, game-packet message", MSG_AD_CLIENT_PACKET_GAME, -1, MSG_AD_CLIENT_PACKET_GAME, 0, true },
        { "step family, other message", MSG_AD_FIELD, 40, MSG_AD_PLAYER_CONTROL, 40, false },
        { "step family, waiting mark, reply family", MSG_AD_FIELD, -1, MSG_AD_ENTRY_OBJECT, 0, true },
        { "no step, armed mark, reply family", -1, 40, MSG_AD_TOWN, 0, true },
        { "no step, armed mark, other message", -1, 40, MSG_AD_ECHO, 40, false },
        { "no step, no mark, any message", -1, -1, MSG_AD_ECHO, -1, true },
        { "world step, no mark, other message", MSG_AD_WORLD, -1, MSG_AD_ECHO, -1, true },
    };
    // Client 0 is accepted once. Each row reconnects slot 0, so the member reference and its mark
    // start fresh every time.
    Accept(0);
    for (const ReplyCase& c : cases) {
        HubMember& player = game.Connect(0, 0);
        player.replyMark = c.markBefore;
        game.partyFamily = c.partyFamily;
        game.entryValues.clear();
        Receive(0, c.family, Code(9999));
        EXPECT_EQ(player.replyMark, c.markAfter) << c.name;
        // Clearing counts only when an entry for client 0 exists and holds 0. A missing entry
        // counts as not cleared.
        EXPECT_EQ(game.entryValues.count(0) == 1 && game.entryValues[0] == 0, c.entryCleared) << c.name;
    }
}

// Only the trader with tradeCount 1 is watched. It gets a notice at frame 150 and another at frame
// 300, then is closed at frame 601 (149+1+150+300+1). The member with tradeCount 0 hears nothing.
TEST_F(MessageHubTest, TradeSilenceNoticesTwiceThenCloses)
{
    HubMember& trader = game.Connect(1, 4);
    trader.tradeCount = 1;
    game.Connect(0, 2).tradeCount = 0;
    Frames(149);
    EXPECT_EQ(net.CountTo(4, MSG_AD_INFO), 0u);
    Frames(1);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].ids, std::vector<uint16_t> { 4 });
    // The notice body is the big-endian code 0x020E (526), followed by the 16-bit value 4.
    EXPECT_EQ(net.sent[0].body, (Bytes { 0x02, 0x0E, 0x00, 0x04 }));
    Frames(150);
    EXPECT_EQ(net.CountTo(4, MSG_AD_INFO), 2u);
    Frames(300);
    EXPECT_TRUE(net.closed.empty());
    Frames(1);
    EXPECT_EQ(net.closed, std::vector<uint16_t> { 4 });
    EXPECT_EQ(net.CountTo(2, MSG_AD_INFO), 0u);
}

// Members whose reply mark is 0 are probed with a keep-alive at frame 1200 and closed at frame
// 1500. The member with mark -1 is neither probed nor closed.
TEST_F(MessageHubTest, ReplyWaitProbesThenCloses)
{
    game.Connect(2, 1).replyMark = 0;
    // The viewer in slot state 2 is probed and closed just like the player in slot 2.
    HubMember& viewer = game.PlaceViewer(3, 2);
    viewer.replyMark = 0;
    game.Connect(0, 0).replyMark = -1;
    Frames(1199);
    EXPECT_EQ(net.CountTo(1, MSG_AD_KEEP_ALIVE), 0u);
    Frames(1);
    EXPECT_EQ(net.CountTo(1, MSG_AD_KEEP_ALIVE), 1u);
    EXPECT_EQ(net.CountTo(3, MSG_AD_KEEP_ALIVE), 1u);
    // Only the last probe's body is checked. It carries the code 550.
    EXPECT_EQ(net.sent.back().body, Code(550));
    Frames(299);
    EXPECT_TRUE(net.closed.empty());
    Frames(1);
    EXPECT_EQ(net.closed, (std::vector<uint16_t> { 1, 3 }));
    // Closing the member does not reset its reply mark.
    EXPECT_EQ(game.connected[2].replyMark, 0);
    EXPECT_EQ(net.CountTo(0, MSG_AD_KEEP_ALIVE), 0u);
}

// Client 1 is connected but not active, and client 4 is the viewer in state 2.
TEST_F(MessageHubTest, KeepAliveEveryTenSecondsViewerTwiceSkillNoticeToParty)
{
    game.Connect(0, 0);
    game.Connect(1, 1, false);
    game.PlaceViewer(4, 2);
    // Exactly 10000 ms is not enough; the keep-alive goes out only once the elapsed time passes
    // 10000 ms.
    clock.Advance(10000);
    Frames(1);
    EXPECT_TRUE(net.sent.empty());
    clock.Advance(1);
    Frames(1);
    ASSERT_EQ(net.sent.size(), 2u);
    // The first keep-alive reaches everyone in the connected list, including the inactive client
    // and the viewer. The second goes to the viewer alone, so the viewer hears code 513 twice.
    EXPECT_EQ(net.sent[0].ids, (std::vector<uint16_t> { 0, 1, 4 }));
    EXPECT_EQ(net.sent[0].body, Code(513));
    EXPECT_EQ(net.sent[1].ids, std::vector<uint16_t> { 4 });
    EXPECT_EQ(net.sent[1].body, Code(513));

    // With the skill task, the party (here the one active player) also hears 526 {526}.
    AddTask(10020);
    net.sent.clear();
    clock.Advance(10001);
    // The test waits another 10001 ms before expecting the next round.
    Frames(1);
    // With task 10020 present, a third packet, an info notice, goes only to the active player. The
    // inactive client 1 and the viewer are left out.
    ASSERT_EQ(net.sent.size(), 3u);
    EXPECT_EQ(net.sent[2].family, MSG_AD_INFO);
    EXPECT_EQ(net.sent[2].ids, std::vector<uint16_t> { 0 });
    EXPECT_EQ(net.sent[2].body, (Bytes { 0x02, 0x0E, 0x02, 0x0E }));
}

TEST_F(MessageHubTest, LeaveIsAnsweredAtOnceAndClosedOnTheSecondFrame)
{
    Accept(2);
    HubMember& player = game.Connect(0, 2);
    // The acknowledgement is sent during the dispatch itself, while the member's syncCode only
    // moves to LEAVE. The first frame advances it to LEAVE_ACK, and the second frame closes the
    // client.
    Receive(2, MSG_AD_LEAVE);
    EXPECT_EQ(net.FamiliesTo(2), std::vector<uint16_t> { MSG_AD_LEAVE_ACK });
    EXPECT_EQ(player.syncCode, MSG_AD_LEAVE);
    Frames(1);
    EXPECT_EQ(player.syncCode, MSG_AD_LEAVE_ACK);
    EXPECT_TRUE(net.closed.empty());
    Frames(1);
    EXPECT_EQ(net.closed, std::vector<uint16_t> { 2 });

    // A player that has already left is not closed again.
    net.closed.clear();
    // With kMemberLeft set, a member whose syncCode is still LEAVE is not closed again, even after
    // several frames.
    player.syncCode = MSG_AD_LEAVE;
    player.flags |= kMemberLeft;
    Frames(3);
    EXPECT_TRUE(net.closed.empty());
}

// Whoever sends 0x700F is let go as a player is: the viewer in any state, a player still joining,
// a client the wrong password left deaf, a client never admitted.
TEST_F(MessageHubTest, EveryClientThatAsksToLeaveIsClosedOnTheSecondFrame)
{
    // viewerState 0 means the sender is not the viewer. joiningPlayer connects the sender to slot
    // 0 as not yet active.
    struct Case {
        const char* name;
        uint8_t viewerState; // the sender is the viewer in this slot state; 0: it is not
        bool joiningPlayer;
        bool deaf;
    };
    const Case cases[] = {
        { "viewer joining", 1, false, false },
        { "viewer watching", 2, false, false },
        { "viewer in the game", 3, false, false },
        { "player still joining", 0, true, false },
        { "deaf after a wrong password", 0, false, true },
        { "never admitted", 0, false, false },
    };
    // The gate is opened once. Each row resets the viewer and slot 0 so that the previous row's
    // setup cannot affect the next.
    OpenGameGate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net.sent.clear();
        net.closed.clear();
        game.hasViewer = false;
        game.isConnected[0] = false;
        Accept(4);
        if (c.viewerState != 0)
            game.PlaceViewer(4, c.viewerState);
        if (c.joiningPlayer)
            game.Connect(0, 4, false);
        // A wrong password leaves the client disabled, so it hears nothing else, yet a leave
        // request from it must still be acknowledged and closed.
        if (c.deaf) {
            GetAreaStore()->SetPassword("right");
            Receive(4, MSG_AD_JOIN);
            Receive(4, MSG_AD_AREA_ID, { 0x11, 0x22, 0x33, 0x44, 0x80, 0, 0, 1 });
            Receive(4, MSG_AD_PASSWORD, { 'w', 'r', 'o', 'n', 'g', 0 });
            ASSERT_FALSE(hub.IsEnabled(4));
            net.sent.clear();
        }
        Receive(4, MSG_AD_LEAVE);
        EXPECT_EQ(net.FamiliesTo(4), std::vector<uint16_t> { MSG_AD_LEAVE_ACK });
        Frames(1);
        EXPECT_TRUE(net.closed.empty());
        Frames(1);
        EXPECT_EQ(net.closed, std::vector<uint16_t> { 4 });
        // Two further frames confirm the client is closed exactly once.
        Frames(2);
        EXPECT_EQ(net.closed.size(), 1u) << "closed once";
        // Releasing id 4 and clearing the password lets the next row accept the same id from a
        // clean start.
        hub.OnClientClosed(4);
        GetAreaStore()->SetPassword(nullptr);
    }
}

// A client that asked to leave but closed first takes its leave along: the next client given its
// id is not closed for it.
TEST_F(MessageHubTest, ALeaveGoesWithItsClient)
{
    Accept(2);
    Receive(2, MSG_AD_LEAVE);
    // Here the client closes before any frame runs. After the id is accepted again, the pending
    // leave must not close the new client.
    hub.OnClientClosed(2);
    Accept(2);
    Frames(3);
    EXPECT_TRUE(net.closed.empty());
}

// A family handler that records the vote hooks.
class VoteRecorder : public CFamilyHandler {
public:
    // The second argument to the base constructor is passed as nullptr.
    explicit VoteRecorder(uint16_t family)
        : CFamilyHandler(family, nullptr)
    {
    }
    // Each hook appends a text naming the hook and its code, so tests can compare exact calls and
    // their order.
    void ProceedVote(int32_t code) override { log.push_back("proceed " + std::to_string(code)); }
    void CancelVote(int32_t code) override { log.push_back("cancel " + std::to_string(code)); }
    void PartyStep() override { log.push_back("step"); }
    std::vector<std::string> log;
};

// A choice of -1 means the player has made no choice, and -2 means the slot holds no player.
struct VoteCase {
    const char* name;
    int8_t choices[3]; // -2: no active player in the slot
    bool quiet;
    const char* moveHook; // the party-move family's hook for 378; "" none
};

TEST_F(MessageHubTest, VoteProceedsOnlyWhenChoicesAgreeAndServerIsNotQuiet)
{
    VoteRecorder move(MSG_AD_SESSION), event(MSG_AD_EVENT);
    hub.SetFamilyHandler(MSG_AD_SESSION, &move);
    hub.SetFamilyHandler(MSG_AD_EVENT, &event);
    // The traced rule: players at the front of the slot order may have no choice, but a -1 that
    // comes after a real choice cancels the vote. Empty slots are passed over. Any disagreement,
    // or a quiet server, also cancels.
    const VoteCase cases[] = {
        { "all the same", { 1, 1, 1 }, false, "proceed 378" },
        { "all without a choice", { -1, -1, -1 }, false, "proceed 378" },
        { "leading players without a choice", { -1, 2, 2 }, false, "proceed 378" },
        { "no choice after a choice", { 2, -1, 2 }, false, "cancel 378" },
        { "different choices", { 0, 1, -2 }, false, "cancel 378" },
        { "empty slot passed over", { 3, -2, 3 }, false, "proceed 378" },
        { "agreeing but quiet", { 1, 1, 1 }, true, "cancel 378" },
    };
    // Area kind 1 is used because the next test shows that no vote runs in the town (kind 0).
    game.areaKind = 1;
    for (const VoteCase& c : cases) {
        for (int32_t slot = 0; slot < 3; ++slot) {
            // Each slot is disconnected first, so a row's empty slots really are empty.
            game.isConnected[slot] = false;
            if (c.choices[slot] != -2) {
                HubMember& p = game.Connect(slot, static_cast<uint16_t>(slot));
                p.syncCode = 378;
                p.choice = c.choices[slot];
            }
        }
        move.log.clear();
        event.log.clear();
        game.calls.clear();
        game.clientWait = c.quiet;
        Frames(1);
        EXPECT_EQ(move.log, std::vector<std::string> { c.moveHook }) << c.name;
        EXPECT_TRUE(event.log.empty()) << c.name;
        // All choices are reset to -1 once per voting frame, whether the vote proceeds or is
        // cancelled.
        EXPECT_EQ(game.Count("SetAllChoices -1"), 1u) << c.name;
    }
    // The stopping area is quiet too; the event vote has its own code.
    game.clientWait = false;
    // A stopping area cancels just as clientWait does. syncCode 476 sends the hook to the event
    // handler, and the move handler is left untouched.
    game.stopping = true;
    for (int32_t slot = 0; slot < 3; ++slot)
        game.connected[slot].syncCode = 476;
    move.log.clear();
    Frames(1);
    EXPECT_TRUE(move.log.empty());
    EXPECT_EQ(event.log, std::vector<std::string> { "cancel 476" });
}

TEST_F(MessageHubTest, NoVoteInTownOrDuringAPartyMove)
{
    VoteRecorder move(MSG_AD_SESSION);
    hub.SetFamilyHandler(MSG_AD_SESSION, &move);
    game.Connect(0, 0).syncCode = 378;
    game.areaKind = 0;
    Frames(1);
    EXPECT_TRUE(move.log.empty());
    // In the town the viewer in slot mode 2 still votes.
    game.viewerMode = 2;
    Frames(1);
    EXPECT_EQ(move.log, std::vector<std::string> { "proceed 378" });
    // A party move runs its own step instead.
    move.log.clear();
    game.areaKind = 1;
    game.partyFamily = MSG_AD_SESSION;
    Frames(1);
    // While a party move is running, its family's step hook runs in place of the vote.
    EXPECT_EQ(move.log, std::vector<std::string> { "step" });
    // The game-packet step belongs to the join/leave queue.
    game.partyFamily = MSG_AD_CLIENT_PACKET_GAME;
    Frames(1);
    // The call log is never cleared in this test, so the leave-and-wait step counts one call for
    // each of the four frames so far. StepJoin counts only the last frame, where the game-packet
    // family is the party family.
    EXPECT_EQ(game.Count("StepJoin"), 1u);
    EXPECT_EQ(game.Count("StepLeavesAndWaits"), 4u);
}

struct AcceptCase {
    const char* name;
    bool commandLine, controlWindow, editor, browserWindow;
    uint8_t areaMode;
    bool admitted;
};

// The control window admits only while the area mode is 0. The editor or the browser status window
// admits even in mode 2.
TEST_F(MessageHubTest, AcceptOnlyWhileSomethingAdmits)
{
    const AcceptCase cases[] = {
        { "nothing open", false, false, false, false, 0, false },
        { "control window, area not open", false, true, false, false, 2, false },
        { "control window, area open", false, true, false, false, 0, true },
        { "editor", false, false, true, false, 2, true },
        { "browser status window", false, false, false, true, 2, true },
    };
    for (const AcceptCase& c : cases) {
        ui.controlWindow = c.controlWindow;
        editor.open = c.editor;
        ui.browserWindow = c.browserWindow;
        GetAreaStore()->mode = c.areaMode;
        // The connection count rises by one only when a client is admitted. An admitted client is
        // closed again, so every row starts from the same count.
        int16_t before = hub.ConnectionCount();
        EXPECT_EQ(hub.OnClientAccept(0), c.admitted) << c.name;
        EXPECT_EQ(hub.ConnectionCount(), before + (c.admitted ? 1 : 0)) << c.name;
        EXPECT_EQ(hub.IsEnabled(0), c.admitted) << c.name;
        if (c.admitted)
            hub.OnClientClosed(0);
    }
}

TEST_F(MessageHubTest, AcceptBeyondCapacityIsRefusedAndNotCounted)
{
    // Five clients fill the hub. A sixth accept is refused and leaves the count at 5. Closing
    // client 2 lowers the count and disables it, and then id 2 can be accepted again.
    for (uint16_t id = 0; id < 5; ++id)
        EXPECT_TRUE(hub.OnClientAccept(id));
    EXPECT_FALSE(hub.OnClientAccept(4));
    EXPECT_EQ(hub.ConnectionCount(), 5);
    hub.OnClientClosed(2);
    EXPECT_EQ(hub.ConnectionCount(), 4);
    EXPECT_FALSE(hub.IsEnabled(2));
    EXPECT_TRUE(hub.OnClientAccept(2));
}

struct ClosedCase {
    const char* name;
    // entryState -1 means no per-client entry is set. text is the id of the text expected in the
    // log.
    int32_t entryState; // -1 none
    bool mainTask;
    bool viewer;
    int32_t text;
};

TEST_F(MessageHubTest, ClosingTextByPerClientEntry)
{
    // Entry state 1 logs 549 while the area runs and 551 without it. Entry state 0 logs 550. With
    // no entry, only a viewer in a running area logs 549; everyone else logs 551.
    const ClosedCase cases[] = {
        { "entry state 1, area running", 1, true, false, 549 },
        { "entry state 1, no area", 1, false, false, 551 },
        { "entry state 0", 0, true, false, 550 },
        { "no entry, viewer, area running", -1, true, true, 549 },
        { "no entry, player, area running", -1, true, false, 551 },
        { "no entry, viewer, no area", -1, false, true, 551 },
    };
    for (const ClosedCase& c : cases) {
        // The game double is rebuilt for each row, so entries and slots do not carry over.
        game = FakeHubGame {};
        if (c.viewer)
            game.PlaceViewer(1, 1);
        else
            game.Connect(0, 1, false);
        if (c.entryState >= 0)
            game.entries[1] = c.entryState;
        game.mainTask = c.mainTask;
        Accept(1);
        logs.clear();
        hub.OnClientClosed(1);
        EXPECT_EQ(logs, std::vector<std::string> { Text(c.text) }) << c.name;
        // Closing removes the entry, so EntryState reads -1, and the client is no longer accepted.
        EXPECT_EQ(game.EntryState(1), -1) << c.name;
        EXPECT_FALSE(hub.IsAccepted(1)) << c.name;
    }
}

TEST_F(MessageHubTest, CloseDuringPartyMoveQueuesLeaveWithCountdownAndAcknowledgeMarks)
{
    // During a field party move, the leaver gets kMemberLeft and a leave request with countdown
    // 100, step code -1 and flag 0.
    HubMember& leaver = game.Connect(0, 0);
    leaver.flags = kMemberMarkJoined | kMemberMarkRoster;
    game.Connect(1, 1).flags = kMemberMarkRoster;
    game.Connect(2, 2).flags = 0;
    game.PlaceViewer(3, 3).flags = kMemberMarkRoster;
    game.QueueJoinRequest(0, 0);
    game.partyFamily = MSG_AD_FIELD;
    Accept(0);
    hub.OnClientClosed(0);
    EXPECT_TRUE(leaver.flags & kMemberLeft);
    ASSERT_EQ(game.CountRequests(kRequestLeave, 0), 1u);
    const JoinRequestRecord& leave = game.requests.back();
    EXPECT_EQ(leave.countdown, 100);
    EXPECT_EQ(leave.stepCode, -1);
    EXPECT_EQ(leave.flag, 0);
    // The table holds 127 where a member has the roster mark without the joined mark, and 255
    // otherwise. Slot 0 has both marks and slot 2 has none, so both read 255.
    EXPECT_EQ(leave.table[0], 255);
    EXPECT_EQ(leave.table[1], 127);
    EXPECT_EQ(leave.table[2], 255);
    EXPECT_EQ(leave.table[3], 127);
    // A member that had joined keeps its join request for the queue to finish.
    EXPECT_EQ(game.CountRequests(kRequestJoin, 0), 1u);

    // Outside a party move a joiner that never became a member leaves at once, flagged.
    game.partyFamily = -1;
    // Outside a party move, a joiner that never became an active member leaves at once. Its
    // request has countdown 0 and flag 1, and its join request is dropped.
    game.Connect(2, 2, false);
    game.QueueJoinRequest(0, 2);
    Accept(2);
    hub.OnClientClosed(2);
    const JoinRequestRecord& second = game.requests.back();
    EXPECT_EQ(second.clientId, 2);
    EXPECT_EQ(second.countdown, 0);
    EXPECT_EQ(second.flag, 1);
    EXPECT_EQ(game.CountRequests(kRequestJoin, 2), 0u);
}

TEST_F(MessageHubTest, SecondBlockedSendCloses)
{
    logs.clear();
    // The first blocked send asks the network to run I/O for that client and returns true. The
    // second returns false, closes the client, and logs text 584.
    EXPECT_TRUE(hub.OnSendBlocked(3, nullptr, 1));
    EXPECT_EQ(net.ranIo, std::vector<uint16_t> { 3 });
    EXPECT_TRUE(net.closed.empty());
    EXPECT_FALSE(hub.OnSendBlocked(3, nullptr, 2));
    EXPECT_EQ(net.closed, std::vector<uint16_t> { 3 });
    EXPECT_EQ(logs, std::vector<std::string> { Text(584) });
}

struct SendCase {
    const char* name;
    std::function<void(CMessageHub&)> send;
    std::vector<uint16_t> ids;
    Bytes body;
};

TEST_F(MessageHubTest, SendOperationsGoldenBytesAndRecipients)
{
    // Slot 0 holds client 2, slot 1 the connected-only client 3, slot 2 client 0; the viewer (4) is
    // in the game.
    game.Connect(0, 2);
    game.Connect(1, 3, false);
    game.Connect(2, 0);
    game.PlaceViewer(4, 3);
    // The party is the active players in slot order, then the viewer while it is in the game. The
    // connected-only client 3 is left out.
    const std::vector<uint16_t> party = { 2, 0, 4 };
    // Bodies are big-endian. For example, 300 is 0x012C and -300 is 0xFED4. BroadcastIdValues
    // writes the 16-bit code 7, a count byte of 2, then each one-byte id followed by its 32-bit
    // value.
    const SendCase cases[] = {
        { "BroadcastCode", [](CMessageHub& h) { h.BroadcastCode(0x7019, 0x0123); }, party, { 0x01, 0x23 } },
        { "BroadcastCodeByte", [](CMessageHub& h) { h.BroadcastCodeByte(0x7019, -2, -3); }, party,
            { 0xFF, 0xFE, 0xFD } },
        { "BroadcastCodeShort", [](CMessageHub& h) { h.BroadcastCodeShort(0x7019, 300, -300); }, party,
            { 0x01, 0x2C, 0xFE, 0xD4 } },
        { "BroadcastIdValues",
            [](CMessageHub& h) { h.BroadcastIdValues(0x7019, 7, { { 1, 0x01020304 }, { 250, -1 } }); }, party,
            { 0x00, 0x07, 0x02, 0x01, 0x01, 0x02, 0x03, 0x04, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF } },
        { "SendCodeToOthers", [](CMessageHub& h) { h.SendCodeToOthers(0x7019, 5, 0); }, { 2, 4 }, { 0x00, 0x05 } },
        { "SendCodeByteToOthers", [](CMessageHub& h) { h.SendCodeByteToOthers(0x7019, 5, 9, 4); }, { 2, 0 },
            { 0x00, 0x05, 0x09 } },
        { "SendFamilyTo", [](CMessageHub& h) { h.SendFamilyTo(0x7019, 3); }, { 3 }, {} },
        { "SendCodeTo", [](CMessageHub& h) { h.SendCodeTo(0x7019, 0x7FFF, 3); }, { 3 }, { 0x7F, 0xFF } },
        { "SendCodeByteTo", [](CMessageHub& h) { h.SendCodeByteTo(0x7019, 1, 127, 3); }, { 3 }, { 0x00, 0x01, 0x7F } },
        { "SendCodeShortTo", [](CMessageHub& h) { h.SendCodeShortTo(0x7019, 1, 0x1234, 3); }, { 3 },
            { 0x00, 0x01, 0x12, 0x34 } },
    };
    for (const SendCase& c : cases) {
        net.sent.clear();
        int32_t poolTop = net.pool.Top();
        c.send(hub);
        ASSERT_EQ(net.sent.size(), 1u) << c.name;
        EXPECT_EQ(net.sent[0].ids, c.ids) << c.name;
        EXPECT_EQ(net.sent[0].family, 0x7019) << c.name;
        // Every send stamps 0xFFFF in the client-id field.
        EXPECT_EQ(net.sent[0].clientIdField, 0xFFFF) << c.name;
        EXPECT_EQ(net.sent[0].body, c.body) << c.name;
        // The pool top must return to its starting value after each send.
        EXPECT_EQ(net.pool.Top(), poolTop) << c.name << ": the packet went back to the pool";
    }
    // The connected list leaves nobody out; the viewer outside the game is not in the party.
    game.viewerState = 2;
    net.sent.clear();
    hub.BroadcastCode(0x7019, 1);
    EXPECT_EQ(net.sent[0].ids, (std::vector<uint16_t> { 2, 0 }));
}

} // namespace
