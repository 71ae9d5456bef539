#include "data/CheckedFile.h"

#include "support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen());
    return v;
}

void WriteChecked(const std::string& path, const std::vector<uint8_t>& body)
{
    CCheckedFile f;
    ASSERT_EQ(f.Open(path, 1), 1);
    ASSERT_EQ(f.Write(body.data(), static_cast<int32_t>(body.size())), static_cast<int32_t>(body.size()));
    ASSERT_EQ(f.Close(), 1);
}

// The table as the format documents it, computed here independently of the program's copy.
uint8_t DocumentedT(size_t i)
{
    uint32_t s = 0x56454C44u;
    for (size_t k = 0; k <= i; ++k)
        s = s * 1664525u + 1013904223u;
    return static_cast<uint8_t>(s >> 24);
}

TEST(CheckedFile, StoredBytesFollowTheDocumentedFormat)
{
    TempDir dir;
    // 1100 bytes: the scrambling index runs on across the 1024-byte pieces of the in-place pass.
    std::vector<uint8_t> body = RandomBytes(1100, 1);
    WriteChecked(dir.File("f.bin"), body);
    std::vector<uint8_t> disk = ReadWholeFile(dir.File("f.bin"));
    ASSERT_EQ(disk.size(), 16 + body.size());

    uint8_t digest[16];
    CMd5::Compute(body.data(), body.size(), digest);
    EXPECT_EQ(0, std::memcmp(disk.data(), digest, 16));
    for (size_t k = 0; k < body.size(); ++k) {
        uint8_t expected = static_cast<uint8_t>((body[k] ^ digest[k % 16]) - DocumentedT(k % 256));
        ASSERT_EQ(disk[16 + k], expected) << "body byte " << k;
    }
    // Byte 1024 is scrambled with T[0] and H[0], as byte 0 is.
    EXPECT_EQ(
        disk[16 + 1024], static_cast<uint8_t>((body[1024] ^ digest[0]) - CCheckedFile::ScrambleTable()[0]));
}

TEST(CheckedFile, RoundTripsInPiecesAndSeeks)
{
    TempDir dir;
    std::vector<uint8_t> body = RandomBytes(5000, 2);
    {
        CCheckedFile f;
        ASSERT_EQ(f.Open(dir.File("f.bin"), 1), 1);
        int32_t total = 0;
        for (size_t at = 0; at < body.size(); at += 700) {
            int32_t n = static_cast<int32_t>(std::min<size_t>(700, body.size() - at));
            total = f.Write(body.data() + at, n);
        }
        EXPECT_EQ(total, 5000);
        ASSERT_EQ(f.Close(), 1);
    }
    CCheckedFile f;
    ASSERT_EQ(f.Open(dir.File("f.bin"), 0), 1);
    EXPECT_EQ(f.VerifyDigest(), 1);
    std::vector<uint8_t> whole(body.size());
    EXPECT_EQ(f.Read(whole.data(), static_cast<int32_t>(whole.size())), 5000);
    EXPECT_EQ(whole, body);

    // A read after a seek gives the same slice as the full read.
    for (int32_t start : { 5, 1023, 1024, 4090 }) {
        EXPECT_EQ(f.Seek(start, 0), start);
        uint8_t slice[5];
        EXPECT_EQ(f.Read(slice, 5), 5);
        EXPECT_EQ(0, std::memcmp(slice, body.data() + start, 5)) << "start " << start;
    }
    // Relative seeks move from the position; unknown origins change nothing.
    f.Seek(100, 0);
    EXPECT_EQ(f.Seek(-40, 1), 60);
    EXPECT_EQ(f.Seek(7, 2), 2);
    EXPECT_EQ(f.GetPosition(), 60);
    EXPECT_EQ(f.Seek(-61, 1), -1);
    EXPECT_EQ(f.GetPosition(), 60);
}

TEST(CheckedFile, SmallFiles)
{
    TempDir dir;
    WriteChecked(dir.File("empty.bin"), {});
    std::vector<uint8_t> disk = ReadWholeFile(dir.File("empty.bin"));
    ASSERT_EQ(disk.size(), 16u);
    uint8_t emptyDigest[16];
    CMd5::Compute("", 0, emptyDigest);
    EXPECT_EQ(0, std::memcmp(disk.data(), emptyDigest, 16));

    WriteChecked(dir.File("abc.bin"), { 'a', 'b', 'c' });
    CCheckedFile f;
    ASSERT_EQ(f.Open(dir.File("abc.bin"), 0), 1);
    uint8_t header[16], abcDigest[16];
    CMd5::Compute("abc", 3, abcDigest);
    EXPECT_EQ(f.ReadDigest(header), 1);
    EXPECT_EQ(0, std::memcmp(header, abcDigest, 16));
    char text[3];
    EXPECT_EQ(f.Read(text, 3), 3);
    EXPECT_EQ(std::string(text, 3), "abc");
    // Past the end the file delivers nothing and the buffer reads as zeros.
    char more[4] = { 1, 1, 1, 1 };
    EXPECT_EQ(f.Read(more, 4), 0);
    EXPECT_EQ(std::string(more, 4), std::string(4, '\0'));
}

TEST(CheckedFile, VerifyDigestBetweenReadsKeepsThePosition)
{
    TempDir dir;
    std::vector<uint8_t> body = RandomBytes(3000, 3);
    WriteChecked(dir.File("f.bin"), body);
    CCheckedFile f;
    ASSERT_EQ(f.Open(dir.File("f.bin"), 0), 1);
    uint8_t a[10], b[10];
    f.Read(a, 10);
    EXPECT_EQ(f.VerifyDigest(), 1);
    f.Read(b, 10);
    EXPECT_EQ(0, std::memcmp(b, body.data() + 10, 10));
}

TEST(CheckedFile, AnyChangedByteFailsTheDigest)
{
    TempDir dir;
    std::vector<uint8_t> body = RandomBytes(2100, 4);
    WriteChecked(dir.File("good.bin"), body);
    std::vector<uint8_t> good = ReadWholeFile(dir.File("good.bin"));
    for (size_t offset : { 0u, 15u, 16u, 17u, 1040u, 2115u }) {
        std::vector<uint8_t> bad = good;
        bad[offset] ^= 0x01;
        WriteWholeFile(dir.File("bad.bin"), bad);
        CCheckedFile f;
        ASSERT_EQ(f.Open(dir.File("bad.bin"), 0), 1);
        EXPECT_EQ(f.VerifyDigest(), 0) << "offset " << offset;
    }
    // Truncated files and files shorter than the header fail as well.
    for (size_t size : { 2000u, 10u, 0u }) {
        WriteWholeFile(dir.File("short.bin"), std::vector<uint8_t>(good.begin(), good.begin() + size));
        CCheckedFile f;
        ASSERT_EQ(f.Open(dir.File("short.bin"), 0), 1);
        EXPECT_EQ(f.VerifyDigest(), 0) << "size " << size;
    }
}

TEST(CheckedFile, OpenFailuresAndCaseFallback)
{
    TempDir dir;
    CCheckedFile f;
    EXPECT_EQ(f.Open(dir.File("missing.bin"), 0), 0);
    EXPECT_TRUE(f.GetOpenRefusal().missing);
    EXPECT_EQ(f.Open(dir.File("no/such/folder.bin"), 1), 0);
    EXPECT_EQ(f.Open(dir.Path(), 0), 0); // a folder is not a file
    EXPECT_EQ(f.GetOpenRefusal().reason, "a folder, not a regular file");
    // Nor is a named pipe, which is refused at once instead of waiting for a writer.
    ASSERT_EQ(mkfifo(dir.File("pipe.bin").c_str(), 0644), 0);
    EXPECT_EQ(f.Open(dir.File("pipe.bin"), 0), 0);
    EXPECT_EQ(f.GetOpenRefusal().reason, "a named pipe, not a regular file");
    EXPECT_FALSE(f.GetOpenRefusal().missing);

    WriteChecked(dir.File("Mixed.BIN"), { 'x' });
    EXPECT_EQ(f.Open(dir.File("mixed.bin"), 0), 1);
    EXPECT_EQ(f.VerifyDigest(), 1);
}

TEST(CheckedFile, DestroyedWithoutCloseKeepsPlainBody)
{
    TempDir dir;
    {
        CCheckedFile f;
        ASSERT_EQ(f.Open(dir.File("f.bin"), 1), 1);
        f.Write("plain", 5);
    }
    std::vector<uint8_t> disk = ReadWholeFile(dir.File("f.bin"));
    ASSERT_EQ(disk.size(), 21u);
    EXPECT_EQ(std::vector<uint8_t>(disk.begin(), disk.begin() + 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(std::string(disk.begin() + 16, disk.end()), "plain");
}

// A write the file system refuses is reported by Write and by Close. The file-size limit is set in
// a child process so the test process keeps its own limits.
TEST(CheckedFile, WriteFailureIsReported)
{
    TempDir dir;
    std::string path = dir.File("big.bin");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 1000, 1000 };
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<uint8_t> body(4000, 0x5A);
        CCheckedFile f;
        if (f.Open(path, 1) != 1)
            _exit(10);
        int32_t w = f.Write(body.data(), 4000);
        int32_t again = f.Write(body.data(), 1);
        int closed = f.Close();
        _exit(w == -1 && again == -1 && closed == 0 && f.GetError() == EFBIG ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
