// Building the data set twice gives the same files: the model packs with their generated tables, and
// the demo area and online-event worlds generated with the build's pack.
#include "support/TempDir.h"
#include "RunMkdata.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include "support/BuildPaths.h"

namespace {

// The build folder whose data and run-template files every fresh copy must match.
const std::string kBuild = BinaryDir();


// Both copies equal each other and the build's own file.
void ExpectSameFiles(const std::string& a, const std::string& b, const std::string& built)
{
    SCOPED_TRACE(built);
    const std::vector<uint8_t> first = ReadWholeFile(a);
    // An empty first copy fails the test, so an empty result cannot pass as matching copies.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, ReadWholeFile(b));
    EXPECT_EQ(first, ReadWholeFile(built));
}

} // namespace

TEST(Reproducible, ModelPacksAndTheirTablesAreTheSameEveryTime)
{
    TempDir dir;
    std::string out;
    const std::string models = std::string(SourceDir()) + "/data-src/models";
    for (const char* copy : { "a", "b" })
        ASSERT_EQ(
            RunMkdata("models " + models + " " + dir.File(copy) + " " + dir.File(copy) + "/Tables.cpp", out),
            0)
            << out;
    for (const char* pack : { "cmn", "gcmn", "skill" })
        ExpectSameFiles(dir.File("a/") + pack + ".bin", dir.File("b/") + pack + ".bin",
            kBuild + "/data/" + pack + ".bin");
    // The generated table source must also match the one the build compiled, under
    // generated/ModelPackTables.cpp.
    ExpectSameFiles(
        dir.File("a/Tables.cpp"), dir.File("b/Tables.cpp"), kBuild + "/generated/ModelPackTables.cpp");
}

TEST(Reproducible, TheDemoAreaAndOnlineEventWorldsAreTheSameEveryTime)
{
    TempDir dir;
    std::string out;
    const std::string pack = kBuild + "/data/pack.bin";
    for (const char* copy : { "a", "b" }) {
        // Both commands read the build's pack.bin, and each copy gets its own output folder.
        ASSERT_EQ(RunMkdata("demo-area " + dir.File(copy) + " " + pack, out), 0) << out;
        ASSERT_EQ(RunMkdata("online-events " + dir.File(copy) + "/OnlineEvent.dat " + pack, out), 0) << out;
    }
    // The demo-area output must match the build's run-template folder, including the two files of
    // save slot 0.
    for (const char* file : { "system.dat", "gamekif.dat", "save/AreaData00.dat", "save/Areakif00.dat" })
        ExpectSameFiles(dir.File("a/") + file, dir.File("b/") + file, kBuild + "/run-template/" + file);
    ExpectSameFiles(
        dir.File("a/OnlineEvent.dat"), dir.File("b/OnlineEvent.dat"), kBuild + "/data/OnlineEvent.dat");
}
