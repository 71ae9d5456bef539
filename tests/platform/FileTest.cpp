#include "support/TempDir.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

TEST(File, ResolvePathFallsBackToAnyCase)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string real = dir.Write("Data/Sub/File.TXT", "hello");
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

    FILE* f = plat::OpenFile(dir / "DATA/sub/file.txt", "rb");
    ASSERT_NE(f, nullptr);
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
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const std::string resolved = plat::ResolvePath("data/pack.bin");
    const std::string missing = plat::ResolvePath("data/none.bin");
    const std::string empty = plat::ResolvePath("");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(resolved, "Data/Pack.BIN");
    EXPECT_EQ(missing, "");
    EXPECT_EQ(empty, "");
}
