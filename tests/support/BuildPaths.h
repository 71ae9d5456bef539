#pragma once
// The source tree and the build tree of the running test program, found at run time: the program
// lives somewhere under the build tree, whose CMakeCache.txt names the source tree. Keeping the paths
// out of the compile commands lets another clone on the same machine reuse the compiled tests.
#include <filesystem>
#include <fstream>
#include <string>

namespace build_paths {

struct Trees {
    std::string source;
    std::string binary;
};

inline Trees Find()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    Trees trees;
    for (fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path(); !ec && !dir.empty();
         dir = dir.parent_path()) {
        std::ifstream cache(dir / "CMakeCache.txt");
        if (!cache)
            continue;
        trees.binary = dir.string();
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);)
            if (line.compare(0, key.size(), key) == 0)
                trees.source = line.substr(key.size());
        break;
    }
    return trees;
}

inline const Trees& Get()
{
    static const Trees trees = Find();
    return trees;
}

} // namespace build_paths

inline const std::string& SourceDir() { return build_paths::Get().source; }
inline const std::string& BinaryDir() { return build_paths::Get().binary; }
