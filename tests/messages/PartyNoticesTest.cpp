// What the party and the viewer are told besides the reports themselves: the status and profile
// requests a changed flag word makes, the full status after a final hit status, the notices held
// for a joining viewer, the pause's refusals, and what a departure gives up (its pause, the world
// selection, the holdable object) with the new leader.
#include "messages/EntryObjectFixture.h"

#include <functional>
#include <memory>

#include "game/players/CharacterStore.h"
#include "game/players/ViewPlayer.h"
#include "net/messages/BrowserEntryFamily.h"
#include "net/messages/GamePacketFamily.h"
#include "net/messages/WorldFamily.h"

namespace {

using Bytes = peers::Bytes;

// 309 or 544 from a player reporting the two flag words (little-endian).
Bytes FlagReport(int16_t code, uint32_t flags)
{
    peers::WireWriter w;
    if (code == kPcMove)
        w.F32(1.0f).F32(2.0f).F32(3.0f).F32(0.5f).U32(7).U16(100).U16(20);
    else
        w.U16(0).U16(100).U16(20);
    for (int shift = 0; shift < 32; shift += 8)
        w.U8(static_cast<uint8_t>(flags >> shift));
    w.U32(0);
    return w.Take();
}

class PartyNoticesTest : public EntryObjectTest {
protected:
    PartyNoticesTest() { g_pCharacterStore = store.get(); }
    ~PartyNoticesTest() override { g_pCharacterStore = nullptr; }

    // {family, code, receivers, body after the code} of every message sent since the mark.
    struct Message {
        uint16_t family;
        int16_t code;
        Ids ids;
        Bytes body;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> SentSince(size_t mark) const
    {
        std::vector<Message> out;
        for (size_t i = mark; i < net.sent.size(); ++i)
            out.push_back({ net.sent[i].family, CodeOf(net.sent[i]), net.sent[i].ids, Body(net.sent[i]) });
        return out;
    }
    static Bytes UnitAddress(const CUnit& unit)
    {
        return peers::WireWriter().U16(static_cast<uint16_t>(unit.idByte)).U32(unit.Kind()).Take();
    }
    // The viewer joining (slot state 2) as the view player it is.
    void JoinViewer()
    {
        watcher.member.clientId = 9;
        clients.ViewerSlot().viewer = &watcher;
        clients.ViewerSlot().state = 2;
    }
    std::vector<std::pair<int32_t, Bytes>> Notices() const
    {
        std::vector<std::pair<int32_t, Bytes>> out;
        for (const auto& n : watcher.notices)
            out.emplace_back(n->code, n->body);
        return out;
    }
    CGamePacketFamily& Queue() { return game.Family(); }

    std::unique_ptr<CCharacterStore> store = std::make_unique<CCharacterStore>();
    CViewPlayer watcher { 3, 0 };
};

TEST_F(PartyNoticesTest, AChangedFlagWordAsksThePlayerForItsStatusOrProfile)
{
    struct Case {
        const char* name;
        int16_t code;
        uint32_t flags;
        uint16_t pending; // notice bits already set
        std::vector<int16_t> asked; // info codes to the reporter, in order
    } cases[] = {
        { "status bits by 309", kPcMove, 0x00010000u, 0, { 522 } },
        { "modifier bits by 544", kPcStatusReport, 0x00000001u, 0, { 524 } },
        { "both", kPcMove, 0x01000080u, 0, { 522, 524 } },
        { "a status request already out", kPcStatusReport, 0x00010001u, kNoticeStatusSent, { 524 } },
        { "a profile request already out", kPcMove, 0x00010001u, kNoticeProfileSent, { 522 } },
        { "other bits only", kPcMove, 0x00000100u, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUnit& unit = players[0]->combatUnit;
        unit.clientFlags = 0;
        unit.noticeBits = c.pending;
        const size_t mark = net.sent.size();
        ReceiveIn(MSG_AD_PLAYER_CONTROL, 1, c.code, FlagReport(c.code, c.flags));
        std::vector<Message> want;
        for (int16_t code : c.asked)
            want.push_back({ MSG_AD_INFO, code, { 1 }, UnitAddress(unit) });
        std::vector<Message> asked;
        for (const Message& m : SentSince(mark))
            if (m.family == MSG_AD_INFO)
                asked.push_back(m);
        EXPECT_EQ(asked, want);
        EXPECT_EQ(unit.clientFlags, c.flags);
    }
    // The viewer's reports are kept but ask nothing.
    JoinViewer();
    clients.ViewerSlot().state = 3;
    const size_t mark = net.sent.size();
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 9, kPcStatusReport, FlagReport(kPcStatusReport, 0x01FF00FFu));
    for (const Message& m : SentSince(mark))
        EXPECT_NE(m.family, MSG_AD_INFO);
}

TEST_F(PartyNoticesTest, AFinalHitStatusGoesToTheOthersAsTheFullStatus)
{
    CUnit& unit = players[0]->combatUnit;
    const Bytes status = peers::WireWriter().U8(0xFE).U8(1).U16(300).U16(40).Raw(Bytes(100, 0)).Take();
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 1, kPcHitStatus, status);
    const auto full = SentIn(MSG_AD_INFO, 549);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].ids, (Ids { 2, 3 }));
    Bytes want = peers::WireWriter().U8(1).U32(unit.Kind()).U16(300).U16(40).Take();
    want.resize(want.size() + 36 + 32 + 32, 0);
    EXPECT_EQ(Body(full[0]), want);
    EXPECT_EQ(players[0]->member.syncCode, 374);

    // A hit status of another kind tells nobody.
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 2, kPcHitStatus, peers::WireWriter().U8(0).U8(2).U16(0).Take());
    EXPECT_EQ(SentIn(MSG_AD_INFO, 549).size(), 1u);
}

TEST_F(PartyNoticesTest, AJoiningViewerHearsThePartysNoticesOnceInTheGame)
{
    JoinViewer();
    players[1]->SetHp(200);
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 2, kPcKnockedDown, { 2 });
    LevelGains gains;
    gains.hp = 0x0102;
    g_pPlayerControlHandler->SendPlayerStats(3, 4, 0x0506, gains);
    // The first head item.
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 1, kPcEquip, peers::WireWriter().U8(1).U8(4).U32(0x00060000).Take());
    ASSERT_EQ(SentIn(MSG_AD_PLAYER_CONTROL, kPcEquip).size(), 1u) << "the change was taken";
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 3, kPcPauseBegin, { 7, 9 });
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 1, kPcPauseBegin, { 0, 2 });
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 3, kPcPauseEnd, { 3 });

    Bytes stats = { 3, 0, 4, 0x05, 0x06, 0x02, 0x01 };
    stats.resize(5 + 36, 0);
    std::vector<std::pair<int32_t, Bytes>> want
        = { { 348, { 2 } }, { 371, stats }, { 376, { 1, 4, 0, 6, 0, 0 } } };
    // 3's pause end replaces its pause; 1's pause stays.
    want.push_back({ 388, { 0, 2 } });
    want.push_back({ 389, { 3 } });
    EXPECT_EQ(Notices(), want);

    // In the game the viewer hears them in that order, in the player-control family.
    clients.ViewerSlot().state = 3;
    const size_t mark = net.sent.size();
    g_pBrowserEntryHandler->UpdateViewer();
    std::vector<std::pair<int16_t, Bytes>> replayed;
    for (const Message& m : SentSince(mark))
        if (m.ids == Ids { 9 } && m.family == MSG_AD_PLAYER_CONTROL)
            replayed.emplace_back(m.code, m.body);
    ASSERT_EQ(replayed.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(replayed[i], std::make_pair(static_cast<int16_t>(want[i].first), want[i].second)) << i;
    EXPECT_TRUE(watcher.notices.empty());

    // A viewer in the game is told directly: nothing is queued.
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 1, kPcPauseEnd, { 1 });
    EXPECT_TRUE(watcher.notices.empty());
}

TEST_F(PartyNoticesTest, APauseWaitsForAFadeAndAPlacedObjectsEventAndRestartsTheEnemiesReports)
{
    CEnemy& enemy = Spawn();
    enemy.baseWord = 5;
    CActor& object = Place(~0u);
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    } refusals[] = {
        { "a fade", [&](bool on) { modes.battleState = on ? 1 : 0; } },
        { "a placed object's event",
            [&](bool on) {
                object.flags = static_cast<uint8_t>(on ? object.flags | CActor::kFlagEventPending
                                                       : object.flags & ~CActor::kFlagEventPending);
            } },
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        c.set(true);
        const size_t mark = net.sent.size();
        ReceiveIn(MSG_AD_PLAYER_CONTROL, 1, kPcPauseBegin, { 0, 4 });
        EXPECT_EQ(SentSince(mark),
            (std::vector<Message> { { MSG_AD_PLAYER_CONTROL, kPcPauseAnswer, { 1 }, { 0 } } }));
        EXPECT_EQ(players[0]->member.syncCode, -1);
        EXPECT_EQ(enemy.baseWord, 5);
        c.set(false);
    }
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 1, kPcPauseBegin, { 0, 4 });
    EXPECT_EQ(Body(SentIn(MSG_AD_PLAYER_CONTROL, kPcPauseAnswer).back()), Bytes { 1 });
    EXPECT_EQ(players[0]->member.syncCode, 388);
    EXPECT_EQ(enemy.baseWord, 0);
}

TEST_F(PartyNoticesTest, ADepartureGivesUpItsPauseTheWorldSelectionAndTheHoldableObject)
{
    CActor& object = Place(~0u);
    // The departure removes the object: keep its id for the notice.
    const uint8_t objectId = object.idByte;
    area.heldObject = &object;
    area.heldObjectClient = 2;
    GetAreaStore()->announceFlag = 1;
    // Player 2 opened the world selection, then paused; player 3 pauses too.
    clients.SetPlayerSyncPoint(MSG_AD_WORLD, kWorldOpen, 2);
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 2, kPcPauseBegin, { 0, 1 });
    ReceiveIn(MSG_AD_PLAYER_CONTROL, 3, kPcPauseBegin, { 0, 1 });
    const size_t mark = net.sent.size();
    Queue().OnLeaveGame(2);

    const Ids others = { 1, 3 };
    const std::vector<Message> want = {
        { MSG_AD_PLAYER_CONTROL, kPcPauseEnd, others, { 2 } },
        { MSG_AD_WORLD, kWorldClose, others, {} },
        { MSG_AD_ENTRY_OBJECT, kEoHoldGone, others, peers::WireWriter().U16(objectId).Take() },
        { MSG_AD_PLAYER_CONTROL, kPcLeader, others, { 1 } },
    };
    EXPECT_EQ(SentSince(mark), want);
    EXPECT_EQ(GetAreaStore()->announceFlag.load(), 0) << "the selection is free";
    EXPECT_EQ(area.heldObject, nullptr);
    EXPECT_EQ(area.heldObjectClient, -1);
    EXPECT_EQ(clients.pauseFlag, 1) << "player 3 still holds the pause";
    EXPECT_EQ(clients.FindActivePlayer(2), nullptr);

    // The last paused player leaves: its pause end goes to the one left; the party's pause ends at
    // the next frame's party check.
    const size_t second = net.sent.size();
    Queue().OnLeaveGame(3);
    const std::vector<Message> end = {
        { MSG_AD_PLAYER_CONTROL, kPcPauseEnd, { 1 }, { 3 } },
        { MSG_AD_PLAYER_CONTROL, kPcLeader, { 1 }, { 1 } },
    };
    EXPECT_EQ(SentSince(second), end);
}

TEST_F(PartyNoticesTest, ALeaverWithNothingHeldOnlyMakesANewLeader)
{
    // During a party step the selection's holder leaves without 349.
    clients.SetPlayerSyncPoint(MSG_AD_WORLD, kWorldOpen, 1);
    clients.partyFamily = MSG_AD_FIELD;
    GetAreaStore()->announceFlag = 1;
    const size_t mark = net.sent.size();
    Queue().OnLeaveGame(1);
    // The leader is the first player by connect order: now player 2's unit.
    EXPECT_EQ(
        SentSince(mark), (std::vector<Message> { { MSG_AD_PLAYER_CONTROL, kPcLeader, { 2, 3 }, { 2 } } }));
    EXPECT_EQ(GetAreaStore()->announceFlag.load(), 1);
}

} // namespace
