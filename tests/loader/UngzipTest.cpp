// The gzip decoder against zlib: the same bytes for every kind of member zlib makes, a refusal with
// its own code for every kind of damage, and the hand-over rules of the output stream.
#include <gtest/gtest.h>

#include <random>

#include "GzipTestSupport.h"
#include "model/LoaderStatus.h"

using namespace gztest;

namespace {

Bytes TextLike(size_t size, uint32_t seed)
{
    // One pseudo-random stream both picks each word and makes the later rolls, so each seed always
    // gives the same bytes; the corpus gives each case its own seed.
    static const char* words[] = {"model", "frame", "node ", "light", "camera", "QMS\n", "mesh", "anim", "\0\0\0\0"};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < size) {
        const char* w = words[rng() % 9];
        // Separately from the word picked, one roll in nine copies exactly four bytes: a word's
        // first four letters, or four zero bytes for the last entry, whose strlen of 0 otherwise
        // adds nothing.
        const size_t n = rng() % 9 == 8 ? 4 : std::strlen(w);
        b.insert(b.end(), w, w + n);
        // About one word in seven is followed by one random byte, which breaks up the repeats a
        // little.
        if (rng() % 7 == 0)
            b.push_back(uint8_t(rng()));
    }
    // The last word can run past the target, so the result is trimmed to exactly `size` bytes.
    b.resize(size);
    return b;
}

Bytes Random(size_t size, uint32_t seed)
{
    // Random bytes barely compress, which is why the corpus names deflate as falling back to
    // stored blocks for them.
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b)
        x = uint8_t(rng());
    return b;
}

Bytes Runs(size_t size)
{
    Bytes b(size);
    // Runs of 900 bytes: the first 300 are all 'a', the next 600 cycle 0,1,2,3,4; for example i =
    // 300 gives (300/300)%3 = 1, so b[300] = 300%5 = 0.
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t((i / 300) % 3 == 0 ? 'a' : (i % 5));
    return b;
}

struct Case {
    const char* name;
    Bytes data;
    GzipOptions opt;
};

// Covers each deflate block kind, each optional header field and sizes at exact multiples of the
// 32768-byte output block.
std::vector<Case> Corpus()
{
    std::vector<Case> c;
    c.push_back({"empty", {}, {}});
    c.push_back({"one byte", {42}, {}});
    c.push_back({"stored", TextLike(100000, 1), {.level = 0}});
    c.push_back({"fixed", TextLike(70000, 2), {.strategy = Z_FIXED}});
    c.push_back({"dynamic", TextLike(300000, 3), {.level = 9}});
    c.push_back({"fast", TextLike(200000, 4), {.level = 1}});
    c.push_back({"huffman only", TextLike(80000, 5), {.strategy = Z_HUFFMAN_ONLY}});
    c.push_back({"rle", Runs(90000), {.strategy = Z_RLE}});
    c.push_back({"random (stored by deflate)", Random(150000, 6), {}});
    // 500000 copies of the value 7.
    c.push_back({"long runs", Bytes(500000, 7), {}});
    c.push_back({"32768 x 1", TextLike(32768, 8), {}});
    c.push_back({"32768 x 3", TextLike(3 * 32768, 9), {}});
    c.push_back({"32768 x 2 stored", Random(2 * 32768, 10), {.level = 0}});
    c.push_back({"many blocks", TextLike(120000, 11), {.flushEvery = 5000}});
    c.push_back({"name and comment", TextLike(5000, 12), {.name = "ENEMY01.QMS", .comment = "made for a test"}});
    // The extra field is laid out as a two-byte id, a little-endian length of 4, then those four
    // bytes.
    c.push_back({"extra field", TextLike(5000, 13), {.extra = "AB\x04\x00wxyz"}});
    c.push_back({"header crc", TextLike(5000, 14), {.name = "X.QMS", .headerCrc = true}});
    return c;
}

} // namespace

TEST(Ungzip, EqualsZlibOnTheCorpus)
{
    // One decoder serves every case and chunk size, so state left by one member must not change
    // the next.
    qmUngzip dec;
    for (const Case& c : Corpus()) {
        SCOPED_TRACE(c.name);
        const Bytes gz = ZlibGzip(c.data, c.opt);
        Bytes expect;
        // zlib must round-trip the member first, so a failure below points at the decoder, not at
        // the member writer.
        ASSERT_TRUE(ZlibGunzip(gz.data(), gz.size(), expect));
        ASSERT_EQ(expect, c.data);
        // Input chunks of one byte and of odd sizes walk the slow refill across every block end.
        for (uint32_t chunk : {32768u, 4093u, 7u, 1u}) {
            // One-byte chunks are skipped for members over 60000 compressed bytes; the 7-byte
            // chunk still crosses every block end for them.
            if (chunk == 1 && gz.size() > 60000)
                continue;
            SCOPED_TRACE(chunk);
            const UngzipResult r = RunUngzip(dec, gz.data(), gz.size(), chunk);
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.returned, c.data.size());
            EXPECT_TRUE(r.committed);
            EXPECT_TRUE(r.data == c.data);
        }
        // 8 is the deflate method byte of the gzip header.
        EXPECT_EQ(dec.Method(), 8);
    }
}

TEST(Ungzip, HeaderFieldsDoNotChangeTheOutputAndTheOtherMagicIsAccepted)
{
    const Bytes data = TextLike(40000, 20);
    qmUngzip dec;
    const Bytes plain = RunUngzip(dec, ZlibGzip(data).data(), ZlibGzip(data).size()).data;
    Bytes withAll = ZlibGzip(data, {.name = "A.QMS", .comment = "c", .extra = "XY\x01\x00z", .headerCrc = true});
    const UngzipResult r = RunUngzip(dec, withAll.data(), withAll.size(), 5);
    EXPECT_EQ(r.code, 0);
    // The gzip FLG bits for header CRC, extra field, name and comment, all set by the options
    // above.
    EXPECT_EQ(dec.Flags(), 0x02u | 0x04u | 0x08u | 0x10u);
    EXPECT_EQ(r.data, plain);

    Bytes other = ZlibGzip(data);
    // Only the second magic byte changes; the decoder accepts this value and the output is the
    // same.
    other[1] = 0x9E;
    EXPECT_EQ(RunUngzip(dec, other.data(), other.size()).data, data);
}

TEST(Ungzip, ExactMultiplesOfTheBlockLeaveFullBlocksAndAnEmptyLastOne)
{
    qmUngzip dec;
    for (uint32_t blocks : {1u, 2u, 5u}) {
        const Bytes data = TextLike(32768 * blocks, blocks);
        const Bytes gz = ZlibGzip(data);
        MemoryOutput out(32768);
        RunUngzip(dec, gz.data(), gz.size(), 32768, 32768, &out);
        // An exact multiple ends with every full block handed over as not last, then an empty last
        // block: 2 blocks give sizes {32768, 32768, 0}.
        ASSERT_EQ(out.blockSizes.size(), blocks + 1);
        for (uint32_t i = 0; i < blocks; ++i) {
            EXPECT_EQ(out.blockSizes[i], 32768u);
            EXPECT_FALSE(out.blockLast[i]);
        }
        EXPECT_EQ(out.blockSizes.back(), 0u);
        EXPECT_TRUE(out.blockLast.back());
    }
    // A partial tail is the committed last block itself.
    const Bytes data = TextLike(40000, 30);
    const Bytes gz = ZlibGzip(data);
    MemoryOutput out(32768);
    RunUngzip(dec, gz.data(), gz.size(), 32768, 32768, &out);
    // 40000 = 32768 + 7232, so the tail block is itself the last one and no empty block follows.
    EXPECT_EQ(out.blockSizes, (std::vector<uint32_t>{32768, 7232}));
    EXPECT_EQ(out.blockLast, (std::vector<bool>{false, true}));
}

TEST(Ungzip, SmallOutputBlocksStillKeepTheWholeWindow)
{
    // Back references reach 32 KB behind even when the output hands over 4 KB blocks.
    Bytes data = Random(40000, 40);
    const Bytes head(data.begin(), data.begin() + 30000);
    data.insert(data.end(), head.begin(), head.end());
    const Bytes gz = ZlibGzip(data, {.level = 9});
    qmUngzip dec;
    // The fifth argument sets 4096-byte output blocks, where the other tests use 32768.
    const UngzipResult r = RunUngzip(dec, gz.data(), gz.size(), 32768, 4096);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.data == data);
}

TEST(Ungzip, DamagedMembersAreRefusedWithTheirOwnCodeAndNeverCommitted)
{
    const Bytes data = TextLike(50000, 50);
    const Bytes good = ZlibGzip(data);
    // A copy of the good member with one byte replaced.
    auto patched = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    const size_t n = good.size();
    struct Damage {
        const char* name;
        Bytes member;
        int code;
    };
    // Hand-made deflate bodies after a plain 10-byte header.
    auto member = [](std::initializer_list<uint8_t> body) {
        // Magic 1F 8B, method 8, no flags, zero time and extra flags, OS byte 3: the header adds
        // nothing that could fail.
        Bytes b = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
        b.insert(b.end(), body);
        return b;
    };
    // Anything wrong before the deflate body is a header error, bad or short deflate data (a short
    // trailer too) is a data error, and only a complete trailer that disagrees is a trailer error;
    // n-8 and n-4 are the first bytes of the CRC-32 and the length.
    const std::vector<Damage> cases = {
        {"not gzip", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, kLoaderGzipHeader},
        {"bad second magic byte", patched(1, 0x8C), kLoaderGzipHeader},
        {"method other than deflate", patched(2, 7), kLoaderGzipHeader},
        {"empty input", {}, kLoaderGzipHeader},
        {"header cut short", Bytes(good.begin(), good.begin() + 6), kLoaderGzipHeader},
        {"block type 3", member({0x07, 0, 0, 0, 0, 0, 0, 0, 0}), kLoaderGzipData},
        {"stored length and complement differ", member({0x01, 0x05, 0x00, 0xFA, 0xFE, 1, 2, 3, 4, 5}), kLoaderGzipData},
        {"distance before the start", member({0x03, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}), kLoaderGzipData},
        {"deflate data cut short", Bytes(good.begin(), good.begin() + n / 2), kLoaderGzipData},
        {"trailer cut short", Bytes(good.begin(), good.end() - 3), kLoaderGzipData},
        {"CRC-32 mismatch", patched(n - 8, uint8_t(good[n - 8] ^ 1)), kLoaderGzipTrailer},
        {"length mismatch", patched(n - 4, uint8_t(good[n - 4] ^ 1)), kLoaderGzipTrailer},
    };
    qmUngzip dec;
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        const UngzipResult r = RunUngzip(dec, d.member.data(), d.member.size(), 4096);
        EXPECT_EQ(r.code, d.code);
        // Every refusal must leave the output uncommitted.
        EXPECT_FALSE(r.committed);
        Bytes ignored;
        // Only members with the 0x8B magic go to zlib, which does not take the other magic byte
        // the decoder accepts.
        if (d.member.size() > 1 && d.member[1] == 0x8B) {
            EXPECT_FALSE(ZlibGunzip(d.member.data(), d.member.size(), ignored)) << "zlib accepts it";
        }
    }
}

TEST(Ungzip, AWaitingReaderStopsDecodingAtTheNextBlockAndTheInputIsSkipped)
{
    const Bytes data = TextLike(200000, 60);
    const Bytes gz = ZlibGzip(data, {.flushEvery = 10000});
    qmUngzip dec;
    {
        MemoryInput in(gz.data(), gz.size(), 4096);
        MemoryOutput out(32768);
        // Once 32768 bytes have come out, the output reports a waiting reader; the decoder stops
        // at its next block, commits what it has and drains the rest of the input.
        out.onAdvance = [](MemoryOutput& o) {
            if (o.data.size() >= 32768)
                o.readerWaiting = true;
        };
        dec.SetStreams(&in, &out);
        const uint32_t total = dec.Run();
        EXPECT_GE(total, 32768u);
        EXPECT_LT(total, data.size());
        EXPECT_TRUE(out.committed);
        EXPECT_TRUE(in.Drained());
        EXPECT_TRUE(std::equal(out.data.begin(), out.data.end(), data.begin()));
    }
    {
        // A reader already waiting gets nothing; the trailer is not looked at.
        MemoryInput in(gz.data(), gz.size(), 4096);
        MemoryOutput out(32768);
        // A reader waiting from the start gets a committed empty result, yet the input is still
        // drained.
        out.readerWaiting = true;
        dec.SetStreams(&in, &out);
        EXPECT_EQ(dec.Run(), 0u);
        EXPECT_TRUE(out.committed);
        EXPECT_TRUE(in.Drained());
    }
}

TEST(Ungzip, MutatedMembersGetZlibsVerdict)
{
    // Random damage to real members: whatever zlib accepts decodes to the same bytes, whatever it
    // refuses is refused. Members with header features zlib rejects or checks differently are skipped.
    std::mt19937 rng(77);
    std::vector<Bytes> seeds;
    seeds.push_back(ZlibGzip(TextLike(3000, 70), {.level = 9}));
    seeds.push_back(ZlibGzip(TextLike(3000, 71), {.strategy = Z_FIXED}));
    seeds.push_back(ZlibGzip(Random(600, 72), {.level = 0}));
    seeds.push_back(ZlibGzip(Runs(4000), {.flushEvery = 700}));
    qmUngzip dec;
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        Bytes m = seeds[i % seeds.size()];
        const int flips = 1 + int(rng() % 3);
        for (int f = 0; f < flips; ++f) {
            // Flips land at offset 10 or later, so the plain header stays intact and the damage
            // hits the body and trailer.
            const size_t at = 10 + rng() % (m.size() - 10);
            m[at] ^= uint8_t(1u << (rng() % 8));
        }
        // One case in eight is also cut to between 10 and size-1 bytes.
        if (rng() % 8 == 0)
            m.resize(10 + rng() % (m.size() - 10));
        Bytes expect;
        const bool ok = ZlibGunzip(m.data(), m.size(), expect);
        // Input chunks of 1 to 3000 bytes move the block ends along on each case.
        const UngzipResult r = RunUngzip(dec, m.data(), m.size(), 1 + rng() % 3000);
        ASSERT_EQ(r.code == 0, ok) << "case " << i << " code " << r.code;
        if (ok) {
            ++accepted;
            ASSERT_TRUE(r.data == expect) << "case " << i;
        }
    }
    // At least one damaged member must still decode, so the equal-bytes check is really reached.
    EXPECT_GT(accepted, 0);
}

TEST(Ungzip, TableBuilderRefusesBadCodeSets)
{
    uint32_t entries[8] = {};
    uint32_t table[1024];
    // Lengths {1,2,3,3} fill the code space exactly: 1/2 + 1/4 + 1/8 + 1/8 = 1.
    const uint8_t complete[4] = {1, 2, 3, 3};
    // {1,1,2} overfill it (1/2 + 1/2 + 1/4 > 1) and {2,2,2} fall short (3/4), so both are refused
    // even with the last argument true.
    const uint8_t overSubscribed[4] = {1, 1, 2, 0};
    const uint8_t incomplete[3] = {2, 2, 2};
    const uint8_t single[3] = {0, 1, 0};
    const uint8_t none[3] = {0, 0, 0};
    EXPECT_TRUE(BuildInflateTable(table, 1024, 9, complete, 4, entries, false));
    EXPECT_FALSE(BuildInflateTable(table, 1024, 9, overSubscribed, 4, entries, true));
    EXPECT_FALSE(BuildInflateTable(table, 1024, 9, incomplete, 3, entries, true));
    // A lone one-bit code is taken only when the last argument is true, while an all-zero set is
    // taken with it false.
    EXPECT_TRUE(BuildInflateTable(table, 1024, 9, single, 3, entries, true));
    EXPECT_FALSE(BuildInflateTable(table, 1024, 9, single, 3, entries, false));
    EXPECT_TRUE(BuildInflateTable(table, 1024, 9, none, 3, entries, false));
}
