/*
 * Checks CTextTable, which loads a checked-file body holding a 32-bit entry count and then each
 * entry's 32-bit length and bytes. It refuses any count or length the body cannot hold. Get and
 * operator[] return NUL-terminated text, empty for any number without an entry. While a table is
 * alive GetInstance returns it and GetText looks texts up there; once it is destroyed both give
 * nothing.
 */
#include "data/CheckedFile.h"
#include "data/TextTable.h"
#include "platform/ByteReader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTable, LoadsEntriesByteForByte)
{
    TempDir dir;
    // "\x82\xa0\x82\xa2" is two double-byte characters; entry 1 is empty.
    std::vector<std::string> texts = { "first", "", "\x82\xa0\x82\xa2 %s", std::string("with\0nul", 8) };
    ASSERT_EQ(WriteTextTable(dir.File("text.bin"), texts), 1);
    CTextTable table;
    ASSERT_EQ(table.Load(dir.File("text.bin")), 1);
    EXPECT_EQ(table.GetCount(), 4);
    EXPECT_STREQ(table.Get(0), "first");
    EXPECT_STREQ(table[1], "");
    EXPECT_STREQ(table[2], "\x82\xa0\x82\xa2 %s");
    // The entry keeps all 8 bytes, but as C text it ends at the NUL.
    EXPECT_STREQ(table[3], "with"); // used as a NUL-terminated string
    EXPECT_STREQ(GetText(0), "first");
}

TEST(TextTable, MissingNumbersGiveEmptyTexts)
{
    TempDir dir;
    ASSERT_EQ(WriteTextTable(dir.File("text.bin"), { "a", "b" }), 1);
    {
        CTextTable table;
        ASSERT_EQ(table.Load(dir.File("text.bin")), 1);
        // Numbers past the end, negative numbers and the int32 extremes all return empty text
        // rather than failing.
        for (int32_t n : { 2, 100, -1, INT32_MAX, INT32_MIN })
            EXPECT_STREQ(table.Get(n), "") << n;
        EXPECT_STREQ(GetText(5), "");
        // FreeAll drops the entries but keeps the table registered.
        table.FreeAll();
        EXPECT_STREQ(table.Get(0), "");
        EXPECT_EQ(CTextTable::GetInstance(), &table);
    }
    // Without a registered table every lookup is empty.
    EXPECT_EQ(CTextTable::GetInstance(), nullptr);
    EXPECT_STREQ(GetText(0), "");

    CTextTable table;
    // A missing file fails the load and leaves no entries.
    EXPECT_EQ(table.Load(dir.File("missing.bin")), 0);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_STREQ(table.Get(0), "");
}

TEST(TextTable, CountsAndLengthsAreCheckedAgainstTheBody)
{
    // Builds a body from int32 words followed by raw tail bytes.
    auto body = [](std::initializer_list<int32_t> words, const std::string& tail = "") {
        plat::ByteWriter b;
        for (int32_t w : words)
            b.PutI32(w);
        b.PutBytes(tail.data(), tail.size());
        return b.Bytes();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int result;
        int32_t count;
    };
    std::vector<Case> cases = {
        { "count 0", body({ 0 }), 1, 0 },
        { "empty body", {}, 0, 0 },
        { "count cut short", { 1, 0 }, 0, 0 },
        { "negative count", body({ -1 }), 0, 0 },
        { "count beyond the body", body({ 1000000000, 1 }, "x"), 0, 0 },
        { "second entry missing", body({ 2, 1 }, "x"), 0, 0 },
        { "length beyond the body", body({ 1, 5 }, "abc"), 0, 0 },
        { "negative length", body({ 1, -3 }, "abc"), 0, 0 },
        { "exact fit", body({ 1, 3 }, "abc"), 1, 1 },
        { "trailing bytes", body({ 1, 1 }, "abc"), 1, 1 },
    };
    // A count of 1000000000 with one data byte, or a length of 5 over 3 bytes, is refused. Bytes
    // after the last entry, as with count 1 and length 1 over "abc", are ignored.
    TempDir dir;
    for (const Case& c : cases) {
        CCheckedFile f;
        ASSERT_EQ(f.Open(dir.File("t.bin"), 1), 1);
        f.Write(c.body.data(), static_cast<int32_t>(c.body.size()));
        ASSERT_EQ(f.Close(), 1);
        CTextTable table;
        EXPECT_EQ(table.Load(dir.File("t.bin")), c.result) << c.what;
        EXPECT_EQ(table.GetCount(), c.count) << c.what;
    }
}

} // namespace
