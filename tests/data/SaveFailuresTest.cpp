// A failed save says which file and why, once, and the file counts as unsaved until a save of it
// succeeds.
#include "data/SaveFailures.h"
#include "data/CheckedFile.h"
#include "platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

bool RefuseHere(const std::string&)
{
    return false;
}

class SaveFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetUnsavedFiles();
        plat::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override
    {
        plat::SetLogSink({});
        SetSaveFaultHook(nullptr);
        ForgetUnsavedFiles();
    }

    TempDir dir;
    std::vector<std::string> lines;
};

TEST_F(SaveFailures, EachFailedSaveNamesItsFileAndReasonAndStaysListedUntilItSaves)
{
    const std::vector<uint8_t> body { 'a', 'b', 'c' };
    const std::string inFolder = dir.File("Areakif00.dat");
    std::filesystem::create_directories(inFolder); // a folder where the file belongs
    const std::string noFolder = dir.File("missing/AreaData00.dat");
    struct Row {
        std::string path;
        SaveFaultHook hook;
        const char* reason;
    };
    const Row rows[] = {
        { inFolder, nullptr, "Is a directory" },
        { noFolder, nullptr, "No such file or directory" },
        { dir.File("system.dat"), RefuseHere, "Input/output error" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        lines.clear();
        SetSaveFaultHook(row.hook);
        EXPECT_EQ(WriteCheckedFileAtomic(row.path, body), 0);
        SetSaveFaultHook(nullptr);
        EXPECT_EQ(lines, std::vector<std::string> { "Could not save " + row.path + ": " + row.reason });
    }
    EXPECT_EQ(GetUnsavedFiles(), (std::vector<std::string> { inFolder, noFolder, dir.File("system.dat") }));
    // Nothing but the folder in the file's place is left: no temporary file.
    EXPECT_EQ(CountFiles(dir.Path()), 0u);

    // A later save of the same file takes it off the list, quietly.
    lines.clear();
    std::filesystem::remove(inFolder);
    EXPECT_EQ(WriteCheckedFileAtomic(inFolder, body), 1);
    EXPECT_EQ(WriteCheckedFileAtomic(dir.File("system.dat"), body), 1);
    EXPECT_EQ(GetUnsavedFiles(), std::vector<std::string> { noFolder });
    EXPECT_TRUE(lines.empty());
    // A second failure of a listed file lists it once.
    EXPECT_EQ(WriteCheckedFileAtomic(noFolder, body), 0);
    EXPECT_EQ(GetUnsavedFiles(), std::vector<std::string> { noFolder });
}

} // namespace
