// The built program on the headless road in a run folder made from the data set, without a lobby
// (one that is not there at all where a test needs it): the command line, damaged data files,
// profile.ini ports, the single-instance lock, save slots that cannot be read and an unreachable
// lobby. Each start that must fail leaves the run folder as it was.
#include "RunFolderChecks.h"
#include "data/TextTable.h"
#include "platform/Cp932.h"
#include "platform/InstanceLock.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/BuildPaths.h"
#include "support/ChildProgram.h"
#include "support/ClientPort.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A loopback port nobody listens on: bound once and let go.
uint16_t ClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

// A run folder made from the build's run template and data set, the program's output and its
// runtime folder (the single-instance lock) beside it.
class HeadlessHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string build = BinaryDir();
        fs::copy(build + "/run-template", run.Path(), fs::copy_options::recursive);
        fs::copy(build + "/data", run.File("data"), fs::copy_options::recursive);
        fs::create_directories(outside.File("runtime"));
        WriteProfile("PORT=20042\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" + std::to_string(ClosedPort()) + "\n");
        ASSERT_EQ(texts.Load(run.File("data/text.bin")), 1);
    }

    void WriteProfile(const std::string& veldranKeys)
    {
        std::ofstream(run.File("profile.ini")) << "[VELDRAN]\n" << veldranKeys;
    }

    // Runs the program to its end (at most 20 s) and returns its exit status.
    int Run(const std::vector<std::string>& args, const std::string& runtime = "")
    {
        ChildProgram child;
        child.setup.folder = run.Path();
        child.setup.environment
            = { { "XDG_RUNTIME_DIR", runtime.empty() ? outside.File("runtime") : runtime } };
        child.setup.stdoutPath = outside.File("stdout.txt");
        child.setup.stderrPath = outside.File("stderr.txt");
        if (!child.Start(std::string(BinaryDir()) + "/veldran", args))
            return -2;
        const int status = child.WaitExit(kWaitMs);
        child.Kill();
        return status;
    }

    std::string Out() const { return ReadFile(outside.File("stdout.txt")); }
    std::string Err() const { return ReadFile(outside.File("stderr.txt")); }
    // A text of the data set's table, in UTF-8 as the program prints it.
    std::string Text(int32_t n) const { return plat::ToUtf8(texts.Get(n)); }

    TempDir run;
    TempDir outside;
    CTextTable texts;
};

TEST_F(HeadlessHost, TheCommandLineGivesTheUsageOrRefusesWhatItDoesNotTake)
{
    struct Row {
        std::vector<std::string> args;
        int status;
        bool usageOnStdout; // else on standard error
        const char* said; // besides the usage, or null
    };
    const Row rows[] = {
        { { "--help" }, 0, true, nullptr },
        { { "-h" }, 0, true, nullptr },
        { { "0", "extra" }, 2, false, "\"extra\"" },
        { { "--help", "extra" }, 2, false, "\"extra\"" },
        { { "--bogus" }, 2, false, "\"--bogus\"" },
        { { "abc" }, 2, false, "a save slot from 0 to 99, not \"abc\"" },
        { { "100" }, 2, false, "a save slot from 0 to 99, not \"100\"" },
    };
    const run_folder::Snapshot before = run_folder::TakeSnapshot(run.Path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.front());
        EXPECT_EQ(Run(row.args), row.status) << Err();
        const std::string usage = row.usageOnStdout ? Out() : Err();
        const bool slotOnly
            = row.said != nullptr && std::string(row.said).find("save slot") != std::string::npos;
        if (!slotOnly) {
            EXPECT_NE(usage.find("Usage: veldran [SLOT]"), std::string::npos) << usage;
            for (const char* part :
                { "VELDRAN_VIDEO=null", "profile.ini", "[VELDRAN]", "LOBBY_PORT", "0 to 99" })
                EXPECT_NE(usage.find(part), std::string::npos) << part;
        }
        if (row.said != nullptr) {
            EXPECT_NE(Err().find(row.said), std::string::npos) << Err();
        }
        if (row.usageOnStdout) {
            EXPECT_EQ(Err(), "");
        }
    }
    EXPECT_EQ(run_folder::TakeSnapshot(run.Path()), before) << "a refused command line writes nothing";
}

TEST_F(HeadlessHost, AMissingOrChangedDataFileEndsTheStartNamingItAndWritesNothing)
{
    // text.bin and pack.bin check their own digests, the model packs the program's built-in ones.
    const char* names[]
        = { "text.bin", "pack.bin", "enemy.bin", "field.bin", "demo.bin", "town.bin", "boss.bin" };
    for (const char* name : names) {
        const std::string path = run.File(std::string("data/") + name);
        const std::vector<uint8_t> good = ReadWholeFile(path);
        for (const bool missing : { true, false }) {
            SCOPED_TRACE(std::string(name) + (missing ? " missing" : " changed"));
            std::vector<uint8_t> changed = good;
            changed.push_back(0x5A);
            if (missing)
                fs::remove(path);
            else
                WriteWholeFile(path, changed);
            const run_folder::Snapshot before = run_folder::TakeSnapshot(run.Path());
            EXPECT_EQ(Run({ "0" }), 1);
            EXPECT_NE(Err().find(std::string("data/") + name), std::string::npos) << Err();
            EXPECT_EQ(Out().find("started"), std::string::npos) << Out();
            EXPECT_EQ(run_folder::TakeSnapshot(run.Path()), before) << "nothing is written";
            WriteWholeFile(path, good);
        }
    }
}

TEST_F(HeadlessHost, ProfilePortsAreReadAsWholeNumbersNeverWrapped)
{
    const std::string lobby = "LOBBY_HOST=127.0.0.1\nLOBBY_PORT=" + std::to_string(ClosedPort()) + "\n";
    struct Row {
        std::string keys;
        const char* refusal; // null: the host starts
    };
    const std::string portText = Text(0); // the start-up's own PORT message
    const Row rows[] = {
        { "PORT=" + std::to_string(e2e_ports::FreeClientPort()) + "\n" + lobby, nullptr },
        { "PORT=19999\n" + lobby, portText.c_str() },
        { "PORT=85536\n" + lobby, portText.c_str() }, // 20000 once wrapped
        { "PORT=20050abc\n" + lobby, portText.c_str() },
        { "PORT=\n" + lobby, portText.c_str() },
        { "PORT=20042\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=114536\n", "LOBBY_PORT in the [VELDRAN] section" },
        { "PORT=20042\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=49000x\n", "LOBBY_PORT in the [VELDRAN] section" },
        { "PORT=20042\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=\n", "LOBBY_PORT in the [VELDRAN] section" },
    };
    ASSERT_FALSE(portText.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        WriteProfile(row.keys);
        // The host that starts ends on its own: the lobby is not there.
        EXPECT_EQ(Run({ "0" }), 1);
        if (row.refusal == nullptr) {
            EXPECT_NE(Out().find("started: save slot 0"), std::string::npos) << Out() << Err();
        } else {
            EXPECT_NE(Err().find(row.refusal), std::string::npos) << Err();
            EXPECT_EQ(Out().find("started"), std::string::npos) << Out();
        }
    }
}

TEST_F(HeadlessHost, TheLockMessageSaysWhetherAnotherCopyRunsOrTheFolderCannotTakeTheLock)
{
    const std::string file = outside.Write("a-file", "x");
    struct Row {
        std::string runtime;
        const char* said;
    };
    std::vector<Row> rows = {
        { outside.File("missing"), "cannot be made in " },
        { file, "cannot be made in " },
    };
    // The superuser writes into a read-only folder, so that row needs another user.
    if (geteuid() != 0) {
        fs::create_directories(outside.File("read-only"));
        fs::permissions(outside.File("read-only"), fs::perms::owner_read | fs::perms::owner_exec);
        rows.push_back({ outside.File("read-only"), "cannot be made in " });
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.runtime);
        EXPECT_EQ(Run({ "0" }, row.runtime), 1);
        EXPECT_NE(Err().find(row.said + row.runtime + ": "), std::string::npos) << Err();
        EXPECT_EQ(Err().find("another copy"), std::string::npos) << Err();
    }
    // Held for real: the message about the other copy.
    plat::InstanceLock held;
    ASSERT_TRUE(held.Acquire("VELDRAN", outside.File("runtime")));
    EXPECT_EQ(Run({ "0" }), 1);
    EXPECT_NE(Err().find("another copy of the host is running"), std::string::npos) << Err();
}

TEST_F(HeadlessHost, ASlotThatCannotBeReadEndsTheHostWithoutWaitingOnIt)
{
    // Slot 5 has no file; slot 0's file is a named pipe nobody writes, which must not be opened
    // and waited on.
    ASSERT_EQ(fs::remove(run.File("save/AreaData00.dat")), true);
    ASSERT_EQ(mkfifo(run.File("save/AreaData00.dat").c_str(), 0644), 0);
    for (const char* slot : { "5", "0" }) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Run({ slot }), 1);
        const std::string out = Out();
        EXPECT_NE(out.find(std::string("started: save slot ") + slot), std::string::npos) << out << Err();
        EXPECT_NE(out.find(Text(66)), std::string::npos) << "the area data could not be read\n" << out;
        EXPECT_NE(out.find("Veldran headless host stopped"), std::string::npos) << out;
    }
}

// A lobby that cannot be reached is named by the cause and the settings to change on a line of its
// own that the console's log window shows whole, the settings' file and the host and port on lines
// after it, each once. The long host is 127.0.0.1 with its first part in octal behind 191 zeros: a
// name of 200 bytes that needs no name service, broken over lines, none of it lost. A name of the
// reserved invalid domain asks no name server; an IPv6 address is no IPv4 address.
TEST_F(HeadlessHost, AnUnreachableLobbyIsNamedWithTheSettingsToChangeAndEachLineComesOnce)
{
    const uint16_t closed = ClosedPort();
    const uint16_t clientPort = e2e_ports::FreeClientPort();
    struct Row {
        std::string host;
        const char* lead;
        std::vector<std::string> detail;
    };
    const char* nobody = "Nobody answered: check LOBBY_HOST, LOBBY_PORT";
    const Row rows[] = {
        { "127.0.0.1", nobody, {} },
        { std::string(191, '0') + "177.0.0.1", nobody, {} },
        { "nohost.invalid", "Host name not found: check LOBBY_HOST", {} },
        { "::1", "Not an IPv4 address: check LOBBY_HOST", { "The lobby link speaks IPv4 only." } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        WriteProfile("PORT=" + std::to_string(clientPort) + "\nLOBBY_HOST=" + row.host
            + "\nLOBBY_PORT=" + std::to_string(closed) + "\n");
        EXPECT_EQ(Run({ "0" }), 1) << "the first login's failure ends the area";
        const std::string out = Out();
        std::vector<std::string> lines = { row.lead, "(profile.ini, section [VELDRAN])" };
        lines.insert(lines.end(), row.detail.begin(), row.detail.end());
        const std::string place = "host " + row.host + ", port " + std::to_string(closed);
        if (place.size() <= plat::kLogShownBytes)
            lines.push_back(place);
        EXPECT_EQ(run_folder::CountOfLines(out, lines), 1u) << out;
        // A place too long for a line is broken over lines: nothing of it is lost.
        const auto flat = [](std::string text) {
            std::erase(text, ' ');
            std::erase(text, '\n');
            return text;
        };
        EXPECT_NE(flat(out).find(flat(place)), std::string::npos) << out;
        // Text 42 (connecting) is logged and shown: once. Text 41 (not reached) is logged, and text
        // 57 (the failure the wait box closes with) shown: once each.
        for (int32_t n : { 42, 41, 57 })
            EXPECT_EQ(run_folder::CountOf(out, Text(n)), 1u) << n << "\n" << out;
        EXPECT_EQ(out.find("wait: "), std::string::npos) << out;
    }
}

} // namespace
