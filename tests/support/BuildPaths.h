#pragma once
// The source tree and the build tree of the running test program, found at run time: the program
// lives somewhere under the build tree, whose CMakeCache.txt names the source tree. Keeping the paths
// out of the compile commands lets another clone on the same machine reuse the compiled tests.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace build_paths {

struct Trees {
    std::string source;
    std::string binary;
};

// The trees of the build whose CMakeCache.txt lies in `start` or the nearest folder above it;
// nothing when no folder up to the root holds one.
inline std::optional<Trees> FindFrom(const std::filesystem::path& start)
{
    namespace fs = std::filesystem;
    for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
        std::ifstream cache(dir / "CMakeCache.txt");
        if (cache) {
            Trees trees;
            trees.binary = dir.string();
            const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
            for (std::string line; std::getline(cache, line);)
                if (line.compare(0, key.size(), key) == 0)
                    trees.source = line.substr(key.size());
            return trees;
        }
        // The root is its own parent.
        if (dir == dir.parent_path())
            break;
    }
    return std::nullopt;
}

// Every path a test makes from the trees would otherwise start at the root (and a test that writes
// there as root would write into /): a program outside its build tree says so and ends, failing.
[[noreturn]] inline void Missing(const std::string& why)
{
    std::fflush(stdout);
    std::fprintf(stderr, "The test program cannot find its build tree: %s\n", why.c_str());
    std::_Exit(EXIT_FAILURE);
}

inline Trees FindOrEnd()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        Missing("/proc/self/exe cannot be read (" + ec.message() + ")");
    const std::string from = self.parent_path().string();
    const std::optional<Trees> trees = FindFrom(self.parent_path());
    if (!trees)
        Missing("no CMakeCache.txt in " + from + " or any folder above it");
    if (trees->source.empty())
        Missing(trees->binary + "/CMakeCache.txt has no CMAKE_HOME_DIRECTORY (looked from " + from + ")");
    return *trees;
}

inline const Trees& Get()
{
    static const Trees trees = FindOrEnd();
    return trees;
}

} // namespace build_paths

inline const std::string& SourceDir() { return build_paths::Get().source; }
inline const std::string& BinaryDir() { return build_paths::Get().binary; }
