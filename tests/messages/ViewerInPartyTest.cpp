// The viewer as one of the party: let in at the end of the party's next step when it asked to enter
// during a boss battle or halfway through a step, told of a joiner as a member is (or flagged to refresh when
// it is not yet in the game), and asked to refresh once players leave.
#include "messages/BrowserFixture.h"

#include "game/skills/SkillTask.h"
#include "net/messages/GamePacketFamily.h"
#include "net/messages/PartyMoveFamily.h"
#include "net/messages/ProgramLobby.h"

namespace {

constexpr int32_t kStepEnd = 374; // every member reported its status: the step's last frame

class ViewerInPartyTest : public BrowserTest {
protected:
    // The viewer asked to enter while a boss battle was being opened: it waits at 447.
    void ParkViewer()
    {
        area.bossState = 2;
        WatchUpTo445();
        Entry(peers::kBeEnterGame);
        area.bossState = 0;
    }
    CGamePacketFamily& Queue() { return game.Family(); }
    // Player 3 leaves the party; client 4 joins in its place and reported its character.
    CPlayer& Joiner()
    {
        CPlayer* leaver = players.back();
        UnregisterUnit(&leaver->combatUnit);
        clients.RemovePlayer(3);
        tasks.DeleteTaskNow(leaver);
        players.pop_back();
        const int32_t slot = clients.AddPlayer(-1, 4);
        EXPECT_GE(slot, 0);
        CPlayer& joiner = *clients.GetConnectedPlayerBySlot(slot);
        joiner.member.syncCode = 301;
        Queue().QueueRequest(0, 4);
        return joiner;
    }
};

TEST_F(ViewerInPartyTest, AViewerThatEnteredDuringABossBattleHoldsNoStepAndIsLetInWhenTheStepEnds)
{
    const uint16_t families[] = { MSG_AD_SESSION, MSG_AD_FIELD, MSG_AD_TOWN };
    for (uint16_t family : families) {
        SCOPED_TRACE(family);
        clients.ViewerSlot().state = 2;
        viewer.member.syncCode = -1;
        clients.ViewerSlot().mode = 1;
        net.sent.clear();
        ParkViewer();
        EXPECT_TRUE(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeEntered).empty()) << "not during the battle";
        EXPECT_EQ(viewer.member.syncCode, peers::kBeEnterGame);

        // In a field the party's exits go on without it.
        modes.kind = 1;
        EXPECT_FALSE(WaitingForViewer());
        modes.kind = family == MSG_AD_TOWN ? 0 : 1;

        clients.partyFamily = family;
        clients.partyCode = kStepEnd;
        clients.SetAllSyncCodes(kStepEnd);
        net.sent.clear();
        hub.FamilyHandler(family)->PartyStep();
        EXPECT_EQ(clients.partyFamily, -1) << "the step ended";
        ASSERT_EQ(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeEntered).size(), 1u);
        EXPECT_EQ(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeEntered)[0].ids, Ids { kViewer });
        EXPECT_EQ(clients.ViewerSlot().state, 3);
        EXPECT_EQ(viewer.member.syncCode, -1);
    }

    // A viewer still asking for its description holds the field's exits, and no step end lets it in.
    clients.ViewerSlot().state = 2;
    viewer.member.syncCode = peers::kBePlayersRequest;
    modes.kind = 1;
    EXPECT_TRUE(WaitingForViewer());
    clients.partyFamily = MSG_AD_FIELD;
    clients.partyCode = kStepEnd;
    net.sent.clear();
    hub.FamilyHandler(MSG_AD_FIELD)->PartyStep();
    EXPECT_TRUE(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeEntered).empty());
    EXPECT_EQ(clients.ViewerSlot().state, 2);
}

TEST_F(ViewerInPartyTest, AViewerAskingToEnterHalfwayThroughAPartyStepWaitsForItsEnd)
{
    // Let in now it would owe the town's step the arrival it was never asked for.
    WatchUpTo445();
    modes.kind = 0;
    clients.partyFamily = MSG_AD_TOWN;
    clients.partyCode = kStepEnd;
    Entry(peers::kBeEnterGame);
    EXPECT_TRUE(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeEntered).empty());
    EXPECT_EQ(clients.ViewerSlot().state, 2);

    clients.SetAllSyncCodes(kStepEnd);
    hub.FamilyHandler(MSG_AD_TOWN)->PartyStep();
    EXPECT_EQ(clients.partyFamily, -1) << "the step ended without it";
    ASSERT_EQ(SentIn(MSG_AD_BROWSER_ENTRY, peers::kBeEntered).size(), 1u);
    EXPECT_EQ(clients.ViewerSlot().state, 3);
}

TEST_F(ViewerInPartyTest, TheWatchingViewerIsToldOfAJoinerAndAJoiningOneIsFlagged)
{
    struct Case {
        uint8_t slotState;
        Ids told; // the 299's receivers
        uint8_t awaited; // the viewer's place in the request's table
        bool flagged;
    } cases[] = {
        { 3, { 1, 2, kViewer }, 127, false },
        { 2, { 1, 2 }, 255, true },
        { 1, { 1, 2 }, 255, false },
    };
    // The members reported their characters.
    for (CPlayer* member : players)
        member->connectArg = 7;
    CPlayer& joiner = Joiner();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slotState));
        clients.ViewerSlot().state = c.slotState;
        clients.ViewerSlot().announced = false;
        viewer.member.replyMark = -1;
        joiner.member.syncCode = 301;
        JoinRequestRecord& request = *Queue().FindRequest(kRequestJoin, 4);
        std::fill(std::begin(request.table), std::end(request.table), uint8_t { 255 });
        net.sent.clear();
        Queue().StepJoin();
        const auto told = SentIn(MSG_AD_KEEP_ALIVE, 299);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].ids, c.told);
        EXPECT_EQ(request.table[3], c.awaited);
        EXPECT_EQ(viewer.member.replyMark, c.awaited == 127 ? 0 : -1);
        EXPECT_EQ(clients.ViewerSlot().announced, c.flagged);
    }

    // The watching viewer's acknowledgement (520) lets the join complete.
    clients.ViewerSlot().state = 3;
    joiner.member.syncCode = 301;
    Queue().StepJoin();
    for (uint16_t member : { 1, 2 })
        Send(member, MSG_AD_CLIENT_PACKET_GAME, peers::WireWriter().U16(520).U8(4).Take());
    joiner.member.syncCode = 302;
    Queue().StepJoin();
    EXPECT_EQ(clients.FindActivePlayer(4), nullptr) << "the viewer has not acknowledged";
    Send(kViewer, MSG_AD_CLIENT_PACKET_GAME, peers::WireWriter().U16(520).U8(4).Take());
    Queue().StepJoin();
    EXPECT_EQ(clients.FindActivePlayer(4), &joiner);
}

TEST_F(ViewerInPartyTest, PlayersLeavingAskTheViewerForARefresh)
{
    struct Case {
        const char* name;
        uint8_t slotState;
        bool announced;
        uint8_t after; // slot state once the leave was announced
    } cases[] = {
        { "a watcher that heard of every joiner", 3, false, 3 },
        { "a joining viewer flagged by a join", 2, true, 4 },
        { "a watcher flagged by a join", 3, true, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clients.ViewerSlot().state = c.slotState;
        clients.ViewerSlot().announced = c.announced;
        Queue().QueueLeaveRequest(0, 1)->countdown = 0;
        net.sent.clear();
        Queue().StepLeaves();
        ASSERT_EQ(SentIn(MSG_AD_KEEP_ALIVE, 385).size(), 1u);
        EXPECT_EQ(clients.ViewerSlot().state, c.after);
        Queue().RemoveRequests(kRequestLeave, 1);
    }

    // The last player gone: the viewer refreshes in any case, and the leave's completion tells
    // the operator's viewer commands.
    clients.ViewerSlot().state = 3;
    clients.ViewerSlot().announced = false;
    for (uint16_t key : { 1, 2, 3 })
        clients.RemovePlayer(key);
    Queue().QueueLeaveRequest(0, 1)->countdown = 0;
    Queue().StepLeaves();
    EXPECT_EQ(clients.ViewerSlot().state, 4);
}

TEST_F(ViewerInPartyTest, ARunningPartySkillHoldsTheLeaveAnnouncementAndTheLastLeaveClearsIt)
{
    CreateSkillTask();
    CTaskSkill* skill = GetSkillTask();
    ASSERT_NE(skill, nullptr);
    skill->SetPartySkillRunning(true);
    Queue().QueueLeaveRequest(0, 1)->countdown = 0;
    net.sent.clear();
    Queue().StepLeaves();
    EXPECT_TRUE(SentIn(MSG_AD_KEEP_ALIVE, 385).empty());
    skill->SetPartySkillRunning(false);
    Queue().StepLeaves();
    EXPECT_EQ(SentIn(MSG_AD_KEEP_ALIVE, 385).size(), 1u);

    // Nobody left connected: the leave's completion leaves the skill task no party to wait for.
    skill->SetPartySkillRunning(true);
    skill->SetPartySkillTarget(5);
    skill->SetPartySkillId(7);
    for (uint16_t key : { 1, 2, 3 })
        clients.RemovePlayer(key);
    Queue().StepLeaves();
    EXPECT_EQ(Queue().FindRequest(kRequestLeave, 1), nullptr) << "the leave completed";
    EXPECT_FALSE(skill->IsPartySkillRunning());
    EXPECT_EQ(skill->PartySkillTarget(), 0);
    EXPECT_EQ(skill->PartySkillId(), 0);
}

TEST_F(ViewerInPartyTest, ALoginGivenUpSettlesTheViewerInItsSlot)
{
    CProgramLobby lobby(game);
    for (uint8_t state : { 1, 2, 3, 4 }) {
        clients.ViewerSlot().state = state;
        lobby.SettleViewer();
        EXPECT_EQ(clients.ViewerSlot().state, 1) << static_cast<int>(state);
    }
    clients.ViewerSlot().viewer = nullptr;
    clients.ViewerSlot().state = 0;
    lobby.SettleViewer();
    EXPECT_EQ(clients.ViewerSlot().state, 0);
}

} // namespace
