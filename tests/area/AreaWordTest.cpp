/*
 * Exercises CAreaWordData, which holds three lists of AreaWord pointers filled from a built-in
 * table, looked up by id or text within one list, edited with AddWord and RemoveWord, and written
 * to and read from a byte block. Its destructor frees nothing, so every test that owns words ends
 * with Clear, and WordSet pairs ResetToBuiltIn with Clear for that reason. Further checks cover
 * the free-id search, world-name formatting, pointer sharing through AppendWords, refusal of cut
 * blocks and which fields feed the content digest.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "area/AreaWord.h"

namespace {

struct WordSet {
    CAreaWordData words;
    WordSet() { words.ResetToBuiltIn(); }
    ~WordSet() { words.Clear(); }
};

TEST(AreaWord, BuiltInWordsFollowTheTable)
{
    WordSet set;
    // The built-in ids, one row per list, in list order.
    const int32_t ids[3][8] = {{0, 118, 131, 40, 167, 74, 220, 256},
                               {13, 132, 296, 178, 75, 227, 100, 272},
                               {26, 146, 159, 192, 205, 240, 108, 286}};
    for (int32_t list = 0; list < 3; ++list) {
        ASSERT_EQ(set.words.List(list).size(), 8u);
        for (int32_t n = 0; n < 8; ++n) {
            const AreaWord* w = set.words.List(list)[n];
            EXPECT_EQ(w->id, ids[list][n]);
            EXPECT_TRUE(IsBuiltInWordText(w->text)) << w->text;
        }
    }
    // A few rows in full: id 40 (size 3, offset 2 -4), id 13 (both offsets -10), id 108.
    const AreaWord* w40 = set.words.FindFirstWord(40);
    ASSERT_NE(w40, nullptr);
    EXPECT_EQ(w40->sortValue, 75000u);
    EXPECT_EQ(w40->Attributes(), (WorldSettings{{0, 0, 0}, 255, 3, 255, 255, 255, 255, 255, -4, 255}));
    const AreaWord* w13 = set.words.FindSecondWord(13);
    ASSERT_NE(w13, nullptr);
    EXPECT_EQ(w13->Attributes(), (WorldSettings{{0, 0, 0}, 255, 0, 255, 255, 255, 255, -10, -10, 255}));
    const AreaWord* w108 = set.words.FindThirdWord(108);
    ASSERT_NE(w108, nullptr);
    EXPECT_EQ(w108->sortValue, 35000u);
    EXPECT_EQ(w108->Attributes(), (WorldSettings{{0, 0, 0}, 255, 8, 7, 255, 255, 6, 255, 6, 255}));
    // FindFirstWord searches list 0 and finds id 131 there, third in its row.
    EXPECT_EQ(set.words.FindFirstWord(131)->sortValue, 99999u);
}

TEST(AreaWord, BuiltInTextsAreExactlyTheTwentyFour)
{
    WordSet set;
    std::set<std::string> texts;
    for (int32_t list = 0; list < 3; ++list)
        for (const AreaWord* w : set.words.List(list))
            texts.insert(w->text);
    EXPECT_EQ(texts.size(), 24u);
    EXPECT_FALSE(IsBuiltInWordText(""));
    EXPECT_FALSE(IsBuiltInWordText("Calm"));  // the built-in text carries its space
    EXPECT_TRUE(IsBuiltInWordText("Calm "));
    EXPECT_TRUE(IsBuiltInWordText("Meadow"));
}

TEST(AreaWord, FindByIdAndTextLookOnlyInTheirList)
{
    WordSet set;
    int32_t index = -1;
    // The optional out-parameter receives the word's position in its list: 272 is eighth, so the
    // index is 7.
    EXPECT_EQ(set.words.FindSecondWord(272, &index), set.words.List(1)[7]);
    EXPECT_EQ(index, 7);
    // Each Find searches only its own list, so a word held in list 1 is not found as a first word.
    EXPECT_EQ(set.words.FindFirstWord(272), nullptr);
    EXPECT_EQ(set.words.FindThirdWordByText("Lake"), set.words.List(2)[0]);
    EXPECT_EQ(set.words.FindFirstWordByText("Lake"), nullptr);
    // IsIdUsed finds 286 in the third list and reports its position, 7.
    EXPECT_TRUE(set.words.IsIdUsed(286, &index));
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(set.words.IsIdUsed(1));
}

TEST(AreaWord, AddRemoveAndFreeIds)
{
    WordSet set;
    // The built-in words use id 0 but not 1, so the lowest free id is 1.
    EXPECT_EQ(set.words.FindFreeWordId(), 1);
    auto* w = new AreaWord;
    w->id = 1;
    w->text = "Extra";
    set.words.AddWord(1, w);
    set.words.AddWord(1, w);  // held twice
    set.words.AddWord(3, w);  // no such list: ignored
    // List 1 held 8 words, and the two accepted adds make 10; the add to list 3 changed nothing.
    EXPECT_EQ(set.words.List(1).size(), 10u);
    EXPECT_EQ(set.words.FindFreeWordId(), 2);
    set.words.RemoveWord(5, w);
    EXPECT_EQ(set.words.List(1).size(), 10u);
    set.words.RemoveWord(1, w);  // every entry of that pointer goes
    EXPECT_EQ(set.words.List(1).size(), 8u);
    // With id 1 gone again, 1 is once more the lowest free id.
    EXPECT_EQ(set.words.FindFreeWordId(), 1);
    // No list holds w any more, so the test frees it itself.
    delete w;
}

TEST(AreaWord, FreeIdSearchRefusesWhenAllAreTaken)
{
    CAreaWordData words;
    // Uses every id from 0 to kWordIdCount - 1 and spreads them over lists 0, 1 and 2 by id mod 3.
    for (int32_t id = 0; id < kWordIdCount; ++id) {
        auto* w = new AreaWord;
        w->id = id;
        words.AddWord(id % 3, w);
    }
    EXPECT_EQ(words.FindFreeWordId(), -1);
    // 450 mod 3 is 0, so it went to list 0, the list FindFirstWord searches.
    AreaWord* w450 = words.FindFirstWord(450);
    ASSERT_NE(w450, nullptr);
    words.RemoveWord(0, w450);
    delete w450;
    EXPECT_EQ(words.FindFreeWordId(), 450);
    words.Clear();
}

TEST(AreaWord, WorldNameJoinsTheThreeTexts)
{
    WordSet set;
    std::string name = "unchanged";
    // The three ids are looked up in the first, second and third list in turn.
    EXPECT_TRUE(set.words.FormatWorldName(name, 0, 132, 26));
    EXPECT_EQ(name, "Calm Green Lake");
    name = "unchanged";
    // 27 is not in the third list, so the call returns false and leaves the name untouched.
    EXPECT_FALSE(set.words.FormatWorldName(name, 0, 132, 27));
    EXPECT_EQ(name, "unchanged");
}

TEST(AreaWord, AppendWordsSharesThePointers)
{
    WordSet set;
    CAreaWordData view;
    // AppendWords copies the pointers, so both objects hold the same words and only set frees
    // them.
    view.AppendWords(set.words);
    EXPECT_EQ(view.List(2)[3], set.words.List(2)[3]);
    // `view` must not free them: its destructor frees nothing.
}

TEST(AreaWord, BlockRoundTripKeepsWideIdsSignedOffsetsAndKeepValues)
{
    WordSet set;
    ByteWriter out;
    EXPECT_EQ(set.words.Write(out), 1);
    // First word of list 1: length 5, "Calm ", id 0, sort 90000, field type 255, size 0, sub-kind
    // 255, hills 255, density 1, level 6, offsets 255, spawn class 255.
    const std::vector<uint8_t> head = {8, 0, 0, 0, 5, 0, 0, 0, 'C', 'a', 'l', 'm', ' ', 0, 0, 0x90, 0x5F, 0x01, 0,
                                       255, 0, 255, 255, 1, 6, 255, 0, 255, 0, 255};
    ASSERT_GE(out.Bytes().size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().begin() + head.size()), head);

    CAreaWordData copy;
    ByteReader in(out.Bytes());
    ASSERT_EQ(copy.Read(in), 1);
    // Read must consume the whole block and leave no bytes behind.
    EXPECT_EQ(in.Remaining(), 0u);
    for (int32_t list = 0; list < 3; ++list) {
        ASSERT_EQ(copy.List(list).size(), 8u);
        for (int32_t n = 0; n < 8; ++n) {
            const AreaWord* a = set.words.List(list)[n];
            const AreaWord* b = copy.List(list)[n];
            EXPECT_EQ(a->text, b->text);
            EXPECT_EQ(a->id, b->id);
            EXPECT_EQ(a->sortValue, b->sortValue);
            EXPECT_EQ(a->Attributes(), b->Attributes());
        }
    }
    EXPECT_EQ(copy.FindSecondWord(296)->id, 296);
    // A negative offset keeps its sign through the round trip.
    EXPECT_EQ(copy.FindSecondWord(13)->offset1, -10);
    copy.Clear();
}

TEST(AreaWord, CutBlocksFailToRead)
{
    WordSet set;
    ByteWriter out;
    set.words.Write(out);
    // The cut lengths are an empty block, two points inside the first word, half the block, and
    // one byte short of the end.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{10}, out.Bytes().size() / 2, out.Bytes().size() - 1}) {
        CAreaWordData copy;
        ByteReader in(out.Bytes().data(), cut);
        EXPECT_EQ(copy.Read(in), 0) << cut;
        // Clear frees any words that a failed read added before it stopped.
        copy.Clear();
    }
    // A text length far beyond the block is refused without allocating it.
    const std::vector<uint8_t> huge = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'};
    CAreaWordData copy;
    // The length field claims far more text bytes than the single byte that follows it.
    ByteReader in(huge);
    EXPECT_EQ(copy.Read(in), 0);
    copy.Clear();
}

TEST(AreaWord, DigestFeedLeavesOutTheDensity)
{
    WordSet set;
    RecordingSink before;
    set.words.FeedContentDigest(before);
    // Text, then ten 4-byte values per word.
    size_t expected = 0;
    for (int32_t list = 0; list < 3; ++list)
        for (const AreaWord* w : set.words.List(list))
            expected += w->text.size() + 40;
    EXPECT_EQ(before.bytes.size(), expected);

    // Changing density leaves the digest input unchanged, byte for byte.
    set.words.List(0)[0]->density = 2;
    RecordingSink density;
    set.words.FeedContentDigest(density);
    EXPECT_EQ(density.bytes, before.bytes);

    // Changing level does change the input, so level is one of the ten values fed.
    set.words.List(0)[0]->level = 7;
    RecordingSink level;
    set.words.FeedContentDigest(level);
    EXPECT_NE(level.bytes, before.bytes);
}

} // namespace
