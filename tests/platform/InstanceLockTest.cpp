#include "support/TempDir.h"
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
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
