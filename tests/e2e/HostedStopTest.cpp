// The built program hosting the demo area on the headless road, stopped by signals: a stop whose
// save cannot be written (a file-size limit, a read-only save folder, a write-protected visitor
// file), the signals of one burst,
// a second signal a second and a half after the first, and the host's log with each line once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "HostedRoadFixture.h"
#include "RunFolderChecks.h"
#include "area/AreaData.h"
#include "data/TextTable.h"
#include "platform/Cp932.h"
#include "support/ChildProgram.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSaveFailedStatus = 3;

class HostedStop : public hosted_road::HostedRoad {
protected:
    void TearDown() override
    {
        party.clear();
        child.Kill();
        HostedRoad::TearDown();
    }

    // The program started in the run folder as HostedRoad::Start does, with `beforeExec` run in the
    // child first, and registered with the test lobby.
    void StartRegisteredChild(const std::function<bool()>& beforeExec = {})
    {
        child.setup.folder = dir;
        child.setup.environment = { { "XDG_RUNTIME_DIR", dir } };
        child.setup.stdoutPath = dir + "/stdout.txt";
        child.setup.stderrPath = dir + "/stderr.txt";
        child.setup.beforeExec = beforeExec;
        ServeLobby();
        ASSERT_TRUE(child.Start(Program(), { "0" }));
        ASSERT_TRUE(WaitServed()) << Out() << ReadFile(dir + "/stderr.txt");
    }

    static std::string Program() { return std::string(BinaryDir()) + "/veldran"; }

    std::string Text(int32_t n)
    {
        CTextTable texts;
        EXPECT_EQ(texts.Load(dir + "/data/text.bin"), 1);
        return plat::ToUtf8(texts.Get(n));
    }

    // Files a save left beside the one it meant to write.
    std::vector<std::string> TemporaryFiles()
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    // A member joins (the visitor data the stop saves changes), SIGTERM stops the host and the
    // member leaves at the warning; the save fails for `reason`: the old visitor file stays byte for
    // byte, no temporary file is left, the lobby is told goodbye, the log names the file and the
    // exit status is not 0.
    void ExpectTheStopsSaveToFail(const std::function<bool()>& beforeExec, const std::string& reason)
    {
        const std::vector<uint8_t> oldVisitors = ReadWholeFile(dir + "/save/Areakif00.dat");
        const std::vector<uint8_t> oldKif = ReadWholeFile(dir + "/gamekif.dat");
        ASSERT_FALSE(oldVisitors.empty());
        ASSERT_NO_FATAL_FAILURE(StartRegisteredChild(beforeExec));
        ASSERT_NO_FATAL_FAILURE(JoinMember("Ann"));
        kill(child.Pid(), SIGTERM);
        party.clear();
        EXPECT_EQ(child.WaitExit(kWaitMs), kSaveFailedStatus) << Out();
        EXPECT_EQ(ReadWholeFile(dir + "/save/Areakif00.dat"), oldVisitors);
        EXPECT_EQ(ReadWholeFile(dir + "/gamekif.dat"), oldKif);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string> {});
        EXPECT_TRUE(lobby.CollectUntilClosed()) << "the host's end closes its lobby link";
        const std::vector<uint16_t> families = lobby.Families();
        EXPECT_NE(std::find(families.begin(), families.end(), 0x7019), families.end()) << "the lobby is told";
        const std::string out = Out();
        // The file, named from the run folder, leads a line of its own and the reason follows.
        EXPECT_EQ(run_folder::CountOfLines(out, { "Could not save save/Areakif00.dat:", reason }), 1u) << out;
        EXPECT_NE(out.find(Text(62)), std::string::npos) << "the save failed (text 62)\n" << out;
        EXPECT_NE(out.find("not saved"), std::string::npos) << out;
    }

    ChildProgram child;
};

TEST_F(HostedStop, AStopPastTheFileSizeLimitKeepsTheOldSaveAndExitsNonZero)
{
    // The visitor file is 97 bytes: its new copy passes the header and fails in its body. Without
    // SIGXFSZ ignored the write would kill the host there.
    ExpectTheStopsSaveToFail(
        [] {
            const rlimit limit { 64, 64 };
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        "File too large");
}

TEST_F(HostedStop, AStopIntoAReadOnlySaveFolderKeepsTheOldSaveAndExitsNonZero)
{
    std::function<bool()> beforeExec;
    if (geteuid() == 0) {
        // The superuser writes into a read-only folder: the host runs as an unprivileged user that
        // owns the run folder.
        if (!unprivileged::HandToNobody(dir))
            GTEST_SKIP() << "the run folder cannot be given to an unprivileged user here";
        if (!unprivileged::CanRunAsNobody(Program(), dir))
            GTEST_SKIP() << "the program cannot run as an unprivileged user here";
        beforeExec = unprivileged::DropToNobody;
    }
    fs::permissions(dir + "/save",
        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec
            | fs::perms::others_read | fs::perms::others_exec);
    ExpectTheStopsSaveToFail(beforeExec, "Permission denied");
    fs::permissions(dir + "/save", fs::perms::owner_all);
}

TEST_F(HostedStop, AStopOverAWriteProtectedVisitorFileKeepsItAndExitsNonZero)
{
    fs::permissions(
        dir + "/save/Areakif00.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ExpectTheStopsSaveToFail({}, "the file is write-protected");
}

TEST_F(HostedStop, TheSignalsOfOneBurstAreOneStopWithItsSave)
{
    // `timeout` signals the host and then its process group a few milliseconds later.
    ASSERT_NO_FATAL_FAILURE(StartRegisteredChild());
    ASSERT_NO_FATAL_FAILURE(JoinMember("Ann"));
    kill(child.Pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child.Pid(), SIGTERM);
    party.clear();
    EXPECT_EQ(child.WaitExit(kWaitMs), 0) << Out();
    LoadSettings();
    CAreaData saved;
    ASSERT_EQ(saved.LoadAreaData(0), 1) << saved.GetLoadFailure();
    EXPECT_EQ(saved.VisitorLog1().RecordVisitNow(VisitorInfo {}), 2u) << "the stop saved Ann's visit";
}

TEST_F(HostedStop, ASecondSignalASecondAndAHalfLaterEndsTheHostAtOnce)
{
    // Ann stays and ignores the warning, so the stop waits for her when the second signal comes.
    ASSERT_NO_FATAL_FAILURE(StartRegisteredChild());
    ASSERT_NO_FATAL_FAILURE(JoinMember("Ann"));
    kill(child.Pid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(child.Pid(), SIGINT);
    EXPECT_EQ(child.WaitExit(kWaitMs), 128 + SIGINT) << Out();
}

TEST_F(HostedStop, EachLineOfTheHostsLogComesOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartRegisteredChild());
    ASSERT_NO_FATAL_FAILURE(JoinMember("Ann"));
    kill(child.Pid(), SIGTERM);
    party.clear();
    ASSERT_EQ(child.WaitExit(kWaitMs), 0) << Out();
    const std::string out = Out();
    // The login's progress texts (logged and shown) and the entering player (shown and logged).
    for (int32_t n : { 42, 44, 46, 47, 50, 51, 53, 538 }) {
        const std::string text = Text(n);
        ASSERT_FALSE(text.empty()) << n;
        size_t count = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
            ++count;
        EXPECT_EQ(count, 1u) << n << " " << text << "\n" << out;
    }
    // No line repeats the one before it with a prefix of its own.
    std::istringstream lines(out);
    std::string line, previous;
    while (std::getline(lines, line)) {
        for (const char* prefix : { "wait: ", "status: ", "lobby: " }) {
            const std::string p = prefix;
            if (line.compare(0, p.size(), p) == 0) {
                EXPECT_NE(line.substr(p.size()), previous) << out;
            }
            if (previous.compare(0, p.size(), p) == 0) {
                EXPECT_NE(previous.substr(p.size()), line) << out;
            }
        }
        previous = line;
    }
}

} // namespace
