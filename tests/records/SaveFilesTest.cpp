#include "area/SaveFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

std::vector<uint8_t> Body(size_t n, uint8_t seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// Runs `body` in a child process and returns its exit status (or 128 + signal).
template <typename F> int InChild(F body)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool KillHere(const std::string&)
{
    raise(SIGKILL);
    return true;
}

bool FailHere(const std::string&)
{
    return false;
}

} // namespace

TEST(SaveFiles, WritesAtomicallyAndReadsBack)
{
    TempDir dir;
    const std::string path = dir.File("AreaData00.dat");
    uint8_t digest[16];
    ASSERT_EQ(WriteCheckedFileAtomic(path, Body(5000, 1), digest), 1);
    std::vector<uint8_t> body;
    uint8_t readDigest[16];
    ASSERT_EQ(ReadCheckedFileBody(path, body, readDigest), CheckedReadResult::Ok);
    EXPECT_EQ(body, Body(5000, 1));
    EXPECT_EQ(std::memcmp(digest, readDigest, 16), 0);
    EXPECT_EQ(CountFiles(dir.Path()), 1u);

    // A damaged byte or a short file is reported as damage, a missing file as such.
    std::vector<uint8_t> raw = ReadWholeFile(path);
    raw[100] ^= 1;
    WriteWholeFile(path, raw);
    EXPECT_EQ(ReadCheckedFileBody(path, body, readDigest), CheckedReadResult::Damaged);
    WriteWholeFile(path, std::vector<uint8_t>(raw.begin(), raw.begin() + 10));
    EXPECT_EQ(ReadCheckedFileBody(path, body, readDigest), CheckedReadResult::Damaged);
    EXPECT_EQ(ReadCheckedFileBody(dir.File("none.dat"), body, readDigest), CheckedReadResult::OpenFailed);
}

TEST(SaveFiles, FailedOrInterruptedSaveKeepsThePreviousFile)
{
    TempDir dir;
    const std::string path = dir.File("AreaData07.dat");
    uint8_t digest[16];
    ASSERT_EQ(WriteCheckedFileAtomic(path, Body(3000, 1), digest), 1);
    const std::vector<uint8_t> before = ReadWholeFile(path);

    // A failure just before the rename: result 0, nothing left behind.
    SetSaveFaultHook(FailHere);
    EXPECT_EQ(WriteCheckedFileAtomic(path, Body(4000, 2), digest), 0);
    SetSaveFaultHook(nullptr);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(CountFiles(dir.Path()), 1u);

    // The process killed between writing and renaming.
    EXPECT_EQ(InChild([&] {
        SetSaveFaultHook(KillHere);
        WriteCheckedFileAtomic(path, Body(4000, 3), digest);
        return 0;
    }),
        128 + SIGKILL);
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(CountFiles(dir.Path()), 2u); // the killed save's temporary file

    // A write error part way (the file-size limit makes write() fail with EFBIG).
    EXPECT_EQ(InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 2048, 2048 };
        setrlimit(RLIMIT_FSIZE, &limit);
        return WriteCheckedFileAtomic(path, Body(8000, 4), digest) == 0 ? 0 : 1;
    }),
        0);
    EXPECT_EQ(ReadWholeFile(path), before);
    std::vector<uint8_t> body;
    ASSERT_EQ(ReadCheckedFileBody(path, body, digest), CheckedReadResult::Ok);
    EXPECT_EQ(body, Body(3000, 1));

    // A folder that cannot be written fails cleanly too; the next save still works.
    EXPECT_EQ(WriteCheckedFileAtomic(dir.File("missing/AreaData00.dat"), Body(10, 5), digest), 0);
    WriteWholeFile(dir.File("AreaData07.dat.backup"), { 1 }); // not a leftover of a save
    ASSERT_EQ(WriteCheckedFileAtomic(path, Body(10, 6), digest), 1);
    ASSERT_EQ(ReadCheckedFileBody(path, body, digest), CheckedReadResult::Ok);
    EXPECT_EQ(body, Body(10, 6));
    // The next save removed the leftover and nothing else.
    EXPECT_EQ(CountFiles(dir.Path()), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir.File("AreaData07.dat.backup")));
}
