#include "messages/PartyMoveFixture.h"

#include "area/AreaData.h"
#include "area/RankingList.h"

using namespace peers;

namespace {

constexpr uint16_t kInfoFamily = 0x7023;

} // namespace

// A step code is taken only when it does not come before the sender's own sync code.
TEST_F(PartyMoveTest, StepOrderDecidesWhetherACodeIsTaken)
{
    Session().SetFloorRows(std::vector<CSessionHandler::FloorRow>(2));
    const struct {
        int32_t senderAt;
        bool answered;
    } cases[] = {
        { -1, true },
        { 378, true },
        { 323, true },
        { 319, true },
        { 391, false },
        { 325, false },
    };
    for (const auto& c : cases) {
        net.sent.clear();
        players[0]->member.syncCode = c.senderAt;
        Send(1, EncodeFloorRows(0, 1));
        EXPECT_EQ(Receivers(kPmFloorRowsAnswer).size(), c.answered ? 1u : 0u) << c.senderAt;
        EXPECT_EQ(players[0]->member.syncCode, c.answered ? 319 : c.senderAt) << c.senderAt;
    }
    // A vote from a player already past the vote is not a vote.
    net.sent.clear();
    players[1]->member.syncCode = 379;
    Send(2, EncodeVote(2));
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(PartyMoveTest, AgreeingVotesPassAndAnyDissentFailsForEachVoter)
{
    Send(1, EncodeVote(2));
    Send(2, EncodeVote(2));
    EXPECT_EQ(Receivers(537, kInfoFamily), (Ids { 2, 3, 1, 3 }));
    Send(3, EncodeVote(2));
    Frames();
    EXPECT_EQ(Receivers(kPmVotePassed), (Ids { 1, 2, 3 }));
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { 379, 379, 379 }));

    SetSyncCodes(-1);
    net.sent.clear();
    Send(1, EncodeVote(2));
    Send(2, EncodeVote(-1));
    Send(3, EncodeVote(2));
    Frames();
    EXPECT_TRUE(Receivers(kPmVotePassed).empty());
    EXPECT_EQ(Receivers(kPmVoteFailed), (Ids { 1, 2, 3 }));
    EXPECT_EQ(Bodies(kInfoFamily, 538), (std::vector<std::vector<uint8_t>> { { 0xFF } }));
    EXPECT_EQ(SyncCodes(), (std::vector<int32_t> { -1, -1, -1 }));
}

// A vote in the wrong state cancels every pending vote: the voters at 378 hear 380 and are free
// again; a player already past the vote keeps its place.
TEST_F(PartyMoveTest, VoteInTheWrongStateCancelsThePendingVotes)
{
    const struct {
        const char* name;
        std::function<void()> set;
        std::vector<int32_t> after;
    } cases[] = {
        { "party in a step", [this] { clients.partyFamily = 0x7019; }, { -1, -1, -1 } },
        { "another player past the vote", [this] { players[2]->member.syncCode = 379; }, { -1, -1, 379 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net.sent.clear();
        SetSyncCodes(-1);
        clients.partyFamily = -1;
        Send(1, EncodeVote(2));
        c.set();
        Send(2, EncodeVote(2));
        EXPECT_EQ(Receivers(kPmVoteFailed), (Ids { 1 }));
        EXPECT_EQ(Bodies(kInfoFamily, 538), (std::vector<std::vector<uint8_t>> { { 0xFF } }));
        EXPECT_EQ(SyncCodes(), c.after);
    }
}

TEST_F(PartyMoveTest, WithdrawTellsTheOthersAndFreesTheSender)
{
    Send(1, EncodeVote(2));
    Send(1, EncodePartyMoveCode(kPmWithdraw));
    EXPECT_EQ(Receivers(kPmWithdrawn), (Ids { 1 }));
    EXPECT_EQ(Bodies(kInfoFamily, 538), (std::vector<std::vector<uint8_t>> { { 1 } }));
    EXPECT_EQ(players[0]->member.syncCode, -1);
    EXPECT_EQ(players[0]->member.choice, -1);
}

// Every reason not to leave refuses the request with 335 {C, 0} to the sender alone.
TEST_F(PartyMoveTest, LeaveRefusals)
{
    const struct {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        { "trade open",
            [] {
                GetTradeTable().AddLock({ 2, 3 });
            } },
        { "player not free", [this] { players[2]->member.syncCode = 378; } },
        { "party step", [this] { clients.partyFamily = 0x7018; } },
        { "holdable held",
            [this] {
                area.heldObject = this;
                area.heldObjectClient = 2;
            } },
        { "player busy", [this] { players[1]->flagWord |= 1; } },
        { "join at the head", [this] { game.Family().QueueRequest(0, 7); } },
    };
    for (const auto& c : cases) {
        net.sent.clear();
        c.set();
        Send(1, EncodePartyMoveCode(kPmLeave));
        auto answers = Received(kPmLeaveAnswer);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0].to, 1) << c.name;
        EXPECT_EQ(answers[0].m.requester, 1) << c.name;
        EXPECT_EQ(answers[0].m.accepted, 0) << c.name;
        EXPECT_EQ(players[0]->member.syncCode, -1) << c.name;
        // Back to a state where leaving is allowed.
        GetTradeTable().Clear();
        SetSyncCodes(-1);
        clients.partyFamily = -1;
        area.heldObject = nullptr;
        area.heldObjectClient = -1;
        players[1]->flagWord = 0;
        game.Family().Clear();
        EXPECT_TRUE(CanLeaveArea()) << c.name;
    }
}

// An accepted leave holds the party: the sender waits, the entry task freezes; a second request is
// ignored. The step then tells everyone and, the area not being a dungeon, ends nowhere else.
TEST_F(PartyMoveTest, AcceptedLeaveFreezesTheEntryTaskAndIsAnnounced)
{
    Send(2, EncodePartyMoveCode(kPmLeave));
    EXPECT_TRUE(Received(kPmLeaveAnswer).empty());
    EXPECT_EQ(clients.partyFamily, 0x7012);
    EXPECT_EQ(clients.partyCode, 334);
    EXPECT_EQ(Session().Requester(), 2);
    EXPECT_EQ(entry->state, TASK_FROZEN);
    // A second request finds the party in a step: refused.
    Send(3, EncodePartyMoveCode(kPmLeave));
    EXPECT_EQ(Receivers(kPmLeaveAnswer), (Ids { 3 }));
    net.sent.clear();
    Frames();
    auto answers = Received(kPmLeaveAnswer);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].m.requester, 2);
    EXPECT_EQ(answers[0].m.accepted, 1);
}

TEST_F(PartyMoveTest, SenderChecksDropRequestsWithALogLine)
{
    // A leave from the watching viewer.
    CPlayer viewer(3, 0, 9, nullptr);
    viewer.member.clientId = 9;
    clients.ViewerSlot().viewer = &viewer;
    clients.ViewerSlot().state = 3;
    Send(9, EncodePartyMoveCode(kPmLeave));
    EXPECT_EQ(clients.partyFamily, -1);
    EXPECT_TRUE(Received(kPmLeaveAnswer).empty());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("0x7012 code 334 (cid=9)"), std::string::npos);
    clients.ViewerSlot().viewer = nullptr;
    clients.ViewerSlot().state = 0;

    // A body shorter than its code: the stream exception, nothing changed.
    EXPECT_THROW(Send(1, { 0x01, 0x7A }), mtStreamInputException);
    EXPECT_EQ(players[0]->member.syncCode, -1);
    EXPECT_THROW(Send(1, { 0x01, 0x43, 0x00, 0x00 }), mtStreamInputException);
    EXPECT_EQ(clients.partyFamily, -1);
}

TEST_F(PartyMoveTest, FloorRowsAreClampedToTheRowsThatExist)
{
    std::vector<CSessionHandler::FloorRow> rows(5);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].fill(static_cast<int16_t>(i));
    Session().SetFloorRows(rows);
    const struct {
        int16_t first, last;
        std::vector<int16_t> sent;
    } cases[] = { { 2, 4, { 2, 3, 4 } }, { 3, 9, { 3, 4 } }, { -5, 0, { 0 } }, { 4, 2, {} }, { 7, 9, {} } };
    for (const auto& c : cases) {
        net.sent.clear();
        players[0]->member.syncCode = -1;
        Send(1, EncodeFloorRows(c.first, c.last));
        auto got = Received(kPmFloorRowsAnswer);
        ASSERT_EQ(got.size(), 1u);
        std::vector<int16_t> firsts;
        for (const auto& row : got[0].m.rows)
            firsts.push_back(row[0]);
        EXPECT_EQ(firsts, c.sent) << c.first << ".." << c.last;
    }
}

TEST_F(PartyMoveTest, ClearTimesOfTheCurrentWorld)
{
    // No board: an unset time.
    Send(2, EncodePartyMoveCode(kPmBestTime));
    Send(2, EncodePartyMoveCode(kPmRanking));
    EXPECT_EQ(
        Bodies(0x7012, kPmBestTimeAnswer), (std::vector<std::vector<uint8_t>> { { 2, 0, 0, 0xFF, 0xFF } }));
    EXPECT_EQ(Bodies(0x7012, kPmRankingAnswer), (std::vector<std::vector<uint8_t>> { { 0 } }));

    // A board for the world's second and third words (-1, -1 before any world is chosen).
    auto* board = new CRankingBoard(-1, -1);
    const int32_t words[5] = {};
    board->Insert("Ann", words, 3723000); // 1:02:03
    board->Insert("Bo", words, 400 * 3600000u); // capped at 99 hours
    board->lastTime = 3723000;
    board->lastRank = 0;
    GetAreaStore()->GetArea()->Rankings().Add(board);
    net.sent.clear();
    Send(2, EncodePartyMoveCode(kPmBestTime));
    Send(2, EncodePartyMoveCode(kPmRanking));
    EXPECT_EQ(Bodies(0x7012, kPmBestTimeAnswer), (std::vector<std::vector<uint8_t>> { { 2, 1, 2, 3, 0 } }));
    EXPECT_EQ(Bodies(0x7012, kPmRankingAnswer),
        (std::vector<std::vector<uint8_t>> { { 2, 3, 'A', 'n', 'n', 1, 2, 3, 2, 'B', 'o', 99, 0, 0 } }));
}

// The viewer in the game is counted by the party's steps: its ready and arrival are stored, so the
// step goes on once the players are there too.
TEST_F(PartyMoveTest, TheInGameViewersStepsAreStored)
{
    CPlayer viewer(3, 0, 9, nullptr);
    viewer.member.clientId = 9;
    clients.ViewerSlot().viewer = &viewer;
    clients.ViewerSlot().state = 3;
    clients.SetAllSyncCodes(379);
    Send(9, EncodeReady(0));
    EXPECT_EQ(viewer.member.syncCode, 367);
    for (CPlayer* p : players)
        p->member.syncCode = 367;
    EXPECT_TRUE(clients.AllPlayersAtSyncCode(367));
    clients.partyFamily = 0x7012;
    Send(9, EncodePartyMoveCode(kPmArrived));
    EXPECT_EQ(viewer.member.syncCode, 325);
    clients.ViewerSlot().viewer = nullptr;
    clients.ViewerSlot().state = 0;
}
