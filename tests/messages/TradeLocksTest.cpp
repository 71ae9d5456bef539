// Direct messages and their replies with the trade locks they hold, the leave of a trader or of a
// player who owes a reply, and the hub's silence count of traders.
#include "messages/TradeFixture.h"

namespace {

using Outs = std::vector<TradeTest::Out>;

peers::Bytes Direct(uint8_t sender, uint8_t receiver, const std::string& text)
{
    peers::WireWriter w;
    w.U8(sender).U8(receiver).U32(0xA1B2C3D4).Raw(peers::Bytes(10, 0x5A));
    w.U8(static_cast<uint8_t>(text.size())).Raw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    w.U8(2).Raw({ 'o', 'k' }).U8(1).U8(2).U8(3).U8(4).U16(0x0506);
    return w.Take();
}

class TradeLocksTest : public TradeTest {
protected:
    void Control(uint16_t from, int16_t code, const peers::Bytes& body) { Dispatch(MSG_AD_PLAYER_CONTROL, from, code, body); }
    Outs ControlSent() const { return TradeSent(MSG_AD_PLAYER_CONTROL); }
    // Frames of the hub with no message from anybody.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            hub.Update();
    }
};

TEST_F(TradeLocksTest, ADirectMessageHoldsALockUntilItsReply)
{
    Control(1, 467, Direct(1, 2, "hi"));
    auto sent = ControlSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, 2);
    peers::Bytes expected = { 0x01, 0xD3 };
    auto body = Direct(1, 2, "hi");
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(sent[0].body, expected) << "rebuilt with the same fields";
    EXPECT_TRUE(GetTradeTable().HasLock({ 2, 1 }));
    EXPECT_TRUE(GetTradeTable().IsBusy());

    net.sent.clear();
    Control(3, 468, { 1, 1 }); // 3 owes 1 no reply
    Control(2, 468, { 3, 1 }); // 2 owes 3 no reply
    EXPECT_TRUE(ControlSent().empty());
    Control(2, 468, { 1, 1, 9 });
    EXPECT_EQ(ControlSent(), (Outs { TradeTest::Msg(1, 468, { 1, 1, 9 }) }));
    EXPECT_FALSE(GetTradeTable().HasLocks());
}

// A player who never answers holds one lock however often it is written to; its one reply frees it.
TEST_F(TradeLocksTest, ADirectMessageSentAgainHoldsOneLock)
{
    for (int i = 0; i < 5; ++i)
        Control(1, 467, Direct(1, 2, "hi"));
    EXPECT_EQ(ControlSent().size(), 5u) << "each one is forwarded";
    EXPECT_EQ(GetTradeTable().Locks(), (std::list<TradeLock> { { 2, 1 } }));
    net.sent.clear();
    Control(2, 468, { 1, 1 });
    Control(2, 468, { 1, 1 });
    EXPECT_EQ(ControlSent(), (Outs { TradeTest::Msg(1, 468, { 1, 1 }) })) << "one reply is let through";
    EXPECT_FALSE(GetTradeTable().HasLocks());
}

TEST_F(TradeLocksTest, ADirectMessageInAnothersNameOrToNobodyHoldsNoLock)
{
    Control(1, 467, Direct(3, 2, "hi"));
    EXPECT_TRUE(ControlSent().empty()) << "sent in 3's name by 1";
    Control(1, 467, Direct(1, 9, "hi"));
    EXPECT_EQ(ControlSent(), (Outs { TradeTest::Msg(1, 468, { 1, 0 }) }));
    EXPECT_FALSE(GetTradeTable().HasLocks());
}

TEST_F(TradeLocksTest, ALeaverLetsGoOfItsTradeAndItsLocks)
{
    Control(1, 467, Direct(1, 2, "hi")); // 2 owes 1 a reply
    Control(2, 467, Direct(2, 3, "yo")); // 3 owes 2 a reply
    Trade(1, 354, { 2 });
    Trade(2, 355, { 1 });
    net.sent.clear();
    hub.OnClientClosed(2);
    EXPECT_EQ(TradeSent(), (Outs { TradeTest::Msg(1, 356, { 2, 1 }) }));
    // 1 learns its message went unanswered; then the party hears its leader.
    EXPECT_EQ(ControlSent(), (Outs { TradeTest::Msg(1, 468, { 1, 0 }), TradeTest::Msg(1, 419, { 1 }),
                                     TradeTest::Msg(3, 419, { 1 }) }));
    EXPECT_FALSE(GetTradeTable().IsBusy());
    EXPECT_EQ(players[0]->member.tradeCount, 0);
}

// A silent trader hears the notice twice and is closed after 600 frames; once its trade is gone by
// an area change, or closed after the partner left, nobody is.
TEST_F(TradeLocksTest, OnlyALiveTradeKeepsTheSilenceCount)
{
    Trade(1, 354, { 2 });
    Trade(2, 355, { 1 });
    net.sent.clear();
    Frames(601);
    Outs notices;
    for (const auto& m : TradeSent(MSG_AD_INFO))
        if (m.body[0] == 0x02 && m.body[1] == 0x0E)
            notices.push_back(m);
    EXPECT_EQ(notices.size(), 4u) << "frames 150 and 300, to each side";
    EXPECT_EQ(net.closed, (std::vector<uint16_t> { 1, 2 }));

    for (bool areaChange : { true, false }) {
        SCOPED_TRACE(areaChange ? "area change" : "closed after the partner left");
        net.closed.clear();
        GetTradeTable().Clear();
        for (CPlayer* p : players)
            p->member.silence = 0;
        Trade(1, 354, { 3 });
        if (areaChange) {
            modes.ChangeArea(0, 1, -1, -1, -1, -1);
        } else {
            UnregisterUnit(&players[2]->combatUnit);
            clients.RemovePlayer(3);
            GetTradeTable().CloseSessionOfClient(1);
        }
        Frames(700);
        EXPECT_TRUE(net.closed.empty());
    }
}

} // namespace
