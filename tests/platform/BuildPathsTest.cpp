// The test programs find their build and source trees from where they lie: the nearest
// CMakeCache.txt above them. A program that lies outside any build tree says so and fails at once,
// instead of searching for ever or making paths that start at the root.
#include "support/BuildPaths.h"
#include "support/Process.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>

namespace {

namespace fs = std::filesystem;

TEST(BuildPaths, TheProgramFindsTheTreesItWasBuiltIn)
{
    EXPECT_TRUE(fs::is_regular_file(BinaryDir() + "/CMakeCache.txt")) << BinaryDir();
    EXPECT_TRUE(fs::is_regular_file(SourceDir() + "/tests/platform/BuildPathsTest.cpp")) << SourceDir();
}

TEST(BuildPaths, TheNearestCacheAboveTheStartNamesTheTrees)
{
    TempDir build;
    build.Write(
        "CMakeCache.txt", "# a cache\nCMAKE_HOME_DIRECTORY:INTERNAL=/where/the/source/is\nOTHER:BOOL=ON\n");
    build.Write("tests/deep/keep", "");
    const std::optional<build_paths::Trees> trees = build_paths::FindFrom(build.File("tests/deep"));
    ASSERT_TRUE(trees.has_value());
    EXPECT_EQ(trees->binary, build.Path());
    EXPECT_EQ(trees->source, "/where/the/source/is");
}

// The temporary folder must have no CMakeCache.txt above it for the search to find none.
bool NoCacheAbove(const fs::path& start)
{
    for (fs::path dir = start;; dir = dir.parent_path()) {
        if (fs::exists(dir / "CMakeCache.txt"))
            return false;
        if (dir == dir.parent_path())
            return true;
    }
}

TEST(BuildPaths, OutsideAnyBuildTreeTheSearchEndsAtTheRootAndTheProgramFails)
{
    TempDir outside;
    if (!NoCacheAbove(outside.Path()))
        GTEST_SKIP() << "a CMakeCache.txt lies above " << outside.Path();
    EXPECT_FALSE(build_paths::FindFrom(outside.Path()).has_value());
    EXPECT_FALSE(build_paths::FindFrom(fs::path("/")).has_value());

    // This very program, copied out of its tree, fails with a line that says what it looked for
    // and from where.
    const std::string copy = outside.File("tests_platform");
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);
    const std::string err = outside.File("stderr");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        const int out = open("/dev/null", O_WRONLY);
        dup2(out, STDOUT_FILENO);
        execl(copy.c_str(), copy.c_str(), "--gtest_filter=BuildPaths.TheProgramFindsTheTreesItWasBuiltIn",
            static_cast<char*>(nullptr));
        static const char kNoExec[] = "exec refused\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kNoExec, sizeof kNoExec - 1);
        _exit(127);
    }
    const int status = WaitFor(child, kWaitMs);
    if (status == -1) {
        kill(child, SIGKILL);
        WaitFor(child, kWaitMs);
    }
    if (status == 127 && ReadFile(err) == "exec refused\n")
        GTEST_SKIP() << "programs cannot run from " << outside.Path() << " (mounted noexec?)";
    EXPECT_EQ(status, EXIT_FAILURE) << "the copy outside its tree did not fail (-1: it still ran)";
    EXPECT_NE(ReadFile(err).find("no CMakeCache.txt in " + outside.Path() + " or any folder above it"),
        std::string::npos)
        << ReadFile(err);
}

} // namespace
