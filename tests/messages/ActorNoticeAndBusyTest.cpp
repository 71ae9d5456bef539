// The entry task's two actor-notice lists (499, 500), the info requests dropped on an area change,
// and a busy player keeping a joiner out.
#include "messages/EnemyInfoFixture.h"

#include "game/StubNet.h"

#include "app/FakeServices.h"
#include "app/services/UiServices.h"

#include "area/AreaStore.h"
#include "game/flow/AreaModeCtrl.h"
#include "net/messages/EnemyControlFamily.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/MessageFamilies.h"

class ActorNoticeAndBusyTest : public EnemyInfoTest {
protected:
    void FlushThroughTheProgram()
    {
        game_test::StubNet hubHere;
        INetServices* savedNet = g_pNetServices;
        IEntryBatchSender* savedSender = g_pEntryBatchSender;
        g_pNetServices = &hubHere;
        g_pEntryBatchSender = &batches;
        entry.Flush();
        g_pNetServices = savedNet;
        g_pEntryBatchSender = savedSender;
    }
    std::vector<SentPacket> Families(uint16_t family) const
    {
        std::vector<SentPacket> out;
        for (const SentPacket& p : net.sent)
            if (p.family == family)
                out.push_back(p);
        return out;
    }
    void Join(uint16_t clientId)
    {
        uint8_t frame[] = { 0x70, 0x00 };
        CNetInStream in;
        in.Open(frame, sizeof frame);
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = clientId;
        hub.Dispatch(packet, clientId);
    }
};

// 499 names the registered units out of their normal state, 500 every registered one; units that
// are gone are left out, and a list with nothing left sends nothing. Both lists empty on the flush.
TEST_F(ActorNoticeAndBusyTest, ActorNoticeListsLeaveWithTheFlush)
{
    CEnemy& standing = Spawn();
    CEnemy& down = Spawn();
    down.state = CEnemy::kStateDown;
    RegisterUnit(&standing);
    RegisterUnit(&down);
    const auto kind = static_cast<int32_t>(standing.Kind());
    for (const EntryUnit& unit : { EntryUnit { standing.idByte, kind }, EntryUnit { down.idByte, kind }, EntryUnit { 201, kind } }) {
        entry.AddNotice499(unit);
        entry.AddNotice500(unit);
    }
    entry.AddNotice500({ standing.idByte, kind });
    FlushThroughTheProgram();
    auto notices = SentIn(MSG_AD_ENEMY_CONTROL, kEcActorNotices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(Body(notices[0]), (peers::Bytes { 1, down.idByte }));
    EXPECT_EQ(notices[0].ids, (Ids { 1, 2, 3 }));
    auto all = SentIn(MSG_AD_ENEMY_CONTROL, kEcActorNoticesAll);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Body(all[0]), (peers::Bytes { 2, standing.idByte, down.idByte }));
    EXPECT_TRUE(entry.notices499.empty() && entry.notices500.empty());

    net.sent.clear();
    entry.AddNotice499({ standing.idByte, kind });
    entry.AddNotice500({ 202, kind });
    FlushThroughTheProgram();
    EXPECT_TRUE(net.sent.empty());
    UnregisterUnit(&standing);
    UnregisterUnit(&down);
}

// A request waiting for a player's answer does not outlive the area it was made in.
TEST_F(ActorNoticeAndBusyTest, AnAreaChangeDropsTheWaitingRequests)
{
    g_pInfoHandler->NotifyActorStatus(*players[1]->unit);
    g_pInfoHandler->NotifyActorProfile(*players[1]->unit);
    peers::WireWriter w;
    w.U16(2).U32(7);
    const peers::Bytes about = w.Take();
    ReceiveIn(MSG_AD_INFO, 1, kInfoStatusRequest, about);
    ReceiveIn(MSG_AD_INFO, 1, kInfoProfileRequest, about);
    ASSERT_EQ(g_pInfoHandler->StatusRequests().size(), 1u);
    ASSERT_EQ(g_pInfoHandler->ProfileRequests().size(), 1u);
    const auto savedCheck = CAreaModeCtrl::integrityCheck;
    CAreaModeCtrl::integrityCheck = [] { return true; };
    modes.ChangeArea(0, 0, -1, -1, -1, -1);
    CAreaModeCtrl::integrityCheck = savedCheck;
    EXPECT_TRUE(g_pInfoHandler->StatusRequests().empty());
    EXPECT_TRUE(g_pInfoHandler->ProfileRequests().empty());
}

// While an active player is busy, a join is refused with nothing taken; once it is done the same
// join goes ahead.
TEST_F(ActorNoticeAndBusyTest, ABusyPlayerKeepsAJoinerOut)
{
    // The operator's control window is open on the hosted area: the hub accepts the client.
    CallJournal journal;
    FakeUi ui { &journal };
    IUiServices* savedUi = g_pUiServices;
    g_pUiServices = &ui;
    GetAreaStore()->mode = 0;
    // A slot free for the joiner.
    CPlayer& third = *players[2];
    UnregisterUnit(&third.combatUnit);
    CClientSlotTable& slots = GetAreaStore()->clientSlots;
    slots.Lock();
    slots.ReleaseSlot(third.clientSlot);
    slots.Unlock();
    third.clientSlot = nullptr;
    clients.RemovePlayer(3);
    players.pop_back();
    ASSERT_TRUE(hub.OnClientAccept(4));
    ReceiveIn(MSG_AD_INFO, 2, kInfoBusyBegin);
    ASSERT_TRUE(g_pInfoHandler->AnyActivePlayerBusy());
    net.sent.clear();
    Join(4);
    EXPECT_EQ(Families(MSG_AD_JOIN_REFUSED).size(), 1u);
    EXPECT_TRUE(Families(MSG_AD_JOIN_TAKEN).empty());
    EXPECT_EQ(clients.ConnectedCount(), 2);

    ReceiveIn(MSG_AD_INFO, 2, kInfoBusyEnd);
    net.sent.clear();
    Join(4);
    auto taken = Families(MSG_AD_JOIN_TAKEN);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].ids, (Ids { 4 }));
    g_pUiServices = savedUi;
}
