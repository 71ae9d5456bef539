// The trade table over two party members (keys 1 and 2) with live units: lookups, locks, closing
// and clearing with and without live sides, and the all-or-nothing exchange on the characters.
#include <memory>

#include "PartyFixture.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "game/trade/TradeTable.h"

namespace game_test {
namespace {

// Each test runs against a fresh character store set as the global one and a trade table reached
// through GetTradeTable, which outlives the fixture, so the table is emptied both before and after
// every test.
class TradeTableTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        store = std::make_unique<CCharacterStore>();
        g_pCharacterStore = store.get();
        table.Clear();
    }
    void TearDown() override
    {
        // The table is cleared before the party goes, because clearing empties the offers and
        // lowers the trade counts of the members still present.
        table.Clear();
        g_pCharacterStore = nullptr;
        PartyTest::TearDown();
    }
    // The session is built on the stack, so callers must use the pointer AddSession returns, which
    // points at the table's entry.
    CTradeSession* Open(int16_t a, int16_t b)
    {
        CTradeSession trade;
        trade.Open(a, b);
        return table.AddSession(trade);
    }
    // Player 2 has left the area: its unit is gone and the manager no longer holds it.
    void SecondLeaves()
    {
        // The unit is unregistered first and the player is then dropped from the manager, so the
        // session keeps a side whose player is gone.
        UnregisterUnit(&units[1]);
        clients->RemovePlayer(2);
    }
    ItemSlot* Page(int n) { return store->GetItemPage(n); }
    // Counts are summed over every slot of the page, so an item kept in several slots is counted
    // whole.
    int Held(int n, int category, int index)
    {
        int total = 0;
        for (int i = 0; i < kItemPageSlots; ++i)
            if (Page(n)[i].category == category && Page(n)[i].index == index)
                total += Page(n)[i].count;
        return total;
    }

    CTradeTable& table = GetTradeTable();
    std::unique_ptr<CCharacterStore> store;
};

// FindSessionBySides matches side A against the first key or side B against the second. So (9, 6)
// and (1, 9) each find a session, while the swapped pair (2, 1) finds none.
TEST_F(TradeTableTest, FindsTradesByEitherSideAndBySidesWithEitherTest)
{
    CTradeSession first;
    first.Open(1, 2);
    CTradeSession second;
    second.clientA = 5;
    second.clientB = 6;
    table.AddSession(first);
    table.AddSession(second);
    EXPECT_EQ(table.FindSessionByClient(2)->clientA, 1);
    EXPECT_EQ(table.FindSessionByClient(5)->clientB, 6);
    EXPECT_EQ(table.FindSessionByClient(7), nullptr);
    EXPECT_EQ(table.FindSessionBySides(9, 6)->clientA, 5) << "side B alone is enough";
    EXPECT_EQ(table.FindSessionBySides(1, 9)->clientB, 2) << "side A alone is enough";
    EXPECT_EQ(table.FindSessionBySides(2, 1), nullptr);
    EXPECT_TRUE(table.HasSessions());
    EXPECT_FALSE(table.HasLocks());
    // The table reads as busy with sessions alone, even without any lock.
    EXPECT_TRUE(table.IsBusy());
}

TEST_F(TradeTableTest, OpeningCountsTheTradeOnceAndStartsFromEmptyOffers)
{
    // TradeItem takes category, index and count, as the cases below use it.
    members[0]->offers = { TradeItem(10, 1, 1) }; // left over from an earlier trade
    CTradeSession* trade = Open(1, 9);
    EXPECT_EQ(trade->state, kTradeRequested);
    EXPECT_EQ(trade->playerA, members[0]);
    // Key 9 is no party member, so side B has no player while its key is still stored.
    EXPECT_EQ(trade->playerB, nullptr) << "9 is no active player";
    EXPECT_TRUE(members[0]->offers.empty());
    EXPECT_EQ(members[0]->member.tradeCount, 1);
    EXPECT_TRUE(trade->IsEmptyOrBroken());
    trade->SetMoneyOffer(1, 50);
    // Money is offered here, but with side B missing the exchange still reports failure.
    EXPECT_FALSE(trade->Exchange()) << "a trade with a missing side never moves anything";
}

TEST_F(TradeTableTest, AStrangersKeyChangesNothingAndReadsAsZero)
{
    // Key 3 is neither side, so every setter below ignores it and every getter returns 0 for it.
    CTradeSession* trade = Open(1, 2);
    trade->SetMoneyOffer(3, 70);
    trade->SetReady(3);
    trade->SetConfirmed(3);
    trade->SetDone(3);
    EXPECT_EQ(trade->GetMoneyOffer(3), 0u);
    EXPECT_EQ(trade->GetPartner(3), 0);
    EXPECT_EQ(trade->GetPartner(2), 1);
    EXPECT_TRUE(trade->NoMoneyOffered());
    // A sum of 0 over the six flags shows that none of them was set.
    EXPECT_EQ(trade->readyA + trade->readyB + trade->confirmedA + trade->confirmedB + trade->doneA + trade->doneB, 0);
    members[0]->offers = { TradeItem(10, 1, 0), TradeItem(10, 2, 0) };
    EXPECT_TRUE(trade->IsEmptyOrBroken()) << "entries of count 0 offer nothing";
    members[1]->offers = { TradeItem(10, 2, 1) };
    EXPECT_FALSE(trade->IsEmptyOrBroken());
}

// Closing (alone, through the leave of a side, or by clearing the table) empties the offers and
// lowers the trade count of every side still here, never below 0.
TEST_F(TradeTableTest, ClosingReleasesEachSideThatIsStillHere)
{
    struct Case {
        const char* name;
        bool secondLeft;
        bool clear;
    };
    for (const Case& c : { Case { "close", false, false }, Case { "close after the partner left", true, false },
                            Case { "clear", false, true }, Case { "clear after the partner left", true, true } }) {
        SCOPED_TRACE(c.name);
        // The cases run inside one test, so each case rebuilds the fixture to start from an empty
        // table, fresh units and trade counts of 0.
        TearDown();
        SetUp();
        CTradeSession* trade = Open(1, 2);
        members[0]->offers = { TradeItem(10, 1, 1) };
        members[1]->offers = { TradeItem(10, 2, 1) };
        table.AddLock({ 1, 2 });
        if (c.secondLeft)
            SecondLeaves();
        if (c.clear)
            table.Clear();
        else
            table.CloseSession(trade);
        EXPECT_FALSE(table.HasSessions());
        // Clearing the table drops its locks, while closing a single session leaves them.
        EXPECT_EQ(table.HasLocks(), !c.clear);
        EXPECT_TRUE(members[0]->offers.empty());
        EXPECT_EQ(members[0]->member.tradeCount, 0);
        // After the partner has left, its member is not checked, since only sides still present
        // are released.
        if (!c.secondLeft) {
            EXPECT_TRUE(members[1]->offers.empty());
            EXPECT_EQ(members[1]->member.tradeCount, 0);
        }
    }
    // A session with only side A and a trade count already at 0 checks the lower bound: closing it
    // must leave the count at 0.
    members[0]->member.tradeCount = 0;
    CTradeSession stale;
    stale.clientA = 1;
    stale.playerA = members[0];
    table.CloseSession(table.AddSession(stale));
    EXPECT_EQ(members[0]->member.tradeCount, 0) << "never below 0";
}

TEST_F(TradeTableTest, CloseRemovesEveryTradeOfTheSamePairOnly)
{
    CTradeSession* trade = Open(1, 2);
    // The copy has the same pair, so it is removed along with the original, while the session of
    // pair 1 and 3 stays.
    CTradeSession copy = *trade;
    table.AddSession(copy);
    CTradeSession other;
    other.clientA = 1;
    other.clientB = 3;
    table.AddSession(other);
    table.CloseSession(trade);
    ASSERT_EQ(table.Sessions().size(), 1u);
    EXPECT_EQ(table.Sessions().front().clientB, 3);
    // Closing a null session changes nothing.
    table.CloseSession(nullptr);
    EXPECT_EQ(table.Sessions().size(), 1u);
}

TEST_F(TradeTableTest, LocksAreFoundByEitherByteAndRemovedAsExactPairs)
{
    table.AddLock({ 1, 2 });
    table.AddLock({ 3, 1 });
    table.AddLock({ 1, 2 });
    // Pair (2, 1) is kept as a separate lock from (1, 2), while the repeated (1, 2) is not added.
    table.AddLock({ 2, 1 });
    EXPECT_EQ(table.Locks().size(), 3u) << "the same pair twice is one lock";
    // FindLock returns the first lock in insertion order that holds the key in either byte. Value
    // puts the first byte low, so {1, 2} reads 0x0201 and {3, 1} reads 0x0103.
    EXPECT_EQ(table.FindLock(2)->Value(), 0x0201);
    EXPECT_EQ(table.FindLock(3)->Value(), 0x0103);
    EXPECT_EQ(table.FindLock(4), nullptr);
    // Only the exact pair {1, 2} is removed; the reversed {2, 1} stays.
    table.RemoveLocks({ 1, 2 });
    ASSERT_EQ(table.Locks().size(), 2u);
    EXPECT_EQ(table.Locks().front(), (TradeLock { 3, 1 }));
    EXPECT_EQ(table.Locks().back(), (TradeLock { 2, 1 }));
    EXPECT_FALSE(table.HasSessions());
    EXPECT_TRUE(table.IsBusy());
}

// The exchange moves both offers whole or nothing at all; the item sums over both characters never
// change.
TEST_F(TradeTableTest, TheExchangeMovesEverythingOrNothing)
{
    // The cases use index 5 in categories 10 and 0, so both need more than five records.
    ASSERT_GT(GetItemRecordCount(10), 5);
    ASSERT_GT(GetItemRecordCount(0), 5);
    struct Case {
        const char* name;
        std::vector<uint32_t> offerA, offerB;
        bool moves;
        int fillB = 0; // slots of distinct items put on B's page first
        int countA5 = 3; // A's count of item 10/5
    };
    // Worked numbers: A holds 3 of 10/5. Offering 4, or 2 twice, asks for more than it holds,
    // while 1 plus 2 is exactly 3. B already holds 50 of 0/2, so another 50 would give 100, past
    // the cap of 99. A full page overwrites every slot on B's page with distinct items, leaving no
    // room to receive.
    const Case cases[] = {
        { "a swap", { TradeItem(10, 5, 2) }, { TradeItem(0, 1, 1) }, true },
        { "a gift", { TradeItem(10, 5, 3) }, {}, true },
        { "more than held", { TradeItem(10, 5, 4) }, {}, false },
        { "not held at all", { TradeItem(10, 4, 1) }, {}, false },
        { "the same item twice, more than held", { TradeItem(10, 5, 2), TradeItem(10, 5, 2) }, {}, false },
        { "the same item twice, held", { TradeItem(10, 5, 1), TradeItem(10, 5, 2) }, {}, true },
        { "a full receiving page", { TradeItem(10, 5, 1) }, {}, false, kItemPageSlots },
        { "a count cut at 99", { TradeItem(0, 2, 50) }, {}, false, 0, 3 },
        { "a key item the page does not keep", { TradeItem(kKeyItemCategory, 3, 1) }, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A also holds a key item, which the failing key-item case must leave counted as before.
        ASSERT_TRUE(store->AddItem(0, 10, 5, c.countA5));
        ASSERT_TRUE(store->AddItem(0, 0, 2, 50));
        ASSERT_TRUE(store->AddItem(0, kKeyItemCategory, 3, 2));
        ASSERT_TRUE(store->AddItem(1, 0, 1, 1));
        ASSERT_TRUE(store->AddItem(1, 0, 2, 50));
        for (int i = 0; i < c.fillB; ++i)
            Page(1)[i] = ItemSlot { static_cast<int16_t>(i + 10), 1, 1 };
        // Both pages are copied before the exchange, so a failed exchange can be compared slot by
        // slot.
        ItemPage before[2];
        std::copy(Page(0), Page(0) + kItemPageSlots, before[0].begin());
        std::copy(Page(1), Page(1) + kItemPageSlots, before[1].begin());
        int keysBefore = store->KeyItemCounts()[3];
        CTradeSession* trade = Open(1, 2);
        members[0]->offers = c.offerA;
        members[1]->offers = c.offerB;
        EXPECT_EQ(trade->Exchange(), c.moves);
        // Whether or not the exchange moves anything, the total of each item over both characters
        // stays the same.
        for (auto [category, index] : { std::pair { 10, 5 }, std::pair { 0, 1 }, std::pair { 0, 2 } }) {
            int sum = 0;
            for (const ItemPage& p : before)
                for (const ItemSlot& s : p)
                    sum += s.category == category && s.index == index ? s.count : 0;
            EXPECT_EQ(Held(0, category, index) + Held(1, category, index), sum)
                << category << "/" << index;
        }
        if (!c.moves) {
            EXPECT_TRUE(std::equal(before[0].begin(), before[0].end(), Page(0)));
            EXPECT_TRUE(std::equal(before[1].begin(), before[1].end(), Page(1)));
            EXPECT_EQ(store->KeyItemCounts()[3], keysBefore);
        }
    }
    // The swap: exactly the offers changed hands.
    TearDown();
    SetUp();
    // A starts with 3 of 10/5 and gives 2, which leaves it 1 and gives B 2. B gives its single
    // 0/1, which leaves it 0 and gives A 1.
    ASSERT_TRUE(store->AddItem(0, 10, 5, 3));
    ASSERT_TRUE(store->AddItem(1, 0, 1, 1));
    Open(1, 2);
    members[0]->offers = { TradeItem(10, 5, 2) };
    members[1]->offers = { TradeItem(0, 1, 1) };
    ASSERT_TRUE(table.FindSessionByClient(1)->Exchange());
    EXPECT_EQ(Held(0, 10, 5), 1);
    EXPECT_EQ(Held(1, 10, 5), 2);
    EXPECT_EQ(Held(0, 0, 1), 1);
    EXPECT_EQ(Held(1, 0, 1), 0);
}

} // namespace
} // namespace game_test
