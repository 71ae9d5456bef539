/*
 * Checks the NG word list: `LoadText` reads a count line and then up to that many words.
 * `Contains` finds a word even when spaces, control bytes or a full-width space break it up, but
 * `Mask` only replaces unbroken occurrences, one '?' per byte. Scanning moves by whole double-byte
 * characters. The list also loads from a pack archive, and `GetNGWordList` returns a single shared
 * object.
 */
#include "data/NGWordList.h"
#include "data/PackArchive.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Loads the given text into a fresh list by `LoadText` and returns it.
CNGWordList ListOf(const std::string& file)
{
    CNGWordList list;
    list.LoadText(file.data(), file.size());
    return list;
}

// The count caps the words read, and blank lines are skipped. A count above the word total stops
// at the end of the file. A negative or non-numeric count yields no words.
TEST(NGWordList, ReadsTheCountAndTheWords)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> words;
    } cases[] = {
        { "three lines", "2\r\nfoo\r\nbar\r\n", { "foo", "bar" } },
        { "blank lines", "2\n\n\r\nfoo\r\n\r\n\nbar", { "foo", "bar" } },
        { "spaces kept", "1\r\nno good\r\n", { "no good" } },
        { "count below the words", "1\r\nfoo\r\nbar\r\n", { "foo" } },
        { "count above the words", "5\r\nfoo\r\n", { "foo" } },
        { "negative count", "-3\r\nfoo\r\n", {} },
        { "not a number", "x\r\nfoo\r\n", {} },
        { "empty file", "", {} },
    };
    for (const Case& c : cases) {
        CNGWordList list = ListOf(c.file);
        EXPECT_EQ(list.GetWords(), c.words) << c.what;
    }
}

TEST(NGWordList, ContainsAndMask)
{
    // "\x82\x66\x82\x8f" is a full-width form; "\x83\x66" ends in the byte of the letter 'f'.
    CNGWordList list = ListOf("3\r\nfoo\r\nbar\r\nf\r\n");
    CNGWordList plain = ListOf("2\r\nfoo\r\nbar\r\n");
    CNGWordList fullWidth = ListOf("1\r\n\x82\x8e\x82\x87\r\n");
    CNGWordList empty = ListOf("0\r\n");
    // `contains` and `masked` are checked separately, because breaking up a word hides it only
    // from masking.
    struct Case {
        const char* what;
        const CNGWordList* list;
        const char* text;
        bool contains;
        const char* masked;
    } cases[] = {
        { "plain hit", &plain, "a foo here", true, "a ??? here" },
        { "spaces hide from masking only", &plain, "f o o", true, "f o o" },
        { "control bytes dropped", &plain, "f\to\no", true, "f\to\no" },
        { "full-width space dropped", &plain, "f\x81\x40oo", true, "f\x81\x40oo" },
        { "full-width form unlisted", &plain, "\x82\x86\x82\x8f\x82\x8f", false, "\x82\x86\x82\x8f\x82\x8f" },
        { "full-width form listed", &fullWidth, "x\x82\x8e\x82\x87y", true, "x????y" },
        { "trail byte is not a letter", &list, "\x83\x66", false, "\x83\x66" },
        { "words masked in turn", &plain, "foobar", true, "??????" },
        { "every occurrence", &plain, "foofoo bar", true, "?????? ???" },
        { "no hit", &plain, "fo ba", false, "fo ba" },
        { "empty list", &empty, "foo", false, "foo" },
        { "empty text", &plain, "", false, "" },
        { "lone lead byte at the end", &plain, "foo\x83", true, "???\x83" },
        { "half-width kana kept", &plain,
            "\xb1"
            "foo",
            true, "\xb1???" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.list->Contains(c.text), c.contains) << c.what;
        EXPECT_EQ(c.list->Mask(c.text), c.masked) << c.what;
    }
}

// A spaced-out word after 5000 bytes is still found, and the plain run alone finds nothing.
TEST(NGWordList, LongTextsAreCheckedWhole)
{
    CNGWordList list = ListOf("1\r\nfoo\r\n");
    std::string text(5000, 'a');
    text += "f o o";
    EXPECT_TRUE(list.Contains(text.c_str()));
    EXPECT_FALSE(list.Contains(std::string(5000, 'a').c_str()));
}

TEST(NGWordList, LoadsFromThePack)
{
    TempDir dir;
    std::string file = "1\r\nfoo\r\n";
    ASSERT_EQ(WritePackArchive(dir.File("p.bin"),
                  { { "ngwordlist.txt", std::vector<uint8_t>(file.begin(), file.end()) } }),
        1);
    ASSERT_EQ(WritePackArchive(dir.File("none.bin"), {}), 1);
    CPackArchive pack, none;
    ASSERT_EQ(pack.Open(dir.File("p.bin")), 1);
    ASSERT_EQ(none.Open(dir.File("none.bin")), 1);
    CNGWordList list;
    // A pack without "ngwordlist.txt" loads nothing and returns 0. Loading from the pack that
    // holds it returns 1, and a word inside longer text is then found.
    EXPECT_EQ(list.Load(none), 0);
    EXPECT_EQ(list.Load(pack), 1);
    EXPECT_TRUE(list.Contains("xfoox"));
    // Every call returns the same object.
    EXPECT_EQ(&GetNGWordList(), &GetNGWordList());
}

} // namespace
