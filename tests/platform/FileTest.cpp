/*
 * Tests the platform file layer against temporary folders. ResolvePath finds a path written in any
 * letter case, resolves relative paths from the working directory, and gives an empty string when
 * nothing matches. OpenFile accepts the same any-case paths. OpenRegularFileAnyCase and
 * WhyNotReplaceable are checked over regular files, a write-protected file, a missing path, a
 * named pipe, a folder, a socket and a device, comparing the refusal each one reports. Each test
 * makes its own TempDir, so the tests share no files.
 */
#include "support/TempDir.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TEST(File, ResolvePathFallsBackToAnyCase)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // Write returns the full path of the file it made, and the mixed case on disk is what the
    // other spellings below must reach.
    const std::string real = dir.Write("Data/Sub/File.TXT", "hello");
    // A folder resolves as well. A path through a missing folder, or one that treats a file as a
    // folder, gives the empty string.
    const struct {
        std::string asked;
        std::string expected;
    } cases[] = {
        {real, real},                                  // exists as given
        {dir / "data/sub/file.txt", real},
        {dir / "DATA/SUB/FILE.txt", real},
        {dir / "data/sub", dir / "Data/Sub"},
        {dir / "data/other/file.txt", ""},
        {dir / "data/sub/file.txt/more", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::ResolvePath(c.asked), c.expected) << c.asked;

    // DATA/sub/file.txt reaches Data/Sub/File.TXT, so the five bytes of hello are read back.
    FILE* f = plat::OpenFile(dir / "DATA/sub/file.txt", "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is zeroed and three bytes longer than the content, so it stays terminated for
    // EXPECT_STREQ.
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(plat::OpenFile(dir / "data/none.txt", "rb"), nullptr);
}

TEST(File, RelativePathsResolveFromTheWorkingDirectory)
{
    TempDir dir;
    dir.Write("Data/Pack.BIN", "x");
    // The working directory is restored before any expectation runs, so later tests do not run
    // from the temporary folder.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const std::string resolved = plat::ResolvePath("data/pack.bin");
    const std::string missing = plat::ResolvePath("data/none.bin");
    const std::string empty = plat::ResolvePath("");
    ASSERT_EQ(chdir(previous), 0);
    // A relative request gives a relative answer in the case found on disk, not an absolute path.
    EXPECT_EQ(resolved, "Data/Pack.BIN");
    EXPECT_EQ(missing, "");
    EXPECT_EQ(empty, "");
}

namespace {

// A socket file bound at `path`; the descriptor, or -1.
int BindSocketFile(const std::string& path)
{
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for a terminator, so a path of exactly its size is refused; the zeroed
    // address supplies that terminator.
    if (s < 0 || path.size() >= sizeof address.sun_path)
        return -1;
    path.copy(address.sun_path, path.size());
    // bind creates the socket file on disk, and that file is what the rows below probe.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

} // namespace

// Reading opens only a regular file, and never waits: a named pipe nobody writes would block an
// ordinary open for ever. Saving keeps what it must not replace.
TEST(File, OnlyARegularFileIsOpenedForReadingOrReplaced)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string file = dir.Write("Profile.INI", "x");
    const std::string readOnly = dir.Write("gamekif.dat", "x");
    // Only the read bits remain, so the file still opens for reading but may not be replaced.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0644), 0);
    fs::create_directories(dir.File("folder"));
    const int socketFile = BindSocketFile(dir.File("socket"));
    ASSERT_GE(socketFile, 0);
    struct Row {
        std::string path;
        bool opens;
        bool missing;
        // Empty when the path opens.
        const char* reason; // why it is not opened
        const char* notReplaced; // why a save must not replace it; "" when it may
    };
    // Only the absent path is a refusal flagged missing, and it may still be replaced by a save.
    // Every other refusal names a kind that is not a regular file, and that same text is also why
    // a save must not replace it.
    const Row rows[] = {
        { file, true, false, "", "" },
        { dir.File("profile.ini"), true, false, "", "" }, // any case
        { readOnly, true, false, "", "the file is write-protected" },
        { dir.File("absent"), false, true, "No such file or directory", "" },
        { dir.File("pipe"), false, false, "a named pipe, not a regular file", "a named pipe, not a regular file" },
        { dir.File("folder"), false, false, "a folder, not a regular file", "a folder, not a regular file" },
        { dir.File("socket"), false, false, "a socket, not a regular file", "a socket, not a regular file" },
        { "/dev/null", false, false, "a device, not a regular file", "a device, not a regular file" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // The refusal is filled only when the open fails, so its fields are checked only then.
        plat::FileRefusal refusal;
        const int fd = plat::OpenRegularFileAnyCase(row.path, &refusal);
        EXPECT_EQ(fd >= 0, row.opens);
        if (fd >= 0) {
            close(fd);
        } else {
            EXPECT_EQ(refusal.missing, row.missing);
            EXPECT_EQ(refusal.reason, row.reason);
            // notRegular must be set exactly when the reason contains the words not a regular.
            EXPECT_EQ(refusal.notRegular, std::string(row.reason).find("not a regular") != std::string::npos);
        }
        // This is checked whether or not the open succeeded, so the write-protected file, which
        // opens, still reports why it must not be replaced.
        EXPECT_EQ(plat::WhyNotReplaceable(row.path), row.notReplaced);
        // OpenFile must agree with OpenRegularFileAnyCase on every row, including refusing the
        // pipe without waiting.
        FILE* f = plat::OpenFile(row.path, "rb");
        EXPECT_EQ(f != nullptr, row.opens);
        if (f != nullptr)
            std::fclose(f);
    }
    close(socketFile);
}
