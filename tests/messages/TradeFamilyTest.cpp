// The trade family through the hub's dispatch: refusals in their order, the transitions of a trade,
// the relays that reach only the partner, the offers a trade keeps, the final result and the rule
// that no cancelled, interrupted or forged trade ever makes or loses an item.
#include "messages/TradeFixture.h"

#include <functional>
#include <map>

#include "game/flow/AreaModeCtrl.h"
#include "game/records/GameRecords.h"

namespace {

// Two of item (10, 5), which the constructor gives character 0 three of, so a completed trade
// leaves A with 1 and B with 2.
const uint32_t kPotion = TradeItem(10, 5, 2); // A holds 3
const uint32_t kBlade = TradeItem(0, 1, 1); // B holds 1

// Stock shared by every test: character 0 holds three of (10, 5), and character 1 holds one of (0,
// 1) and seven of (0, 2); (0, 2) is never offered, so it checks that untraded stacks stay put.
class TradeFamilyTest : public TradeTest {
protected:
    TradeFamilyTest()
    {
        // AddItem takes the character, category, index and count, as the holds checks below
        // confirm.
        store->AddItem(0, 10, 5, 3);
        store->AddItem(1, 0, 1, 1);
        store->AddItem(1, 0, 2, 7);
    }
    // Every item's count summed over the three characters' pages.
    std::map<uint32_t, int> Sums()
    {
        // Keys are built with count 0, so every stack of one item adds into one entry, and two
        // results compare by content with EXPECT_EQ.
        std::map<uint32_t, int> sums;
        for (int n = 0; n < 3; ++n)
            for (int i = 0; i < kItemPageSlots; ++i) {
                const ItemSlot& s = store->GetItemPage(n)[i];
                if (!s.IsEmpty())
                    sums[TradeItem(s.category, static_cast<uint16_t>(s.index), 0)] += s.count;
            }
        // Key items are counted outside the pages, so an item that moved from a page into the key
        // counts would still show in the sum.
        for (int i = 0; i < CCharacterStore::kKeyItemCount; ++i)
            if (store->KeyItemCounts()[i])
                sums[TradeItem(kKeyItemCategory, i, 0)] += store->KeyItemCounts()[i];
        return sums;
    }
    // A copy taken now, so a later comparison shows whether any slot of that page changed since.
    std::vector<ItemSlot> PageOf(int n) { return { store->GetItemPage(n), store->GetItemPage(n) + kItemPageSlots }; }
};

TEST_F(TradeFamilyTest, RequestRefusalsComeInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint8_t partner;
        int8_t result;
    };
    // The reset in the loop puts syncCode back to -1, so a player is busy only in the case that
    // calls this.
    auto busy = [this](int i) { players[i]->member.syncCode = 388; };
    // Each case sets up more than one refusal condition at once, so the expected result shows
    // which check wins: party step (3), then the sender busy or trading (4), then player 3 in
    // MSG_AD_WORLD (2), then an absent partner or the sender itself (1), then the partner busy or
    // trading (4).
    const Case cases[] = {
        { "party step before everything", [&] { clients.partyFamily = MSG_AD_TOWN; busy(0); }, 9, 3 },
        { "sender busy before the world selection", [&] { busy(0); players[2]->member.syncFamily = MSG_AD_WORLD; }, 2, 4 },
        { "sender trading", [&] { Trade(1, 354, { 3 }); }, 2, 4 },
        { "world selection before an absent partner", [&] { players[2]->member.syncFamily = MSG_AD_WORLD; }, 9, 2 },
        { "partner not active", [] {}, 9, 1 },
        { "the sender itself", [] {}, 1, 1 },
        { "partner busy", [&] { busy(1); }, 2, 4 },
        { "partner trading", [&] { Trade(3, 354, { 2 }); }, 2, 4 },
    };
    // Each case starts from a cleared table and reset party, sync and trade-count fields, so one
    // case's arrangement never leaks into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetTradeTable().Clear();
        clients.partyFamily = -1;
        for (CPlayer* p : players) {
            p->member.syncCode = -1;
            p->member.syncFamily = -1;
            p->member.tradeCount = 0;
        }
        c.arrange();
        // The sender trading and partner trading cases open a session while arranging, so the
        // session count is taken after arrange, and a refusal must add none.
        size_t trades = GetTradeTable().Sessions().size();
        // Drops what arrange itself sent, so only the reply to the request below is checked.
        net.sent.clear();
        Trade(1, 354, { c.partner });
        // A refusal reaches only the sender: 356 with the named partner and the result code.
        EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(1, 356, { c.partner, static_cast<uint8_t>(c.result) }) }));
        EXPECT_EQ(GetTradeTable().Sessions().size(), trades);
    }
}

TEST_F(TradeFamilyTest, AcceptedTradeRunsToTheResultAndMovesTheItems)
{
    Trade(1, 354, { 2 });
    // The request reaches only the partner, naming the requester, and counts one trade on the
    // requester.
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(2, 354, { 1 }) }));
    EXPECT_EQ(players[0]->member.tradeCount, 1);
    net.sent.clear();
    Trade(2, 355, { 1 });
    // Acceptance is announced to both sides with 386, each naming the other.
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(2, 386, { 1 }), Msg(1, 386, { 2 }) }));
    net.sent.clear();
    // Items writes each item low byte first, so kPotion travels as 5, 0, 10, 2, and the relay puts
    // the sender's key in place of the partner.
    Trade(1, 361, Items(2, { kPotion }));
    // Money is written high byte first, so 0x01020304 is relayed as 1, 2, 3, 4.
    Trade(1, 387, Money(2, 0x01020304));
    Trade(2, 361, Items(1, { kBlade }));
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(2, 361, { 1, 1, 5, 0, 10, 2 }), Msg(2, 387, { 1, 1, 2, 3, 4 }),
                                               Msg(1, 361, { 2, 1, 1, 0, 0, 1 }) }));
    net.sent.clear();
    Trade(1, 358, { 2 });
    Trade(2, 358, { 1 });
    // Each ready is relayed to the partner, and the second one moves the trade to confirming,
    // announced by 514 to both.
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(2, 358, { 1 }), Msg(1, 358, { 2 }), Msg(2, 514, { 1 }),
                                               Msg(1, 514, { 2 }) }));
    EXPECT_EQ(TradeOf(1)->state, kTradeConfirming);
    net.sent.clear();
    Trade(1, 515, { 0 });
    Trade(2, 515, { 0 });
    EXPECT_EQ(TradeSent(MSG_AD_INFO), (std::vector<Out> { Msg(1, 526, { 1, 0x68 }), Msg(2, 526, { 1, 0x68 }) }))
        << "the probe 360, side A first";
    // After both confirmations the trade family stays silent until both sides acknowledge.
    EXPECT_TRUE(TradeSent().empty());
    Acknowledge(2);
    EXPECT_EQ(PageOf(0)[0].count, 3) << "nothing moves before both acknowledged";
    Acknowledge(1);
    // Each side: its own offer as zero entries, then the partner's items and money.
    EXPECT_EQ(TradeSent(), (std::vector<Out> {
                               Msg(2, 360, { 1, 2, 0, 0, 0, 0, 5, 0, 10, 2, 1, 2, 3, 4 }),
                               Msg(1, 360, { 2, 2, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0 }),
                           }));
    // A completed trade leaves no session, no trade counts and no stored offer.
    EXPECT_FALSE(GetTradeTable().HasSessions());
    EXPECT_EQ(players[0]->member.tradeCount + players[1]->member.tradeCount, 0);
    EXPECT_TRUE(players[0]->offers.empty());
    // Sums one item's count over every slot of a page, so a stack that was split or merged still
    // counts whole.
    auto holds = [&](int n, int category, int index) {
        int total = 0;
        for (const ItemSlot& s : PageOf(n))
            total += s.category == category && s.index == index ? s.count : 0;
        return total;
    };
    EXPECT_EQ(holds(0, 10, 5), 1);
    EXPECT_EQ(holds(1, 10, 5), 2);
    EXPECT_EQ(holds(0, 0, 1), 1);
    EXPECT_EQ(holds(1, 0, 1), 0);
    // B's seven of (0, 2) were never offered and must stay.
    EXPECT_EQ(holds(1, 0, 2), 7);
}

// One step in a state: what reaches whom, the state after, whether the trade is still open.
TEST_F(TradeFamilyTest, EachStepInEachState)
{
    struct Case {
        const char* name;
        int32_t from;
        uint16_t sender;
        int16_t code;
        peers::Bytes body;
        std::vector<Out> sent;
        // 0 stands for no session left, which is also what a missing trade reads as below.
        int32_t after; // 0: closed
    };
    const Case cases[] = {
        { "decline", 355, 2, 356, { 1, 9 }, { Msg(1, 356, { 2, 9 }) }, 0 },
        { "decline when committed", 515, 2, 356, { 1, 9 }, {}, 515 },
        { "cancel when requested", 354, 1, 357, { 2 }, { Msg(2, 357, { 1 }) }, 0 },
        { "cancel when committed", 515, 2, 357, { 1 }, { Msg(1, 357, { 2 }) }, 0 },
        { "ready when requested", 354, 1, 358, { 2 }, { Msg(2, 358, { 1 }) }, 0 },
        { "ready when confirming", 514, 1, 358, { 2 }, { Msg(2, 358, { 1 }) }, 0 },
        { "unready when accepted", 355, 1, 359, { 2, 3 }, { Msg(2, 359, { 1, 3 }), Msg(1, 536, { 0 }) }, 355 },
        { "unready when confirming", 514, 1, 359, { 2, 3 }, { Msg(1, 536, { 1 }) }, 514 },
        { "back out when confirming", 514, 2, 516, { 0 }, { Msg(2, 516, { 1 }), Msg(1, 516, { 2 }) }, 355 },
        { "back out when committed", 515, 2, 516, { 0 }, {}, 515 },
        { "back out when accepted", 355, 2, 516, { 0 }, {}, 0 },
        { "confirm when accepted", 355, 1, 515, { 0 }, {}, 355 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetTradeTable().Clear();
        // Each case rebuilds the trade from nothing; the ASSERT stops a case whose walk did not
        // reach its starting state.
        WalkTo(c.from, {});
        ASSERT_EQ(TradeOf(1)->state, c.from);
        net.sent.clear();
        Trade(c.sender, c.code, c.body);
        EXPECT_EQ(TradeSent(), c.sent);
        CTradeSession* trade = TradeOf(1);
        EXPECT_EQ(trade ? trade->state : 0, c.after);
        // Backing out to accepted must clear both confirmations and both done marks, or a later
        // pair of confirms could complete on stale marks.
        if (trade && c.code == 516 && c.after == kTradeAccepted) {
            EXPECT_EQ(trade->confirmedA + trade->confirmedB + trade->doneA + trade->doneB, 0);
        }
        // Whenever a step closes the trade, both sides' trade counts must drop back to 0.
        if (!trade) {
            EXPECT_EQ(players[0]->member.tradeCount + players[1]->member.tradeCount, 0);
        }
    }
}

TEST_F(TradeFamilyTest, ReadyWithNothingOnTheTableStaysAcceptedAndMoneyAloneIsEnough)
{
    // Money 0 and no offer, so neither side has anything on the table.
    WalkTo(355, {}, 0);
    net.sent.clear();
    Trade(1, 358, { 2 });
    Trade(2, 358, { 1 });
    // Both ready with nothing offered makes the hub answer 359 with 7 to each side instead of
    // moving on, and the trade stays accepted with both ready marks cleared.
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(2, 358, { 1 }), Msg(1, 358, { 2 }), Msg(2, 359, { 1, 7 }),
                                               Msg(1, 359, { 2, 7 }) }));
    EXPECT_EQ(TradeOf(1)->state, kTradeAccepted);
    EXPECT_EQ(TradeOf(1)->readyA + TradeOf(1)->readyB, 0);
    // Money from B alone, with no item on either side, lets the next pair of readies reach
    // confirming.
    Trade(2, 387, Money(1, 5));
    Trade(1, 358, { 2 });
    Trade(2, 358, { 1 });
    EXPECT_EQ(TradeOf(1)->state, kTradeConfirming);
}

TEST_F(TradeFamilyTest, AcknowledgementsOutsideTheCommitClearTheDoneMarks)
{
    WalkTo(514, { kPotion });
    // An acknowledgement while still confirming sets no done mark.
    Acknowledge(1);
    EXPECT_EQ(TradeOf(1)->doneA, 0);
    Trade(1, 515, { 0 });
    Trade(2, 515, { 0 });
    // A repeated acknowledgement, a stranger's, and one carrying another value must neither
    // complete the trade nor count twice.
    Acknowledge(1);
    Acknowledge(1);
    Acknowledge(3, 360); // a stranger's
    Acknowledge(2, 526); // another value
    ASSERT_NE(TradeOf(1), nullptr) << "one side alone never completes the trade";
    EXPECT_EQ(TradeOf(1)->doneA, 1);
    Acknowledge(2);
    EXPECT_EQ(TradeOf(1), nullptr);
}

TEST_F(TradeFamilyTest, OnlyTheAskedPlayerAcceptsAndStepsReachOnlyThePartner)
{
    Trade(1, 354, { 2 });
    net.sent.clear();
    // Player 3 was not asked, so it gets a refusal 356 with result 0 and the request stays open.
    Trade(3, 355, { 1 });
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(3, 356, { 1, 0 }) }));
    Trade(1, 355, { 1 }); // the requester accepting its own request
    EXPECT_EQ(TradeOf(1)->state, kTradeRequested);
    Trade(2, 355, { 1 });
    net.sent.clear();
    // Messages naming a player other than the partner, and from a player with no trade.
    Trade(1, 357, { 3 });
    Trade(1, 358, { 3 });
    Trade(1, 359, { 3, 0 });
    Trade(1, 361, Items(3, { kPotion }));
    Trade(1, 387, Money(3, 9));
    Trade(1, 356, { 3, 0 });
    Trade(3, 357, { 1 });
    Trade(3, 361, Items(1, { kPotion }));
    Trade(3, 359, { 1, 0 });
    // Nothing is relayed; only the take-back of ready is still answered, 536 {0}, to its sender.
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(1, 536, { 0 }), Msg(3, 536, { 0 }) }));
    ASSERT_NE(TradeOf(1), nullptr);
    EXPECT_EQ(TradeOf(1)->state, kTradeAccepted);
    // Forged offers and money must leave the real trade's stored offer and money untouched.
    EXPECT_TRUE(players[0]->offers.empty());
    EXPECT_EQ(TradeOf(1)->moneyA, 0u);
}

TEST_F(TradeFamilyTest, AnOfferKeepsOnePageOfRealItems)
{
    WalkTo(355);
    std::vector<uint32_t> items = { TradeItem(10, 5, 0), TradeItem(15, 0, 1), TradeItem(10, 5, 100),
                                    TradeItem(10, GetItemRecordCount(10), 1), TradeItem(kKeyItemCategory, 319, 1) };
    for (int i = 0; i < 45; ++i)
        items.push_back(TradeItem(10, 5, 1));
    net.sent.clear();
    // Of the five leading entries only the key item is expected to survive: count 0, count 100, an
    // index equal to the record count, and category 15 are dropped. The 45 copies of (10, 5, 1)
    // then fill the offer to 40.
    Trade(1, 361, Items(2, items));
    ASSERT_EQ(players[0]->offers.size(), 40u);
    EXPECT_EQ(players[0]->offers[0], TradeItem(kKeyItemCategory, 319, 1));
    auto sent = TradeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Two code bytes, the partner and the count, then 4 bytes for each of the 40 kept items.
    EXPECT_EQ(sent[0].body.size(), 2u + 2u + 40u * 4u);
    EXPECT_EQ(sent[0].body[3], 40) << "the count kept";
    Trade(1, 361, Items(2, {}, 0));
    EXPECT_TRUE(players[0]->offers.empty()) << "a count of 0 empties the offer";
    Trade(1, 361, Items(2, { kPotion }, 0x80));
    EXPECT_TRUE(players[0]->offers.empty()) << "a count above 127 carries nothing";
}

TEST_F(TradeFamilyTest, AChangedOfferSendsAConfirmingTradeBackAndBreaksACommittedOne)
{
    WalkTo(514, { kPotion });
    // Only A has confirmed, so the trade is still confirming when A changes its offer.
    Trade(1, 515, { 0 });
    net.sent.clear();
    // A changed offer while confirming sends both sides back to accepted (516) before the new
    // offer is relayed.
    Trade(1, 361, Items(2, { kPotion, kPotion }));
    EXPECT_EQ(TradeOf(1)->state, kTradeAccepted);
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(2, 516, { 1 }), Msg(1, 516, { 2 }), Msg(2, 361, { 1, 2, 5, 0, 10, 2, 5, 0, 10, 2 }) }));
    EXPECT_EQ(TradeOf(1)->confirmedA, 0);

    Trade(1, 358, { 2 });
    Trade(2, 358, { 1 });
    Trade(1, 515, { 0 });
    Trade(2, 515, { 0 });
    ASSERT_EQ(TradeOf(1)->state, kTradeCommitted);
    Trade(1, 387, Money(2, 10)); // unchanged money is no change
    ASSERT_NE(TradeOf(1), nullptr);
    auto before = PageOf(0);
    net.sent.clear();
    // A money change once committed ends the trade at once, with 356 and result 5 to both sides.
    Trade(2, 387, Money(1, 99));
    EXPECT_EQ(TradeSent(), (std::vector<Out> { Msg(1, 356, { 2, 5 }), Msg(2, 356, { 1, 5 }) }));
    EXPECT_EQ(TradeOf(1), nullptr);
    Acknowledge(1);
    Acknowledge(2);
    // Acknowledgements after the trade was broken must not move anything.
    EXPECT_EQ(PageOf(0), before);
}

// However a trade ends short of completing, or whatever a side forges, neither page changes unless
// the trade completes, and no item's sum over the characters ever changes.
class TradeInvariant : public TradeFamilyTest, public ::testing::WithParamInterface<int> {
public:
    // Public wrappers, because the cases are plain function pointers that cannot reach the
    // fixture's protected helpers.
    void Step(uint16_t from, int16_t code, const peers::Bytes& body) { Trade(from, code, body); }
    void Ack(uint16_t from) { Acknowledge(from); }
    void Walk(int32_t state, const std::vector<uint32_t>& offer) { WalkTo(state, offer); }
    // The rest of a trade from confirming: both confirm and both acknowledge. Cases call it after
    // a break to show a late completion attempt moves nothing.
    void Finish()
    {
        Trade(1, 515, { 0 });
        Trade(2, 515, { 0 });
        Acknowledge(1);
        Acknowledge(2);
    }
    // Closes the client through the hub, as a disconnect would.
    void Leave(uint16_t key) { hub.OnClientClosed(key); }
    // Works without a hosted area because the fixture replaces the integrity check.
    void ChangeArea() { modes.ChangeArea(0, 1, -1, -1, -1, -1); }
    CCharacterStore& Store() { return *store; }
};

struct InvariantCase {
    const char* name;
    void (*play)(TradeInvariant&);
    bool completes;
    // Runs before the sums and pages are taken, so the arranged stock is part of the baseline.
    void (*arrange)(TradeInvariant&) = nullptr; // before the pages are taken
};

const InvariantCase kInvariantCases[] = {
    { "completed", [](TradeInvariant& t) { t.Walk(514, { kPotion }); t.Finish(); }, true },
    { "cancel when requested", [](TradeInvariant& t) { t.Walk(354, {}); t.Step(2, 357, { 1 }); t.Finish(); }, false },
    { "decline when accepted", [](TradeInvariant& t) { t.Walk(355, { kPotion }); t.Step(2, 356, { 1, 0 }); t.Finish(); }, false },
    { "cancel when confirming", [](TradeInvariant& t) { t.Walk(514, { kPotion }); t.Step(2, 357, { 1 }); t.Finish(); }, false },
    { "cancel when committed", [](TradeInvariant& t) { t.Walk(515, { kPotion }); t.Step(1, 357, { 2 }); t.Ack(1); t.Ack(2); }, false },
    { "B leaves when requested", [](TradeInvariant& t) { t.Walk(354, {}); t.Leave(2); }, false },
    { "B leaves when accepted", [](TradeInvariant& t) { t.Walk(355, { kPotion }); t.Leave(2); }, false },
    { "B leaves when confirming", [](TradeInvariant& t) { t.Walk(514, { kPotion }); t.Leave(2); t.Finish(); }, false },
    { "B leaves when committed", [](TradeInvariant& t) { t.Walk(515, { kPotion }); t.Ack(1); t.Leave(2); t.Ack(1); }, false },
    { "A leaves after its acknowledgement", [](TradeInvariant& t) { t.Walk(515, { kPotion }); t.Ack(1); t.Leave(1); t.Ack(2); }, false },
    { "area change", [](TradeInvariant& t) { t.Walk(515, { kPotion }); t.ChangeArea(); t.Ack(1); t.Ack(2); }, false },
    { "operator's clear", [](TradeInvariant& t) { t.Walk(515, { kPotion }); GetTradeTable().Clear(); t.Ack(1); t.Ack(2); }, false },
    { "more than held", [](TradeInvariant& t) { t.Walk(514, { TradeItem(10, 5, 4) }); t.Finish(); }, false },
    { "not held", [](TradeInvariant& t) { t.Walk(514, { TradeItem(10, 6, 1) }); t.Finish(); }, false },
    { "the same item twice", [](TradeInvariant& t) { t.Walk(514, { kPotion, kPotion }); t.Finish(); }, false },
    { "offer changed after confirming",
      [](TradeInvariant& t) { t.Walk(515, { kPotion }); t.Step(1, 361, TradeTest::Items(2, {})); t.Ack(1); t.Ack(2); }, false },
    { "a third player's accept, ready, confirm and acknowledgement",
      [](TradeInvariant& t) {
          t.Walk(354, {});
          t.Step(3, 355, { 1 });
          t.Step(3, 358, { 1 });
          t.Step(3, 515, { 0 });
          t.Ack(3);
          // After the stranger's steps A cancels, so the trade ends without completing.
          t.Step(1, 357, { 2 });
      }, false },
    { "a repeated acknowledgement", [](TradeInvariant& t) { t.Walk(515, { kPotion }); t.Ack(1); t.Ack(1); t.Step(2, 357, { 1 }); }, false },
    { "a full receiving page", [](TradeInvariant& t) { t.Walk(514, { kPotion }); t.Finish(); }, false,
      [](TradeInvariant& t) {
          // Fills every slot of B's page, so the completed trade has nowhere to put kPotion and is
          // expected to move nothing.
          for (int i = 0; i < kItemPageSlots; ++i)
              t.Store().GetItemPage(1)[i] = ItemSlot { static_cast<int16_t>(i), 1, 1 };
      } },
    { "a key item", [](TradeInvariant& t) { t.Walk(514, { TradeItem(kKeyItemCategory, 2, 1) }); t.Finish(); }, false,
      [](TradeInvariant& t) { t.Store().AddItem(0, kKeyItemCategory, 2, 1); } },
};

TEST_P(TradeInvariant, NoTradeMakesOrLosesAnItem)
{
    // The parameter indexes kInvariantCases, so each entry runs as its own test.
    const InvariantCase& c = kInvariantCases[GetParam()];
    SCOPED_TRACE(c.name);
    if (c.arrange)
        c.arrange(*this);
    const auto sums = Sums();
    const auto pageA = PageOf(0);
    const auto pageB = PageOf(1);
    c.play(*this);
    // The sums hold even for the completed case: a trade moves items, it never creates or destroys
    // them.
    EXPECT_EQ(Sums(), sums);
    // A page differs exactly when the case completes.
    EXPECT_EQ(PageOf(0) != pageA, c.completes);
    EXPECT_EQ(PageOf(1) != pageB, c.completes);
    EXPECT_FALSE(GetTradeTable().HasSessions());
    for (CPlayer* p : players) {
        // A player that left is no longer active and is skipped; every remaining player must hold
        // no trade count.
        if (clients.FindActivePlayer(p->member.clientId) == p) {
            EXPECT_EQ(p->member.tradeCount, 0) << p->member.clientId;
        }
    }
}

// The range follows the array's size, so adding an entry adds a test.
INSTANTIATE_TEST_SUITE_P(Trades, TradeInvariant,
                         ::testing::Range(0, static_cast<int>(std::size(kInvariantCases))));

} // namespace
