/*
 * Checks `CMd5` three ways: against the RFC 1321 test vectors, piecewise `Update` calls against
 * one `Compute` call, and random files against the system md5sum tool. The digests are compared as
 * lowercase hex strings.
 */
#include "data/Md5.h"

#include "support/TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Writes two lowercase hex digits per byte, high nibble first, giving the 32 characters md5sum
// prints.
std::string Hex(const uint8_t* d)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s.push_back(digits[d[i] >> 4]);
        s.push_back(digits[d[i] & 15]);
    }
    return s;
}

std::string Md5Hex(const std::string& text)
{
    uint8_t d[16];
    CMd5::Compute(text.data(), text.size(), d);
    return Hex(d);
}

TEST(Md5, Rfc1321TestSuite)
{
    struct Case {
        const char* input;
        const char* digest;
    } cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, PiecewiseUpdatesEqualOneCall)
{
    std::mt19937 gen(7);
    std::vector<uint8_t> data(3000);
    for (auto& b : data)
        b = static_cast<uint8_t>(gen());
    uint8_t whole[16];
    CMd5::Compute(data.data(), data.size(), whole);
    // Step sizes of 63, 64 and 65 split the input just around the 64-byte block boundary, while 1
    // and 1000 test tiny and large pieces.
    for (size_t step : { 1u, 3u, 63u, 64u, 65u, 1000u }) {
        CMd5 md5;
        for (size_t at = 0; at < data.size(); at += step)
            md5.Update(data.data() + at, std::min(step, data.size() - at));
        md5.Final();
        EXPECT_EQ(Hex(md5.GetDigest()), Hex(whole)) << "step " << step;
    }
    // Init starts over: the same object gives the same digest again.
    CMd5 md5;
    md5.Update("junk", 4);
    md5.Init();
    md5.Update(data.data(), data.size());
    md5.Final();
    EXPECT_EQ(Hex(md5.GetDigest()), Hex(whole));
}

TEST(Md5, AgreesWithMd5sumOnRandomFiles)
{
    TempDir dir;
    std::mt19937 gen(1321);
    // MD5 padding needs room for an 8-byte length, so 55 bytes still fits one block while 56 needs
    // another. The same edge comes at 119 and 120; the largest size covers many blocks.
    for (size_t size : { 0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 1u << 20 }) {
        std::vector<uint8_t> data(size);
        for (auto& b : data)
            b = static_cast<uint8_t>(gen());
        std::string path = dir.File("random" + std::to_string(size));
        WriteWholeFile(path, data);
        // The path is single-quoted so the shell takes it as one word.
        std::string command = "md5sum '" + path + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        ASSERT_EQ(pclose(pipe), 0);
        uint8_t d[16];
        CMd5::Compute(data.data(), data.size(), d);
        // The first 32 characters of md5sum's output line are the hex digest.
        EXPECT_EQ(std::string(line, 32), Hex(d)) << "size " << size;
    }
}

} // namespace
