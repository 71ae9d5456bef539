/*
 * Checks the data-set builder from two sides: the parsers and list makers it links in, and the
 * mkdata program, which RunMkdata runs as a child process. The text tests feed numbered,
 * tab-separated lines to ParseTextSource. They check the table it fills and the "file:line:"
 * prefix of each refusal. The manifest tests check the item and enemy id lists and the refusal of
 * malformed manifest lines. The data-set tests open the pack.bin and text.bin the build wrote,
 * compare them with their sources, send them through mkdata commands and back, and rebuild them to
 * show the output is the same every time.
 */
#include "PackManifest.h"
#include "TextSource.h"
#include "data/NGWordList.h"
#include "data/PackArchive.h"
#include "data/TextTable.h"

#include "support/TempDir.h"
#include "RunMkdata.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include "support/BuildPaths.h"

namespace {

// The files the build wrote, which the data-set tests read and compare against.
const std::string kData = std::string(BinaryDir()) + "/data";


TEST(TextSource, ParsesTheDocumentedFormat)
{
    std::vector<std::string> texts;
    std::string error;
    // The source mixes comment lines, a blank line, a CRLF ending, escapes, a skipped number and
    // an entry with no text after its tab.
    std::string source = "# comment\n\n"
                         "0\tfirst\n"
                         "2\tline\\nbreak\\ttab\\\\slash\r\n"
                         "# between\n"
                         "5\t\xe3\x81\x82\n" // a hiragana letter
                         "6\t\n";
    ASSERT_TRUE(ParseTextSource(source, "t.txt", texts, error)) << error;
    // The table size is the highest number plus one, so 6 gives 7 entries, and the numbers not
    // listed (1, 3, 4) hold empty texts.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "first");
    EXPECT_EQ(texts[1], "");
    // The trailing "\r" of the CRLF line is gone, and each escape becomes one character.
    EXPECT_EQ(texts[2], "line\nbreak\ttab\\slash");
    EXPECT_EQ(texts[3], "");
    // The three UTF-8 input bytes come back as the two bytes the table holds, which are not the
    // UTF-8 form.
    EXPECT_EQ(texts[5], "\x82\xa0");
    EXPECT_EQ(texts[6], "");

    // Formatting and parsing again gives the same table.
    std::vector<std::string> again;
    // Writing the table out and parsing it again must give back every entry, including the empty
    // ones.
    ASSERT_TRUE(ParseTextSource(FormatTextSource(texts), "again", again, error)) << error;
    EXPECT_EQ(again, texts);
}

TEST(TextSource, RefusesBadLinesLoudly)
{
    struct Case {
        const char* what;
        std::string source;
        const char* where;
    } cases[] = {
        { "no tab", "0 text\n", "t.txt:1:" },
        { "not a number", "x\ttext\n", "t.txt:1:" },
        { "negative", "-1\ttext\n", "t.txt:1:" },
        { "descending", "3\ta\n2\tb\n", "t.txt:2:" },
        { "repeated", "3\ta\n3\tb\n", "t.txt:2:" },
        { "unknown escape", "0\ta\\qb\n", "t.txt:1:" },
        { "backslash at the end", "0\tab\\\n", "t.txt:1:" },
        { "euro sign", "0\t\xe2\x82\xac\n", "t.txt:1:" },
        { "emoji", "# c\n0\ta\xf0\x9f\x98\x80\n", "t.txt:2:" },
        { "invalid UTF-8", "0\t\xff\xfe\n", "t.txt:1:" },
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        std::string error;
        EXPECT_FALSE(ParseTextSource(c.source, "t.txt", texts, error)) << c.what;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.what << ": " << error;
    }
    // A question mark of the text itself is not taken for a lost character.
    std::vector<std::string> texts;
    std::string error;
    EXPECT_TRUE(ParseTextSource("0\twhy?\n", "t.txt", texts, error)) << error;
}

TEST(PackManifest, ListRulesGiveValidRisingIds)
{
    // Pairs of category number and record count for the ten equipment categories used to make the
    // item list.
    std::vector<ItemCategory> equipment = { { 0, 82 }, { 1, 76 }, { 2, 97 }, { 3, 76 }, { 4, 74 }, { 5, 77 },
        { 6, 64 }, { 7, 63 }, { 8, 62 }, { 9, 63 } };
    // Six tables of 650 levels give 6 × 650 = 3900 ids, and level 0 of table 0 starts at record 4.
    std::vector<int32_t> items = MakeItemList(6, 4, equipment);
    ASSERT_EQ(items.size(), 3900u);
    for (size_t i = 0; i < items.size(); ++i) {
        // Each id holds its category in the bits above 16 and its record index in the low 16 bits,
        // so every index must fall below its category's count.
        int32_t category = items[i] >> 16, index = items[i] & 0xFFFF;
        ASSERT_GE(category, 0);
        ASSERT_LE(category, 9);
        ASSERT_LT(index, equipment[static_cast<size_t>(category)].count) << i;
    }
    EXPECT_EQ(items[0], 0 << 16 | 4);
    EXPECT_EQ(items[649], 9 << 16 | 62); // level 649 of table 0: category 649 mod 10, its last record
    EXPECT_EQ(items[650], 1 << 16 | 4); // table 1 starts one category further

    // Enemy ids are drawn from 1 to 303 and must never fall from one level to the next within a
    // table. The first level of table 0 gets the low end of the range and its last level gets the
    // high end.
    std::vector<int32_t> enemies = MakeEnemyList(6, 1, 303);
    ASSERT_EQ(enemies.size(), 3900u);
    for (size_t t = 0; t < 6; ++t) {
        for (size_t l = 0; l < 650; ++l) {
            int32_t id = enemies[t * 650 + l];
            ASSERT_GE(id, 1);
            ASSERT_LE(id, 303);
            if (l > 0) {
                ASSERT_GE(id, enemies[t * 650 + l - 1]) << "table " << t << " level " << l;
            }
        }
    }
    EXPECT_EQ(enemies[0], 1);
    EXPECT_EQ(enemies[649], 303);
}

TEST(PackManifest, RefusesBadManifests)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string manifest;
    } cases[] = {
        { "unknown kind", "A.lst blob 1\n" },
        { "missing file", "A.txt file nothing.txt\n" },
        { "no categories", "A.lst items 6\n" },
        { "bad category", "A.lst items 6 x:3\n" },
        { "zero records", "A.lst items 6 1:0\n" },
        { "enemy range reversed", "A.lst enemies 6 300 1\n" },
        { "no kind", "A.lst\n" },
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before BuildPackSources reads it. The trunc mode makes each case replace the previous
        // one.
        std::ofstream(dir.File("manifest.txt"), std::ios::trunc) << "# header\n" << c.manifest;
        std::vector<PackSource> entries;
        std::string error;
        EXPECT_FALSE(BuildPackSources(dir.Path(), entries, error)) << c.what;
        EXPECT_NE(error.find("manifest.txt:2:"), std::string::npos) << c.what << ": " << error;
    }
}

TEST(DataSet, TheBuildMakesAReadablePack)
{
    CPackArchive pack;
    ASSERT_EQ(pack.Open(kData + "/pack.bin"), CPackArchive::kOpenOk);
    struct List {
        const char* name;
        uint32_t size;
        int32_t firstCategory, lastCategory;
    } lists[] = {
        { "ItemBreakObject.lst", 15600, 10, 11 },
        { "ItemIdolSub.lst", 2600, 13, 13 },
        { "ItemIdol.lst", 15600, 0, 9 },
        { "ItemSpecial.lst", 15600, 0, 9 },
        { "Enemy.lst", 15600, 0, 0 },
    };
    for (const List& l : lists) {
        const PackEntry* e = pack.FindEntry(l.name);
        ASSERT_NE(e, nullptr) << l.name;
        EXPECT_EQ(e->size, l.size) << l.name;
        // The entry size divided by four gives the number of ids. Each id is checked against the
        // category range its list may use.
        std::vector<int32_t> ids(l.size / 4);
        ASSERT_EQ(ReadPackInt32List(pack, l.name, ids.data(), ids.size()), 1);
        for (int32_t id : ids) {
            ASSERT_GE(id >> 16, l.firstCategory) << l.name;
            ASSERT_LE(id >> 16, l.lastCategory) << l.name;
        }
    }
    std::vector<int32_t> enemies(3900);
    ASSERT_EQ(ReadPackInt32List(pack, "Enemy.lst", enemies.data(), enemies.size()), 1);
    for (int32_t id : enemies) {
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 306);
    }

    CNGWordList words;
    ASSERT_EQ(words.Load(pack), 1);
    EXPECT_GT(words.GetCount(), 0);
    // Placing "xx" before a listed word must still be reported, so Contains finds a word inside a
    // longer text.
    EXPECT_TRUE(words.Contains(("xx" + words.GetWords()[0]).c_str()));
}

TEST(DataSet, TheBuildMakesAReadableTextTable)
{
    CTextTable table;
    ASSERT_EQ(table.Load(kData + "/text.bin"), 1);
    // The start-up failures the core shows.
    for (int32_t n : { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17 })
        EXPECT_STRNE(table.Get(n), "") << "text " << n;

    std::string source;
    {
        // Read in binary mode, so the CRLF endings and UTF-8 bytes reach the parser unchanged.
        std::ifstream in(std::string(SourceDir()) + "/data-src/text/texts.txt", std::ios::binary);
        source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> expected;
    std::string error;
    ASSERT_TRUE(ParseTextSource(source, "texts.txt", expected, error)) << error;
    // The built table must hold exactly as many entries as the source defines, each equal to its
    // parsed text.
    ASSERT_EQ(table.GetCount(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::string(table.Get(static_cast<int32_t>(i))), expected[i]) << "text " << i;
}

TEST(DataSet, MkdataReadsTheDataSetBack)
{
    TempDir dir;
    std::string out;
    CPackArchive pack;
    ASSERT_EQ(pack.Open(kData + "/pack.bin"), 1);
    ASSERT_EQ(RunMkdata("list " + kData + "/pack.bin", &out), 0) << out;
    // The pack grows as entries are added; the listing counts what the archive holds.
    EXPECT_NE(out.find(std::to_string(pack.GetEntryCount()) + " entries\n"), std::string::npos) << out;
    // Six lists and texts, the .att and .gim of the 289 room models, and the font pages.
    EXPECT_GE(pack.GetEntryCount(), 584u);
    EXPECT_NE(out.find("15600 Enemy.lst"), std::string::npos) << out;

    // The entry is asked for as "enemy.lst" but is written as "Enemy.lst", so extract matches
    // names regardless of case.
    ASSERT_EQ(RunMkdata("extract " + kData + "/pack.bin " + dir.File("x") + " enemy.lst", &out), 0) << out;
    std::vector<uint8_t> entry;
    ASSERT_EQ(pack.ReadEntry("Enemy.lst", entry), 1);
    EXPECT_EQ(ReadWholeFile(dir.File("x/Enemy.lst")), entry);

    // Decoding and encoding again gives the same file, byte for byte.
    ASSERT_EQ(RunMkdata("decode " + kData + "/text.bin " + dir.File("plain"), &out), 0) << out;
    ASSERT_EQ(RunMkdata("encode " + dir.File("plain") + " " + dir.File("again.bin"), &out), 0) << out;
    // The decoded plain file, encoded again, must equal text.bin byte for byte.
    EXPECT_EQ(ReadWholeFile(dir.File("again.bin")), ReadWholeFile(kData + "/text.bin"));

    // The dump is source text that parses to the same table.
    ASSERT_EQ(RunMkdata("dump-text " + kData + "/text.bin " + dir.File("dump.txt"), &out), 0) << out;
    std::vector<uint8_t> dump = ReadWholeFile(dir.File("dump.txt"));
    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(ParseTextSource(std::string(dump.begin(), dump.end()), "dump", texts, error)) << error;
    CTextTable table;
    ASSERT_EQ(table.Load(kData + "/text.bin"), 1);
    ASSERT_EQ(static_cast<int32_t>(texts.size()), table.GetCount());
    for (int32_t i = 0; i < table.GetCount(); ++i)
        EXPECT_EQ(texts[static_cast<size_t>(i)], table.Get(i)) << "text " << i;

    // A damaged file is reported.
    std::vector<uint8_t> bad = ReadWholeFile(kData + "/pack.bin");
    // Flipping one bit of byte 40 makes list exit with 1 and mention the digest, and decode of the
    // same file is expected to exit with 3.
    bad[40] ^= 1;
    WriteWholeFile(dir.File("bad.bin"), bad);
    EXPECT_EQ(RunMkdata("list " + dir.File("bad.bin"), &out), 1);
    EXPECT_NE(out.find("digest"), std::string::npos) << out;
    EXPECT_EQ(RunMkdata("decode " + dir.File("bad.bin") + " " + dir.File("bad.plain")), 3);
}

TEST(DataSet, BuildIsReproducible)
{
    TempDir dir;
    std::string out;
    // Two builds from the same sources into separate folders, each compared with the other and
    // with the build's own data folder.
    ASSERT_EQ(RunMkdata("build " + std::string(SourceDir()) + "/data-src " + dir.File("a"), &out), 0)
        << out;
    ASSERT_EQ(RunMkdata("build " + std::string(SourceDir()) + "/data-src " + dir.File("b"), &out), 0)
        << out;
    for (const char* name : { "text.bin", "pack.bin" }) {
        std::vector<uint8_t> a = ReadWholeFile(dir.File(std::string("a/") + name));
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, ReadWholeFile(dir.File(std::string("b/") + name))) << name;
        EXPECT_EQ(a, ReadWholeFile(kData + "/" + name)) << name;
    }
}

} // namespace

// This test sits outside the anonymous namespace and runs describe-model on model files kept with
// the sources.
TEST(Mkdata, DescribesModelFiles)
{
    std::string out;
    const std::string corpus = std::string(SourceDir()) + "/tests/model/corpus/";
    ASSERT_EQ(RunMkdata("describe-model " + corpus + "hero.qms", &out), 0) << out;
    // The description names the model in upper case, even though the file name is lower case.
    EXPECT_NE(out.find("HERO.QMS"), std::string::npos) << out;
    // A cut file is described as far as it goes, and the command fails.
    EXPECT_NE(RunMkdata("describe-model " + corpus + "every-cut.qms", &out), 0);
}
