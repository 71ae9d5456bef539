// The built program on the headless road facing files that are not what they should be: every file
// the start reads replaced by a named pipe (the start ends at once, naming it, and writes nothing),
// gamekif.dat made write-protected before a stop that must save it (kept byte for byte, named, exit
// 3), a save slot that cannot be read (the file and the reason, once), and every file the start
// reads made unreadable (named with the reason, a data file not as missing).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "HostedRoadFixture.h"
#include "RunFolderChecks.h"
#include "app/ProgramExit.h"
#include "data/DataFileTables.h"
#include "data/TextTable.h"
#include "platform/Cp932.h"
#include "support/ChildProgram.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// The run folder of HostedRoad; the program's output and its runtime folder (the single-instance
// lock) outside it, so that a start that must write nothing can be seen to.
class HostileFiles : public hosted_road::HostedRoad {
protected:
    void TearDown() override
    {
        party.clear();
        child.Kill();
        HostedRoad::TearDown();
    }

    void StartChild()
    {
        child.setup.folder = dir;
        child.setup.environment = { { "XDG_RUNTIME_DIR", outside.Path() } };
        child.setup.stdoutPath = outside.File("stdout.txt");
        child.setup.stderrPath = outside.File("stderr.txt");
        ASSERT_TRUE(child.Start(std::string(BinaryDir()) + "/veldran", { "0" }));
    }

    // The program started on slot 0 and run to its end; its exit status, -1 if it still ran after
    // 20 seconds (it waits on something).
    int RunToEnd()
    {
        StartChild();
        const int status = child.WaitExit(20000);
        child.Kill();
        return status;
    }

    // The program started and its area registered with the test lobby.
    void StartRegisteredChild()
    {
        ServeLobby();
        ASSERT_NO_FATAL_FAILURE(StartChild());
        ASSERT_TRUE(WaitServed()) << Said();
    }

    std::string Said() const
    {
        return ReadFile(outside.File("stdout.txt")) + ReadFile(outside.File("stderr.txt"));
    }

    std::string Text(int32_t n) const
    {
        CTextTable texts;
        EXPECT_EQ(texts.Load(dir + "/data/text.bin"), 1);
        return plat::ToUtf8(texts.Get(n));
    }

    // `name` (below the run folder) made write-protected for everyone.
    void WriteProtect(const std::string& name)
    {
        fs::permissions(
            dir + "/" + name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    // SIGTERM stops the host with a save that must fail on `name`: the exit status says so, the file
    // is named and kept byte for byte, and it is still write-protected.
    void ExpectTheStopToKeep(const std::string& name, const std::vector<uint8_t>& old)
    {
        kill(child.Pid(), SIGTERM);
        party.clear();
        EXPECT_EQ(child.WaitExit(20000), kExitSaveFailed) << Said();
        const std::string said = Said();
        EXPECT_EQ(
            run_folder::CountOf(said, "Could not save " + dir + "/" + name + ": the file is write-protected"),
            1u)
            << said;
        EXPECT_NE(said.find("not saved"), std::string::npos) << said;
        EXPECT_EQ(ReadWholeFile(dir + "/" + name), old);
        EXPECT_EQ(fs::status(dir + "/" + name).permissions() & fs::perms::owner_write, fs::perms::none);
    }

    TempDir outside;
    ChildProgram child;
};

TEST_F(HostileFiles, AStartFileThatIsANamedPipeEndsTheStartAtOnceNamingItAndWritesNothing)
{
    std::vector<std::string> names
        = { "profile.ini", "system.dat", "gamekif.dat", "data/text.bin", "data/pack.bin" };
    for (const char* pack : kCheckedDataFileNames)
        names.push_back(std::string("data/") + pack);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        fs::rename(path, path + ".kept");
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        const run_folder::Snapshot before = run_folder::TakeSnapshot(dir);
        EXPECT_EQ(RunToEnd(), kExitFailed) << "a start that waits on the pipe is killed\n" << Said();
        const std::string said = Said();
        EXPECT_NE(said.find(name), std::string::npos) << said;
        // The settings files are named with what stands in their place, once; a data file in the
        // data-file check's words (changed).
        if (name.find('/') == std::string::npos) {
            const std::string line = "Could not read " + path + ": a named pipe, not a regular file";
            EXPECT_EQ(run_folder::CountOf(said, line), 1u) << said;
        }
        EXPECT_EQ(said.find("started"), std::string::npos) << said;
        EXPECT_EQ(run_folder::TakeSnapshot(dir), before) << "nothing is written";
        fs::remove(path);
        fs::rename(path + ".kept", path);
    }
}

// Without read permission (which the superuser does not need, so the host runs as an unprivileged
// user) a file the start reads is named with the system's reason, once, in the words of a file that
// could not be read: a data file that stands there is not missing.
TEST_F(HostileFiles, AStartFileThatCannotBeReadIsNamedWithItsReasonNotAsMissing)
{
    const std::string program = std::string(BinaryDir()) + "/veldran";
    if (geteuid() == 0) {
        if (!unprivileged::HandToNobody(dir) || !unprivileged::HandToNobody(outside.Path()))
            GTEST_SKIP() << "the run folder cannot be given to an unprivileged user here (a user namespace, say)";
        if (!unprivileged::CanRunAsNobody(program, dir))
            GTEST_SKIP() << "the program cannot run as an unprivileged user here";
        child.setup.beforeExec = unprivileged::DropToNobody;
    }
    // What text 16 (a missing data file) says after the file's name.
    const std::string missingText = Text(16);
    ASSERT_NE(missingText.find("%s"), std::string::npos);
    const std::string missingSaid = missingText.substr(missingText.find("%s") + 2);
    const std::vector<std::string> names = { "profile.ini", "system.dat", "gamekif.dat", "data/text.bin",
        "data/pack.bin", std::string("data/") + kCheckedDataFileNames[0] };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        fs::permissions(path, fs::perms::none);
        EXPECT_EQ(RunToEnd(), kExitFailed) << Said();
        const std::string said = Said();
        EXPECT_EQ(run_folder::CountOf(said, "Could not read " + path + ": Permission denied\n"), 1u) << said;
        EXPECT_EQ(said.find("missing"), std::string::npos) << said;
        EXPECT_EQ(said.find(missingSaid), std::string::npos) << said;
        EXPECT_EQ(said.find("started"), std::string::npos) << said;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                | fs::perms::others_read);
    }
}

TEST_F(HostileFiles, AStopOverAWriteProtectedVisitorDigestFileKeepsItAndExitsThree)
{
    // The member's visit changes the visitor data, whose digest the stop records in gamekif.dat.
    const std::vector<uint8_t> old = ReadWholeFile(dir + "/gamekif.dat");
    WriteProtect("gamekif.dat");
    ASSERT_NO_FATAL_FAILURE(StartRegisteredChild());
    ASSERT_NO_FATAL_FAILURE(JoinMember("Ann"));
    ExpectTheStopToKeep("gamekif.dat", old);
}

TEST_F(HostileFiles, ASlotThatCannotBeReadIsNamedWithItsReasonOnce)
{
    const std::string data = dir + "/save/AreaData00.dat";
    const std::string visitors = dir + "/save/Areakif00.dat";
    const std::vector<uint8_t> good = ReadWholeFile(data);
    const std::vector<uint8_t> goodVisitors = ReadWholeFile(visitors);
    struct Row {
        const char* what;
        std::function<void()> spoil;
        const char* line;
    };
    const Row rows[] = {
        { "missing", [&] { fs::remove(data); }, "save/AreaData00.dat: No such file or directory" },
        { "a folder",
            [&] {
                fs::remove(data);
                fs::create_directory(data);
            },
            "save/AreaData00.dat: a folder, not a regular file" },
        { "a named pipe",
            [&] {
                fs::remove(data);
                ASSERT_EQ(mkfifo(data.c_str(), 0644), 0);
            },
            "save/AreaData00.dat: a named pipe, not a regular file" },
        { "damaged",
            [&] {
                std::vector<uint8_t> bytes = good;
                bytes[40] ^= 1;
                WriteWholeFile(data, bytes);
            },
            "save/AreaData00.dat: the file is damaged (its digest does not match)" },
        { "damaged visitor file",
            [&] {
                std::vector<uint8_t> bytes = goodVisitors;
                bytes[30] ^= 1;
                WriteWholeFile(visitors, bytes);
            },
            "save/Areakif00.dat: the file is damaged (its digest does not match)" },
    };
    const std::string notRead = Text(66);
    ASSERT_FALSE(notRead.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.spoil();
        EXPECT_EQ(RunToEnd(), kExitFailed) << Said();
        const std::string said = Said();
        EXPECT_EQ(run_folder::CountOf(said, std::string("Could not read ") + row.line), 1u) << said;
        EXPECT_EQ(run_folder::CountOf(said, "Could not read "), 1u) << said;
        EXPECT_EQ(run_folder::CountOf(said, notRead), 1u) << said;
        fs::remove_all(data);
        WriteWholeFile(data, good);
        WriteWholeFile(visitors, goodVisitors);
    }
}

} // namespace
