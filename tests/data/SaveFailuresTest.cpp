// A failed save says which file and why, once, and the file counts as unsaved until a save of it
// succeeds. A write-protected file, or one that is not a regular file, is never replaced, and a set
// of files is checked for such a file before any of it is written.
#include "data/SaveFailures.h"
#include "data/CheckedFile.h"
#include "platform/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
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
        { inFolder, nullptr, "a folder, not a regular file" },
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

TEST_F(SaveFailures, AWriteProtectedFileOrANamedPipeIsKeptAndTheSaveFails)
{
    namespace fs = std::filesystem;
    const std::vector<uint8_t> body { 'n', 'e', 'w' };
    const std::string kept = dir.Write("gamekif.dat", "old bytes");
    const std::string pipe = dir.File("system.dat");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(kept, readOnly);
    struct Row {
        std::string path;
        const char* reason;
    };
    // The superuser would be let write the read-only file: the rule reads its mode bits.
    const Row rows[] = {
        { kept, "the file is write-protected" },
        { pipe, "a named pipe, not a regular file" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        lines.clear();
        EXPECT_EQ(WriteCheckedFileAtomic(row.path, body), 0);
        EXPECT_EQ(lines, std::vector<std::string> { "Could not save " + row.path + ": " + row.reason });
    }
    EXPECT_EQ(GetUnsavedFiles(), (std::vector<std::string> { kept, pipe }));
    const std::vector<uint8_t> oldBytes { 'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's' };
    EXPECT_EQ(ReadWholeFile(kept), oldBytes);
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, readOnly) << "still write-protected";
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(CountFiles(dir.Path()), 1u) << "no temporary file is left";

    // A set of files checked before any is written: each that would be kept is named, and one that
    // is missing (it can be made) or writable holds nothing back.
    const std::string writable = dir.Write("Areakif00.dat", "x");
    const std::string missing = dir.File("AreaData00.dat");
    lines.clear();
    EXPECT_EQ(CheckSaveSet({ missing, kept, writable, pipe }), 0);
    EXPECT_EQ(lines,
        (std::vector<std::string> { "Could not save " + kept + ": the file is write-protected",
            "Could not save " + pipe + ": a named pipe, not a regular file" }));
    lines.clear();
    EXPECT_EQ(CheckSaveSet({ missing, writable }), 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(GetUnsavedFiles(), (std::vector<std::string> { kept, pipe }));

    // Once the user allows it, the file is saved.
    fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(WriteCheckedFileAtomic(kept, body), 1);
    EXPECT_EQ(GetUnsavedFiles(), std::vector<std::string> { pipe });
}

} // namespace
