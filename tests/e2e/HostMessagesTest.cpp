// The built program's messages for causes a new user meets, each naming the real cause once: a
// link key the test lobby does not share, a viewer's arrival, a display that cannot be opened and a
// lock file left by another user.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "HostedRoadFixture.h"
#include "RunFolderChecks.h"
#include "client/ScriptedClient.h"
#include "client/ScriptedPlayer.h"
#include "data/TextTable.h"
#include "platform/Cp932.h"
#include "support/ChildProgram.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace host_messages {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWrongLinkKey = "notTheLobbysKey";

std::string Program() { return std::string(BinaryDir()) + "/veldran"; }

// An X display name from :987 on that no server on this machine serves or has reserved.
std::string UnservedDisplay()
{
    int n = 987;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))
        || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        ++n;
    return ":" + std::to_string(n);
}

class HostMessagesRoad : public hosted_road::HostedRoad {
protected:
    std::string Err() { return ReadFile(dir + "/stderr.txt"); }
    // The program's exit code once it ended within `ms`; -1 when it did not, or a signal ended it.
    int ExitCode(int ms)
    {
        std::chrono::milliseconds took {};
        const int status = WaitForExit(&took, ms);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Text(int32_t n)
    {
        CTextTable texts;
        EXPECT_EQ(texts.Load(dir + "/data/text.bin"), 1);
        return plat::ToUtf8(texts.Get(n));
    }
};

TEST_F(HostMessagesRoad, AWrongLinkKeySaysTheLobbyWasReachedAndRefusedTheLink)
{
    std::ofstream(dir + "/profile.ini", std::ios::app) << "LINK_KEY=" << kWrongLinkKey << "\n";
    // The lobby cannot read the request under its own key and closes the link.
    lobbyThread = std::thread([this] {
        served = lobby.ServeLogin({});
        lobby.Drop();
    });
    Start();
    EXPECT_EQ(ExitCode(30000), 1) << Out() << Err();
    EXPECT_FALSE(WaitServed());
    const std::string out = Out();
    const std::vector<std::string> lines = { "Lobby refused the link: check LINK_KEY",
        "(profile.ini, section [VELDRAN])", "LINK_KEY must be the lobby's link key.",
        "host 127.0.0.1, port " + std::to_string(lobby.Port()) };
    EXPECT_EQ(run_folder::CountOfLines(out, lines), 1u) << out;
    EXPECT_EQ(out.find("LOBBY_HOST"), std::string::npos) << out;
    EXPECT_EQ(out.find("LOBBY_PORT"), std::string::npos) << out;
    // Text 52 (the lobby refused the connection) once, and never text 41 (it could not be reached).
    EXPECT_EQ(run_folder::CountOf(out, Text(52)), 1u) << out;
    EXPECT_EQ(out.find(Text(41)), std::string::npos) << out;
    EXPECT_EQ((out + Err()).find(kWrongLinkKey), std::string::npos) << "the key itself is never shown";
}

TEST_F(HostMessagesRoad, AViewersArrivalIsLoggedOnce)
{
    StartRegistered();
    ASSERT_FALSE(HasFatalFailure());
    peers::ScriptedClient link;
    peers::ScriptedViewer viewer { link };
    ASSERT_TRUE(link.Connect(clientPort));
    ASSERT_TRUE(link.Handshake());
    ASSERT_EQ(viewer.RequestViewerSlot(), peers::kViewerAccepted) << Out();
    // The stop drains every queued line before the host ends, so the output is then complete.
    kill(pid, SIGTERM);
    ASSERT_EQ(ExitCode(kWaitMs), 0) << Out();
    const std::string out = Out();
    EXPECT_EQ(run_folder::CountOf(out, Text(553)), 1u) << out;
    EXPECT_EQ(out.find("Connected with the Browser"), std::string::npos) << out;
}

// The windowed program (SDL) in a folder of its own with only the display variables given.
TEST(HostMessagesDisplay, ADisplayThatCannotBeOpenedIsNamed)
{
    struct Row {
        const char* display; // null: unset
        const char* wayland;
        std::string said;
    };
    const std::string unserved = UnservedDisplay();
    const Row rows[] = {
        { unserved.c_str(), nullptr, "could not open display \"" + unserved + "\", named by DISPLAY" },
        { nullptr, "veldran-no-such-display",
            "could not open Wayland display \"veldran-no-such-display\", named by WAYLAND_DISPLAY" },
        { nullptr, nullptr, "no display was found (neither DISPLAY nor WAYLAND_DISPLAY names one)" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.said);
        TempDir run;
        ChildProgram child;
        child.setup.folder = run.Path();
        child.setup.stdoutPath = run.File("stdout.txt");
        child.setup.stderrPath = run.File("stderr.txt");
        child.setup.beforeExec = [&row, &run] {
            for (const char* name : { "VELDRAN_VIDEO", "SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY" })
                unsetenv(name);
            // A relative Wayland name is looked for in the runtime folder: this empty one.
            setenv("XDG_RUNTIME_DIR", run.Path().c_str(), 1);
            return (row.display == nullptr || setenv("DISPLAY", row.display, 1) == 0)
                && (row.wayland == nullptr || setenv("WAYLAND_DISPLAY", row.wayland, 1) == 0);
        };
        ASSERT_TRUE(child.Start(Program(), {}));
        EXPECT_EQ(child.WaitExit(kWaitMs), 1);
        const std::string err = ReadFile(run.File("stderr.txt"));
        EXPECT_EQ(run_folder::CountOf(err, row.said), 1u) << err;
        EXPECT_NE(err.find("VELDRAN_VIDEO=null"), std::string::npos) << err;
    }
}

// A lock file the superuser left (a run with sudo) in the runtime folder of a user who cannot
// open it: the message names the file and its owner and blames no folder or variable.
TEST(HostMessagesLock, ALockFileOfAnotherUserIsNamedWithItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a lock file of another user needs the superuser to set up";
    TempDir outside;
    const std::string runtime = outside.File("runtime");
    const std::string run = outside.File("run");
    fs::create_directories(runtime);
    fs::create_directories(run);
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
        | fs::perms::others_read | fs::perms::others_exec;
    for (const std::string& folder : { outside.Path(), runtime, run })
        fs::permissions(folder, open);
    const std::string lockFile = outside.Write("runtime/VELDRAN.lock", "");
    fs::permissions(lockFile, fs::perms::owner_read | fs::perms::owner_write);
    if (!unprivileged::CanRunAsNobody(Program(), run))
        GTEST_SKIP() << "the program cannot run as an unprivileged user here (a user namespace, say)";

    ChildProgram child;
    child.setup.folder = run;
    child.setup.environment = { { "XDG_RUNTIME_DIR", runtime } };
    child.setup.stdoutPath = outside.File("stdout.txt");
    child.setup.stderrPath = outside.File("stderr.txt");
    child.setup.beforeExec = unprivileged::DropToNobody;
    ASSERT_TRUE(child.Start(Program(), { "0" }));
    EXPECT_EQ(child.WaitExit(kWaitMs), 1);
    const std::string err = ReadFile(outside.File("stderr.txt"));
    EXPECT_EQ(run_folder::CountOf(err, "the lock file " + lockFile + " belongs to another user (root)"), 1u) << err;
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    EXPECT_EQ(err.find("another copy"), std::string::npos) << err;
    struct stat info {};
    ASSERT_EQ(stat(lockFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u) << "the lock file is left as it was";
}

} // namespace
} // namespace host_messages
