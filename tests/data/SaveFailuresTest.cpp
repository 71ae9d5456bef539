// A failed save says which file and why, once, named from the run folder (the working directory)
// in lines the console's log window shows whole, and the file counts as unsaved until a save of it
// succeeds. A write-protected file, or one that is not a regular file, is never replaced, and a set
// of files is checked for such a file before any of it is written.
#include "data/SaveFailures.h"
#include "data/CheckedFile.h"
#include "platform/Log.h"
#include "support/TempDir.h"
#include "support/WorkingDirectory.h"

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
    // The files are saved in the folder the program runs in.
    InWorkingDirectory inDir { dir.Path() };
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
        std::vector<std::string> said;
    };
    const Row rows[] = {
        { inFolder, nullptr, { "Could not save Areakif00.dat:", "a folder, not a regular file" } },
        { noFolder, nullptr, { "Could not save missing/AreaData00.dat:", "No such file or directory" } },
        { dir.File("system.dat"), RefuseHere, { "Could not save system.dat: Input/output error" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        lines.clear();
        SetSaveFaultHook(row.hook);
        EXPECT_EQ(WriteCheckedFileAtomic(row.path, body), 0);
        SetSaveFaultHook(nullptr);
        EXPECT_EQ(lines, row.said);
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
    const std::vector<std::string> keptSaid
        = { "Could not save gamekif.dat:", "the file is write-protected" };
    const std::vector<std::string> pipeSaid
        = { "Could not save system.dat:", "a named pipe, not a regular file" };
    struct Row {
        std::string path;
        std::vector<std::string> said;
    };
    // The superuser would be let write the read-only file: the rule reads its mode bits.
    const Row rows[] = { { kept, keptSaid }, { pipe, pipeSaid } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        lines.clear();
        EXPECT_EQ(WriteCheckedFileAtomic(row.path, body), 0);
        EXPECT_EQ(lines, row.said);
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
    std::vector<std::string> both = keptSaid;
    both.insert(both.end(), pipeSaid.begin(), pipeSaid.end());
    EXPECT_EQ(lines, both);
    lines.clear();
    EXPECT_EQ(CheckSaveSet({ missing, writable }), 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(GetUnsavedFiles(), (std::vector<std::string> { kept, pipe }));

    // Once the user allows it, the file is saved.
    fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(WriteCheckedFileAtomic(kept, body), 1);
    EXPECT_EQ(GetUnsavedFiles(), std::vector<std::string> { pipe });
}

// Whatever the run folder's depth, the first line names the file and the next the reason, none
// wider than the log window shows; a file outside the run folder keeps its whole path, broken at
// its slashes, and a folder whose name only begins like the run folder's is outside it.
TEST_F(SaveFailures, ASaveFailureIsNamedFromTheRunFolderInLinesTheLogShowsWhole)
{
    const std::string outside = "/a/folder/outside/of/the/run/folder/that/holds/a/settings/file/system.dat";
    const std::string reason = "system.dat is damaged, so the slot's digests cannot be recorded";
    struct Row {
        std::string path;
        std::string reason;
        std::vector<std::string> said;
    };
    const Row rows[] = {
        { dir.File("save/AreaData00.dat"), "the file is write-protected",
            { "Could not save save/AreaData00.dat:", "the file is write-protected" } },
        { "save/AreaData00.dat", "Permission denied",
            { "Could not save save/AreaData00.dat:", "Permission denied" } },
        { dir.File("gamekif.dat"), reason,
            { "Could not save gamekif.dat:", "system.dat is damaged, so the slot's digests",
                "cannot be recorded" } },
        { outside, "Permission denied",
            { "Could not save", "/a/folder/outside/of/the/run/folder/that/",
                "holds/a/settings/file/system.dat:", "Permission denied" } },
        { dir.Path() + "x/system.dat", "Permission denied", {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        lines.clear();
        ReportSaveFailure(row.path, row.reason);
        if (row.path.starts_with(dir.Path() + "x")) {
            // The temporary folder's depth decides where the lines break: the whole path is there.
            std::string joined;
            for (const std::string& line : lines)
                joined += line;
            std::erase(joined, ' ');
            EXPECT_NE(joined.find(row.path + ":"), std::string::npos) << joined;
        } else {
            EXPECT_EQ(lines, row.said);
        }
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), plat::kLogShownBytes) << line;
        }
    }
}

} // namespace
