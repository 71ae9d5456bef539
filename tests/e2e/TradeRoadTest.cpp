// The built program on the headless road with the test lobby and three scripted players that joined
// with items: a trade of items and money, a trade back, an offer of an item no longer held, a third
// player's accept and a partner who leaves mid-trade.
#include <gtest/gtest.h>

#include <vector>

#include "HostedRoadFixture.h"
#include "client/TradeCodec.h"

namespace {

using hosted_road::RoadMember;
using peers::TradeItem;
using peers::TradeMessage;

class TradeRoad : public hosted_road::HostedRoad {
protected:
    // The first trade message of the code the member heard from position `since` on.
    static const TradeMessage* Heard(const peers::ScriptedGamePlayer& p, int16_t code, size_t since = 0)
    {
        const auto& t = p.Trades();
        for (size_t i = since; i < t.size(); ++i)
            if (t[i].code == code)
                return &t[i];
        return nullptr;
    }
    bool Await(const peers::ScriptedGamePlayer& p, int16_t code, size_t since = 0)
    {
        return PumpAll([&] { return Heard(p, code, since) != nullptr; });
    }
    // A trade from `a` to `b` with the offers up to both sides' ready: true at 514.
    bool OpenAndOffer(RoadMember& a, RoadMember& b, const std::vector<TradeItem>& fromA, uint32_t moneyA,
                      const std::vector<TradeItem>& fromB)
    {
        uint8_t ka = a.game.Join().clientId, kb = b.game.Join().clientId;
        size_t ma = a.game.Trades().size(), mb = b.game.Trades().size();
        a.game.SendTrade(peers::EncodeTradeKey(peers::kTrRequest, kb));
        if (!Await(b.game, peers::kTrRequest, mb))
            return false;
        b.game.SendTrade(peers::EncodeTradeKey(peers::kTrAccept, ka));
        if (!Await(a.game, peers::kTrAccepted, ma))
            return false;
        a.game.SendTrade(peers::EncodeTradeItems(kb, fromA));
        a.game.SendTrade(peers::EncodeTradeMoney(kb, moneyA));
        b.game.SendTrade(peers::EncodeTradeItems(ka, fromB));
        a.game.SendTrade(peers::EncodeTradeKey(peers::kTrReady, kb));
        b.game.SendTrade(peers::EncodeTradeKey(peers::kTrReady, ka));
        return Await(a.game, peers::kTrConfirmPhase, ma) && Await(b.game, peers::kTrConfirmPhase, mb);
    }
    // Both confirm and, once probed, acknowledge.
    bool ConfirmAndAcknowledge(RoadMember& a, RoadMember& b)
    {
        int pa = a.game.TradeProbes(), pb = b.game.TradeProbes();
        a.game.SendTrade(peers::EncodeTradeKey(peers::kTrConfirm, 0));
        b.game.SendTrade(peers::EncodeTradeKey(peers::kTrConfirm, 0));
        if (!PumpAll([&] { return a.game.TradeProbes() > pa && b.game.TradeProbes() > pb; }))
            return false;
        return a.game.AcknowledgeTrade() && b.game.AcknowledgeTrade();
    }
};

TEST_F(TradeRoad, PlayersTradeItemsAndMoneyAndNothingIsMadeOrLost)
{
    StartRegistered();
    const TradeItem potion { 5, 10, 1 };
    const TradeItem blade { 1, 0, 1 };
    ASSERT_NO_FATAL_FAILURE(JoinMember("Ann", { { 5, 10, 1 } }));
    ASSERT_NO_FATAL_FAILURE(JoinMember("Ben", { { 1, 0, 1 } }));
    ASSERT_NO_FATAL_FAILURE(JoinMember("Cid"));
    RoadMember& a = *party[0];
    RoadMember& b = *party[1];
    RoadMember& c = *party[2];
    const uint8_t ka = a.game.Join().clientId, kb = b.game.Join().clientId;

    // A gives its potion and money for B's blade.
    size_t ma = a.game.Trades().size(), mb = b.game.Trades().size();
    ASSERT_TRUE(OpenAndOffer(a, b, { potion }, 500, { blade })) << Out();
    ASSERT_TRUE(ConfirmAndAcknowledge(a, b)) << Out();
    ASSERT_TRUE(Await(a.game, peers::kTrResult, ma) && Await(b.game, peers::kTrResult, mb)) << Out();
    const TradeMessage* toA = Heard(a.game, peers::kTrResult, ma);
    EXPECT_EQ(toA->key, kb);
    EXPECT_EQ(toA->zeroEntries, 1u);
    EXPECT_EQ(toA->items, (std::vector<TradeItem> { blade }));
    EXPECT_EQ(toA->money, 0u);
    const TradeMessage* toB = Heard(b.game, peers::kTrResult, mb);
    EXPECT_EQ(toB->items, (std::vector<TradeItem> { potion }));
    EXPECT_EQ(toB->money, 500u);

    // A offers the potion it no longer holds: the trade breaks off and nothing moves.
    ma = a.game.Trades().size();
    mb = b.game.Trades().size();
    ASSERT_TRUE(OpenAndOffer(a, b, { potion }, 0, { potion })) << Out();
    ASSERT_TRUE(ConfirmAndAcknowledge(a, b)) << Out();
    ASSERT_TRUE(Await(a.game, peers::kTrDecline, ma)) << Out();
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma)->key, kb);
    EXPECT_TRUE(Await(b.game, peers::kTrDecline, mb));
    EXPECT_EQ(Heard(a.game, peers::kTrResult, ma), nullptr);

    // B gives the potion it received back to A; the host still holds B's potion, so this completes.
    ma = a.game.Trades().size();
    mb = b.game.Trades().size();
    ASSERT_TRUE(OpenAndOffer(b, a, { potion }, 0, {})) << Out();
    ASSERT_TRUE(ConfirmAndAcknowledge(b, a)) << Out();
    ASSERT_TRUE(Await(a.game, peers::kTrResult, ma)) << Out();
    EXPECT_EQ(Heard(a.game, peers::kTrResult, ma)->items, (std::vector<TradeItem> { potion }));
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma), nullptr);

    // A third player's accept of A's request is refused; B leaving mid-trade tells A.
    size_t mc = c.game.Trades().size();
    ma = a.game.Trades().size();
    mb = b.game.Trades().size();
    a.game.SendTrade(peers::EncodeTradeKey(peers::kTrRequest, kb));
    ASSERT_TRUE(Await(b.game, peers::kTrRequest, mb)) << Out();
    c.game.SendTrade(peers::EncodeTradeKey(peers::kTrAccept, ka));
    ASSERT_TRUE(Await(c.game, peers::kTrDecline, mc)) << Out();
    EXPECT_EQ(Heard(c.game, peers::kTrDecline, mc)->key, ka);
    EXPECT_EQ(Heard(c.game, peers::kTrDecline, mc)->value, 0);
    EXPECT_EQ(Heard(a.game, peers::kTrAccepted, ma), nullptr);
    b.game.SendTrade(peers::EncodeTradeKey(peers::kTrAccept, ka));
    ASSERT_TRUE(Await(a.game, peers::kTrAccepted, ma)) << Out();
    b.client.Close();
    ASSERT_TRUE(Await(a.game, peers::kTrDecline, ma)) << Out();
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma)->key, kb);
    EXPECT_EQ(Heard(a.game, peers::kTrDecline, ma)->value, 1);
    EXPECT_EQ(a.game.BadBodies() + c.game.BadBodies(), 0);
}

} // namespace
