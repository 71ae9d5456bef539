// What the host keeps for one client goes with it: the next client given the same id inherits none
// of it (a text waiting for the old one, its pause byte and other reports, the hits and status
// requests it was part of, the viewer's notices about it).
#include "messages/BrowserFixture.h"

#include <algorithm>

#include "area/AreaGameServices.h"
#include "game/flow/GameCtrlTask.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/PlayerControlFamily.h"

namespace {

peers::Bytes Address(uint16_t id)
{
    peers::WireWriter w;
    w.U16(id).U32(7); // a player unit's kind bits
    return w.Take();
}

} // namespace

class ClientGoneTest : public BrowserTest {
protected:
    void Control(uint16_t from, int16_t code, const peers::Bytes& body)
    {
        ReceiveIn(MSG_AD_PLAYER_CONTROL, from, code, body);
    }
    // The notices the viewer holds about the player of the key.
    size_t NoticesAbout(uint8_t key) const
    {
        return static_cast<size_t>(std::count_if(viewer.notices.begin(), viewer.notices.end(),
            [&](const std::unique_ptr<CBrowserNotice>& n) { return n->key == key; }));
    }
    // The viewer led up to its player list (446), and the players that list names.
    std::vector<peers::WatchedPlayer> ListedPlayers()
    {
        WatchUpTo445();
        const auto sent = SentIn(MSG_AD_BROWSER_ENTRY, peers::kBePlayers);
        std::vector<peers::WatchedPlayer> list;
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_TRUE(!sent.empty() && peers::DecodeWatchedPlayers(sent[0].body, list));
        return list;
    }
    std::vector<SentPacket> SentTo(uint16_t clientId) const
    {
        std::vector<SentPacket> out;
        for (const SentPacket& p : net.sent)
            if (std::find(p.ids.begin(), p.ids.end(), clientId) != p.ids.end())
                out.push_back(p);
        return out;
    }
};

// Player 2 paused, moved, marked itself busy and set its unit byte. It leaves: the others hear its
// pause end, and the player given its id shows none of that (the viewer's list, 446, names it
// unpaused).
TEST_F(ClientGoneTest, WhatAPlayerToldOfItselfGoesWithIt)
{
    Control(2, kPcPauseBegin, { 0, 6 });
    peers::WireWriter action;
    action.U16(1).F32(0).F32(0).F32(0).F32(0).U32(9);
    Control(2, kPcAction, action.Take());
    ReceiveIn(MSG_AD_INFO, 2, kInfoBusyBegin);
    peers::WireWriter unitByte;
    unitByte.Raw(Address(2)).U8(0x5A).U16(255);
    ReceiveIn(MSG_AD_INFO, 2, kInfoUnitByte, unitByte.Take());
    ASSERT_EQ(players[1]->pauseByte, 6);
    ASSERT_EQ(players[1]->motion, 9);
    ASSERT_TRUE(g_pInfoHandler->AnyActivePlayerBusy());
    net.sent.clear();

    CPlayer& newcomer = Newcomer(2);
    const auto ended = SentIn(MSG_AD_PLAYER_CONTROL, kPcPauseEnd);
    ASSERT_EQ(ended.size(), 1u) << "the others hear the leaver's pause end";
    EXPECT_EQ(ended[0].ids, (Ids { 1, 3 }));
    EXPECT_EQ(Body(ended[0]), peers::Bytes { 2 });

    EXPECT_EQ(newcomer.pauseByte, 255);
    EXPECT_EQ(newcomer.member.syncCode, -1);
    EXPECT_EQ(newcomer.motion, 0);
    EXPECT_EQ(newcomer.unitByte, 0);
    EXPECT_FALSE(g_pInfoHandler->AnyActivePlayerBusy()) << "a newcomer would be kept out";
    const std::vector<peers::WatchedPlayer> list = ListedPlayers();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].key, 2);
    EXPECT_EQ(list[1].name, "N2");
    EXPECT_EQ(list[1].pause, 255);
}

// A text waiting for the client goes with it; texts for everybody or another client stay.
TEST_F(ClientGoneTest, ATimedTextForTheClientIsDropped)
{
    CTaskGameCtrl* texts = CreateGameCtrlTask();
    ASSERT_NE(texts, nullptr);
    texts->state = TASK_FROZEN; // only its lists matter here
    const AnnouncementKey here { 0, 1, 0xFFFF, 0xFFFF };
    texts->AddTimedAnnouncement(here, "to two", 30, 2);
    texts->AddTimedAnnouncement(here, "to all", 30, CTaskGameCtrl::kEverybody);
    texts->AddTimedAnnouncement(here, "to one", 30, 1);
    texts->AddTimedAnnouncement(here, "to two again", 30, 2);
    Newcomer(2);
    std::vector<std::string> left;
    for (const CTaskGameCtrl::Entry& e : texts->timed)
        left.push_back(e.text);
    EXPECT_EQ(left, (std::vector<std::string> { "to all", "to one" }));
}

// Hits the client made or took, and status requests it made or that wait for its own answer, are
// answered to nobody once it went: before, the answers reached the next holder of its id.
TEST_F(ClientGoneTest, HitsAndStatusRequestsOfTheClientAreForgotten)
{
    Control(2, kPcHitNotice, { 0, 1, 1 }); // 2 hits 1
    Control(1, kPcHitNotice, { 0, 1, 2 }); // 1 hits 2
    ASSERT_EQ(g_pPlayerControlHandler->HitPairs().size(), 2u);
    // 2 asks about player 1, 3 about player 2; both wait for the player's own answer.
    players[0]->unit->noticeBits |= kNoticeStatusSent;
    players[1]->unit->noticeBits |= kNoticeStatusSent;
    ReceiveIn(MSG_AD_INFO, 2, kInfoStatusRequest, Address(1));
    ReceiveIn(MSG_AD_INFO, 3, kInfoStatusRequest, Address(2));
    ASSERT_EQ(g_pInfoHandler->StatusRequests().size(), 2u);

    Newcomer(2);
    EXPECT_TRUE(g_pPlayerControlHandler->HitPairs().empty());
    EXPECT_TRUE(g_pInfoHandler->StatusRequests().empty());
    net.sent.clear();
    Control(1, kPcHitStatus, { 0, 1, 0, 0 }); // player 1's answer to the hit, HP 0
    peers::Bytes answer = Address(1);
    answer.resize(answer.size() + CInfoHandler::kStatusBytes);
    ReceiveIn(MSG_AD_INFO, 1, kInfoStatusAnswer, answer);
    EXPECT_TRUE(SentTo(2).empty()) << "the newcomer got an answer meant for the old client";
}

// The viewer, still joining, holds notices about what players did; those about the client that
// went are dropped with it, but for the end of its pause, which its leave brought. The others stay.
TEST_F(ClientGoneTest, TheViewersNoticesAboutTheClientAreDropped)
{
    Control(2, kPcKnockedDown, { 2 });
    Control(2, kPcPauseBegin, { 0, 6 });
    Control(1, kPcKnockedDown, { 1 });
    Control(3, kPcKnockedDown, { 3 });
    Control(3, kPcPauseBegin, { 0, 7 });
    Control(3, kPcPauseEnd, { 0 });
    ASSERT_EQ(NoticesAbout(2), 2u);
    Newcomer(2);
    Newcomer(3);
    std::vector<std::pair<int32_t, peers::Bytes>> held;
    for (const auto& n : viewer.notices)
        held.emplace_back(n->code, n->body);
    const std::vector<std::pair<int32_t, peers::Bytes>> want
        = { { kPcKnockedDown, { 1 } }, { kPcPauseEnd, { 0 } }, { kPcPauseEnd, { 2 } } };
    EXPECT_EQ(held, want) << "3's pause ended before the leaves, 2's with its own";
}

// The joining viewer is listed player 2 as paused (446); player 2 leaves at the pause code. In the
// game the viewer hears the end of that pause (389 {2}), though nothing else it was to hear of
// player 2.
TEST_F(ClientGoneTest, AViewerToldOfAPauseHearsItEndWhenThePauserLeaves)
{
    Control(2, kPcPauseBegin, { 0, 6 });
    Control(2, kPcKnockedDown, { 2 });
    const std::vector<peers::WatchedPlayer> list = ListedPlayers();
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(list[1].pause, 6) << "the viewer was told of the pause";

    game.OnClientGone(2);
    net.sent.clear();
    Entry(peers::kBeEnterGame);
    ASSERT_EQ(clients.ViewerSlot().state, 3);
    Frames(2);
    std::vector<std::pair<int16_t, peers::Bytes>> heard;
    for (const SentPacket& p : net.sent)
        if (p.ids == Ids { kViewer } && p.family == MSG_AD_PLAYER_CONTROL)
            heard.emplace_back(CodeOf(p), Body(p));
    const std::vector<std::pair<int16_t, peers::Bytes>> want = { { kPcPauseEnd, { 2 } } };
    EXPECT_EQ(heard, want);
}
