#include "area/HallOfFame.h"
#include "area/RankingList.h"

#include <gtest/gtest.h>

namespace {

const int32_t kWords[5] = { 1, 2, 3, 4, 5 };
const int32_t kOther[5] = { 9, 9, 9, 9, 9 };

std::vector<uint32_t> Times(const CRankingBoard& b)
{
    std::vector<uint32_t> t;
    for (int i = 0; i < b.count; ++i)
        t.push_back(b.entries[i].time);
    return t;
}

} // namespace

TEST(Ranking, InsertKeepsTheFiveFastestInArrivalOrderOnTies)
{
    CRankingBoard board(7, 8);
    board.Insert("d1", kWords, 600000);
    board.Insert("d2", kWords, 780000);
    board.Insert("d3", kWords, 1260000);
    EXPECT_EQ(board.RankOfTime(700000), 1);
    board.Insert("p", kWords, 700000);
    EXPECT_EQ(Times(board), (std::vector<uint32_t> { 600000, 700000, 780000, 1260000 }));
    // An equal time ranks after the entry it equals.
    EXPECT_EQ(board.RankOfTime(700000), 2);
    board.Insert("tie", kOther, 700000);
    EXPECT_STREQ(board.entries[1].name, "p");
    EXPECT_STREQ(board.entries[2].name, "tie");
    EXPECT_EQ(board.count, 5);
    // Full board: slower than all five is not ranked and is dropped; a faster one pushes the last out.
    EXPECT_EQ(board.RankOfTime(2000000), -1);
    board.Insert("slow", kWords, 2000000);
    EXPECT_EQ(board.count, 5);
    EXPECT_EQ(board.entries[4].time, 1260000u);
    board.Insert("fast", kWords, 1);
    EXPECT_EQ(Times(board), (std::vector<uint32_t> { 1, 600000, 700000, 700000, 780000 }));
    EXPECT_EQ(board.FindEntry("tie", kOther), 3);
    EXPECT_EQ(board.FindEntry("tie", kWords), -1);
    board.ReplaceAt(3, "tie", kOther, 650000);
    EXPECT_EQ(board.entries[3].time, 650000u);
    // Times compare unsigned.
    CRankingBoard u;
    u.Insert("a", kWords, 0x80000000u);
    u.Insert("b", kWords, 5);
    EXPECT_STREQ(u.entries[0].name, "b");
    EXPECT_EQ(u.RankOfTime(4), 0);
}

TEST(Ranking, ListFindsRemovesAndRoundTrips)
{
    CRankingList list;
    for (int k = 0; k < 3; ++k) {
        auto* b = new CRankingBoard(k, 100 + k);
        for (int i = 0; i <= k; ++i)
            b->Insert("name", kWords, static_cast<uint32_t>(1000 * (i + 1)));
        list.Add(b);
    }
    int32_t index = -1;
    ASSERT_NE(list.Find(1, 101, &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.Find(1, 100), nullptr);
    ByteWriter out;
    ASSERT_EQ(list.Write(out), 1);
    EXPECT_EQ(out.Bytes().size(), 2u + 3 * 9 + 6 * 44);

    CRankingList back;
    ByteReader in(out.Bytes());
    ASSERT_EQ(back.Read(in), 1);
    ByteWriter again;
    back.Write(again);
    EXPECT_EQ(again.Bytes(), out.Bytes());
    back.Remove(1, 101);
    ASSERT_EQ(back.Boards().size(), 2u);
    EXPECT_EQ(back.Boards()[1]->key1, 2);
    EXPECT_EQ(back.Boards()[1]->lastRank, -1);

    // A count above five, a name without its end or a cut block fail and add nothing.
    std::vector<uint8_t> bad = out.Bytes();
    bad[2 + 8] = 6;
    ByteReader badIn(bad);
    CRankingList none;
    EXPECT_EQ(none.Read(badIn), 0);
    bad = out.Bytes();
    std::fill(bad.begin() + 11, bad.begin() + 31, 'x');
    ByteReader badName(bad);
    EXPECT_EQ(none.Read(badName), 0);
    for (size_t cut = 0; cut < out.Bytes().size(); ++cut) {
        ByteReader cutIn(out.Bytes().data(), cut);
        EXPECT_EQ(none.Read(cutIn), 0) << cut;
    }
    EXPECT_TRUE(none.Boards().empty());
}

TEST(HallOfFame, OfferRules)
{
    CAreaHallOfFame hof;
    const uint32_t idA[2] = { 1, 2 };
    const uint32_t idB[2] = { 3, 4 };
    // First offer sets every category, even with zero plays.
    EXPECT_TRUE(hof.OfferAll("A", idA, 10, 0, 0));
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(hof.Holder(c).set, 1);
    // The same again changes nothing.
    EXPECT_FALSE(hof.OfferAll("A", idA, 10, 0, 0));
    // Another area with equal scores does not take the place.
    EXPECT_FALSE(hof.OfferAll("B", idB, 10, 0, 0));
    // The same area renamed keeps its place under the new name.
    EXPECT_TRUE(hof.OfferAll("A2", idA, 10, 0, 0));
    EXPECT_EQ(hof.Holder(2).name, "A2");
    // Greater scores win category by category.
    EXPECT_TRUE(hof.OfferCategory3("B", idB, 5, 3, 0));
    EXPECT_FALSE(hof.OfferCategory2("B", idB, 5, 3, 0));
    EXPECT_EQ(hof.Holder(3).name, "B");
    EXPECT_EQ(hof.Holder(2).name, "A2");
    // Category 1 scores plays plus average play value.
    EXPECT_TRUE(hof.OfferCategory1("C", idB, 1, 1, 2));
    EXPECT_FALSE(hof.OfferCategory1("D", idA, 1, 2, 0));
    EXPECT_TRUE(hof.OfferCategory1("D", idA, 1, 2, 2));
    EXPECT_EQ(hof.Holder(1).playCount, 2u);
    // A renamed area with a smaller score does not replace the holder.
    EXPECT_FALSE(hof.OfferCategory3("B-renamed", idB, 5, 2, 0));
    EXPECT_EQ(hof.Holder(3).name, "B");
}
