#include "support/TempDir.h"
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(InstanceLock, SecondProcessWaitsUntilTheHolderIsKilled)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first copy: takes the lock and holds it until it is killed.
        plat::InstanceLock lock;
        const char result = lock.Acquire("veldran", dir.Path()) ? '1' : '0';
        if (write(ready[1], &result, 1) != 1 || result != '1')
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    close(ready[0]);
    ASSERT_EQ(result, '1');

    plat::InstanceLock second;
    EXPECT_FALSE(second.Acquire("veldran", dir.Path()));
    EXPECT_FALSE(second.IsHeld());

    // A copy that dies without cleaning up must not block the next start.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(second.Acquire("veldran", dir.Path()));
    EXPECT_TRUE(second.IsHeld());
}

TEST(InstanceLock, ReleaseLetsTheNextHolderIn)
{
    TempDir dir;
    plat::InstanceLock first, second;
    ASSERT_TRUE(first.Acquire("veldran", dir.Path()));
    EXPECT_TRUE(first.Acquire("veldran", dir.Path())); // taking it again is a no-op
    EXPECT_FALSE(second.Acquire("veldran", dir.Path()));
    EXPECT_EQ(second.GetError(), 0) << "held by another is no error";
    EXPECT_TRUE(second.Acquire("other", dir.Path()));  // names are independent
    second.Release();
    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(second.Acquire("veldran", dir.Path()));
    // A folder that does not exist, or a file in its place, is a failure with its reason, not a crash.
    plat::InstanceLock third;
    EXPECT_FALSE(third.Acquire("veldran", dir / "missing"));
    EXPECT_EQ(third.GetError(), ENOENT);
    EXPECT_EQ(third.GetDirectory(), dir / "missing");
    const std::string file = dir.Write("a-file", "x");
    EXPECT_FALSE(third.Acquire("veldran", file));
    EXPECT_EQ(third.GetError(), ENOTDIR);
}

// The lock file of this user that this user may not write: the failure names the file, and no
// other owner.
TEST(InstanceLock, AnUnwritableLockFileOfThisUserHasNoOtherOwner)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser opens a read-only file of its own";
    TempDir dir;
    const std::string file = dir.Write("veldran.lock", "");
    ASSERT_EQ(chmod(file.c_str(), 0400), 0);
    plat::InstanceLock lock;
    EXPECT_FALSE(lock.Acquire("veldran", dir.Path()));
    EXPECT_EQ(lock.GetError(), EACCES);
    EXPECT_EQ(lock.GetPath(), file);
    EXPECT_EQ(lock.GetForeignOwner(), "");
}

// The superuser's lock file (left by a run with sudo) in a folder another user may enter: that
// user cannot open it, and the failure names its owner.
TEST(InstanceLock, ALockFileOfAnotherUserNamesItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a lock file of another user needs the superuser to set up";
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string file = dir.Write("veldran.lock", "");
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user: what the lock says of its failure, or nothing when the user cannot be had.
        std::string said;
        if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) {
            plat::InstanceLock lock;
            const bool taken = lock.Acquire("veldran", dir.Path());
            said = std::to_string(taken) + " " + std::to_string(lock.GetError()) + " " + lock.GetPath() + " "
                + lock.GetForeignOwner();
        }
        const bool written = write(answer[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(written ? 0 : 1);
    }
    close(answer[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    close(answer[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (said.empty())
        GTEST_SKIP() << "no other user can be had here (a user namespace, say)";
    EXPECT_EQ(said, "0 " + std::to_string(EACCES) + " " + file + " root");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
}
