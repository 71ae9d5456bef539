/*
 * Exercises CPackArchive on archives built by WritePackArchive or on hand-made bodies written
 * through CCheckedFile. Open sorts each file into one of four result codes, and a failed open
 * leaves no entries behind. Entries are looked up with FindEntry, which ignores letter case and
 * takes the first of several matches. They are then copied out with ReadEntry or decoded by
 * ReadPackInt32List, and one archive, opened once, is also read from four threads together.
 */
#include "data/PackArchive.h"
#include "platform/ByteReader.h"

#include "support/TempDir.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Writing through CCheckedFile in mode 1 gives the file a matching digest, so Open judges only the
// body's own bytes; the ASSERTs return early from this void helper.
void WriteCheckedBody(const std::string& path, const std::vector<uint8_t>& body)
{
    CCheckedFile f;
    ASSERT_EQ(f.Open(path, 1), 1);
    f.Write(body.data(), static_cast<int32_t>(body.size()));
    ASSERT_EQ(f.Close(), 1);
}

// A body with one directory record whose offset and size are given as they stand.
std::vector<uint8_t> OneRecordBody(uint32_t offset, uint32_t size, size_t dataBytes)
{
    // Layout: the magic, a 32-bit record count, then per record a name-length byte, the name, a
    // 32-bit offset and a 32-bit size; dataBytes of filler 0x33 follow, starting at byte 18.
    plat::ByteWriter w;
    w.PutBytes("PACK", 4);
    w.PutU32(1);
    w.PutU8(1);
    w.PutU8('A');
    w.PutU32(offset);
    w.PutU32(size);
    std::vector<uint8_t> body = w.Bytes();
    body.resize(body.size() + dataBytes, 0x33);
    return body;
}

TEST(PackArchive, OpenResults)
{
    TempDir dir;
    ASSERT_EQ(WritePackArchive(dir.File("good.bin"), { { "a.txt", { 'x' } } }), 1);

    // Stored through CCheckedFile, so its digest holds and only the first four bytes, which are
    // not "PACK", make it bad format.
    std::vector<uint8_t> notPack = { 'K', 'C', 'A', 'P', 0, 0, 0, 0 };
    WriteCheckedBody(dir.File("magic.bin"), notPack);

    std::vector<uint8_t> tampered = ReadWholeFile(dir.File("good.bin"));
    // Flipping the top bit of the last byte on disk, written without CCheckedFile, breaks the
    // digest while the magic stays intact.
    tampered.back() ^= 0x80;
    WriteWholeFile(dir.File("digest.bin"), tampered);

    struct Case {
        const char* file;
        int result;
    } cases[] = {
        { "good.bin", CPackArchive::kOpenOk }, { "missing.bin", CPackArchive::kOpenMissing },
        { "magic.bin", CPackArchive::kOpenBadFormat },
        { "digest.bin", CPackArchive::kOpenBadDigest }, // begins with "PACK", digest wrong
    };
    for (const Case& c : cases) {
        CPackArchive pack;
        EXPECT_EQ(pack.Open(dir.File(c.file)), c.result) << c.file;
    }
    // The values are pinned because other tests compare Open's result with a literal 1.
    EXPECT_EQ(CPackArchive::kOpenOk, 1);
    EXPECT_EQ(CPackArchive::kOpenMissing, 0);
    EXPECT_EQ(CPackArchive::kOpenBadFormat, 2);
    EXPECT_EQ(CPackArchive::kOpenBadDigest, 3);
}

TEST(PackArchive, DirectoriesThatDoNotFitTheBodyAreRefused)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int result;
    };
    // A count of 0xFFFFFFFF with no records after it: an 8-byte body cannot hold that many
    // records.
    plat::ByteWriter hugeCountWriter;
    hugeCountWriter.PutBytes("PACK", 4);
    hugeCountWriter.PutU32(0xFFFFFFFFu);
    std::vector<uint8_t> hugeCount = hugeCountWriter.Bytes();
    std::vector<uint8_t> cutRecord = OneRecordBody(0, 0, 0);
    // Dropping the last three bytes cuts the record inside its 32-bit size field.
    cutRecord.erase(cutRecord.end() - 3, cutRecord.end());
    // 4 + 4 + 1 + 1 + 8 = 18. With 4 filler bytes the body is 22 bytes, so offset 18 with size 4
    // ends exactly at 22 and opens, while size 5 ends at 23 and is refused. Offset 0xFFFFFFF0 plus
    // 0x20 wraps to 16 in 32 bits, inside the body, yet must be refused. Offset 0 with size 8 lies
    // inside the directory and is accepted.
    const size_t header = 4 + 4 + 1 + 1 + 8;
    std::vector<Case> cases = {
        { "count beyond the body", hugeCount, CPackArchive::kOpenBadFormat },
        { "record cut short", cutRecord, CPackArchive::kOpenBadFormat },
        { "data past the end", OneRecordBody(header, 5, 4), CPackArchive::kOpenBadFormat },
        { "offset past the end", OneRecordBody(0xFFFFFFF0u, 0x20, 4), CPackArchive::kOpenBadFormat },
        { "data up to the end", OneRecordBody(header, 4, 4), CPackArchive::kOpenOk },
        { "data overlapping the directory", OneRecordBody(0, 8, 0), CPackArchive::kOpenOk },
        { "only the magic", { 'P', 'A', 'C', 'K' }, CPackArchive::kOpenBadFormat },
    };
    for (const Case& c : cases) {
        WriteCheckedBody(dir.File("p.bin"), c.body);
        CPackArchive pack;
        EXPECT_EQ(pack.Open(dir.File("p.bin")), c.result) << c.what;
        // Records read before the refusal must not stay visible.
        if (c.result != CPackArchive::kOpenOk) {
            EXPECT_EQ(pack.GetEntryCount(), 0u) << c.what;
        }
    }
}

TEST(PackArchive, EmptyDirectory)
{
    TempDir dir;
    ASSERT_EQ(WritePackArchive(dir.File("p.bin"), {}), 1);
    CPackArchive pack;
    EXPECT_EQ(pack.Open(dir.File("p.bin")), 1);
    EXPECT_EQ(pack.GetEntryCount(), 0u);
    EXPECT_EQ(pack.FindEntry("NGWordList.txt"), nullptr);
}

TEST(PackArchive, LookupIgnoresCaseAndTheFirstMatchWins)
{
    TempDir dir;
    // The first and third names differ only in letter case; the size-1 entry holding '1' must win
    // for every spelling, and the ".bak" name must not match.
    ASSERT_EQ(WritePackArchive(dir.File("p.bin"),
                  { { "NGWordList.txt", { '1' } }, { "Empty.att", {} }, { "ngwordlist.TXT", { '2', '2' } },
                      { "NGWordList.txt.bak", { '3' } } }),
        1);
    CPackArchive pack;
    ASSERT_EQ(pack.Open(dir.File("p.bin")), 1);
    EXPECT_EQ(pack.GetEntryCount(), 4u);
    for (const char* name : { "NGWordList.txt", "ngwordlist.txt", "NGWORDLIST.TXT", "NGWordList.TXT" }) {
        const PackEntry* e = pack.FindEntry(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->size, 1u) << name;
        char c = 0;
        // This overload takes no length, so the buffer must hold the size FindEntry reports, here
        // one byte.
        EXPECT_EQ(pack.ReadEntry(name, &c), 1);
        EXPECT_EQ(c, '1');
    }
    // Names match whole: neither a prefix nor one with a trailing space is found.
    EXPECT_EQ(pack.FindEntry("NGWordList"), nullptr);
    EXPECT_EQ(pack.FindEntry("NGWordList.txt "), nullptr);

    // A missing name leaves the buffer untouched.
    char untouched[4] = { 'k', 'e', 'e', 'p' };
    EXPECT_EQ(pack.ReadEntry("none.txt", untouched), 0);
    EXPECT_EQ(std::string(untouched, 4), "keep");

    // A size-0 entry reads nothing and succeeds.
    const PackEntry* empty = pack.FindEntry("empty.att");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size, 0u);
    EXPECT_EQ(pack.ReadEntry("EMPTY.ATT", untouched), 1);
    EXPECT_EQ(std::string(untouched, 4), "keep");
}

TEST(PackArchive, ReadsFromSeveralThreadsAtOnce)
{
    TempDir dir;
    std::vector<PackSource> sources;
    for (int i = 0; i < 8; ++i) {
        PackSource s;
        s.name = "entry" + std::to_string(i);
        // Sizes run from 3000 to 3000 + 7 * 517 = 6619 bytes, so every entry differs from the
        // others in length.
        s.data.resize(3000 + static_cast<size_t>(i) * 517);
        for (size_t k = 0; k < s.data.size(); ++k)
            s.data[k] = static_cast<uint8_t>(k * 31 + static_cast<size_t>(i) * 7);
        sources.push_back(s);
    }
    ASSERT_EQ(WritePackArchive(dir.File("p.bin"), sources), 1);
    CPackArchive pack;
    ASSERT_EQ(pack.Open(dir.File("p.bin")), 1);
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Thread t reads entry (round + t) % 8, so in any round the four threads start on
                // four different entries.
                const PackSource& s = sources[static_cast<size_t>((round + t) % 8)];
                std::vector<uint8_t> out;
                // The vector overload sizes out itself; a failed read or any differing byte counts
                // as a mismatch.
                if (!pack.ReadEntry(s.name.c_str(), out) || out != s.data)
                    ++mismatches;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(PackArchive, Int32ListsRefuseShortEntries)
{
    TempDir dir;
    plat::ByteWriter listWriter;
    // -2 and 0x30004 use more than the lowest byte, so both sign and byte order show in what is
    // read back.
    for (int32_t v : { 1, -2, 0x30004, 5 })
        listWriter.PutI32(v);
    std::vector<uint8_t> list = listWriter.Bytes();
    std::vector<uint8_t> shortList(list.begin(), list.begin() + 15);
    ASSERT_EQ(WritePackArchive(dir.File("p.bin"), { { "Full.lst", list }, { "Short.lst", shortList } }), 1);
    CPackArchive pack;
    ASSERT_EQ(pack.Open(dir.File("p.bin")), 1);

    int32_t out[4] = { 9, 9, 9, 9 };
    EXPECT_EQ(ReadPackInt32List(pack, "full.lst", out, 4), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -2);
    EXPECT_EQ(out[2], 0x30004);
    EXPECT_EQ(out[3], 5);

    int32_t keep[4] = { 9, 9, 9, 9 };
    // A refused read, short or missing, leaves the output untouched at 9.
    EXPECT_EQ(ReadPackInt32List(pack, "Short.lst", keep, 4), 0);
    EXPECT_EQ(ReadPackInt32List(pack, "Missing.lst", keep, 4), 0);
    EXPECT_EQ(keep[0], 9);
    // Three values need 12 of the 15 bytes; the 3 left over are ignored.
    EXPECT_EQ(ReadPackInt32List(pack, "Short.lst", keep, 3), 1); // longer than asked is fine
}

} // namespace
