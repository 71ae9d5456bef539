// The data tool checks the pack's item and enemy lists against the records: a list that names an
// item or enemy no record holds stops the build with the list, table and level.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "support/TempDir.h"
#include "support/BuildPaths.h"

namespace fs = std::filesystem;

namespace {

int RunMkdata(const std::string& args, std::string& output)
{
    FILE* pipe = popen((std::string(MKDATA_EXE) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        output.append(buf, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Replaces the manifest line of `entry` in a copy of data-src.
void SetManifestLine(const std::string& src, const std::string& entry, const std::string& line)
{
    const std::string path = src + "/pack/manifest.txt";
    std::ifstream in(path);
    std::string text, l;
    while (std::getline(in, l))
        text += (l.rfind(entry + " ", 0) == 0 ? line : l) + "\n";
    in.close();
    std::ofstream(path, std::ios::trunc) << text;
}

} // namespace

TEST(PackListCheck, ListsNamingNoRecordFailTheBuild)
{
    struct Case {
        const char* entry;
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        // Category 13 holds 14 records: a 15th does not exist.
        {"ItemIdolSub.lst", "ItemIdolSub.lst items 1 13:15", "ItemIdolSub.lst: table 0 level 607: item 851982 has no record"},
        // The idols' second items must be category 13.
        {"ItemIdolSub.lst", "ItemIdolSub.lst items 1 12:3", "ItemIdolSub.lst: table 0 level 0: item 786432 is not of category 13"},
        {"Enemy.lst", "Enemy.lst enemies 6 1 320", "Enemy.lst: table 0 level 622: enemy 307 has no record"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::copy(std::string(SourceDir()) + "/data-src", dir.File("src"), fs::copy_options::recursive);
        SetManifestLine(dir.File("src"), c.entry, c.line);
        std::string out;
        EXPECT_EQ(RunMkdata("build " + dir.File("src") + " " + dir.File("out"), out), 1) << c.entry;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}
