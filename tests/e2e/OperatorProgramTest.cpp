// The operator program on the null video backend: the same start-up as with a window, the
// single-instance guard (a second copy says why it ends), and a copy killed with SIGKILL leaving no
// lock behind.
#include "support/Process.h"

#include <gtest/gtest.h>

#include "support/BuildPaths.h"
#include "support/ReadFile.h"
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class OperatorProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veldran_op_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = mkdtemp(buf.data());
        std::filesystem::create_directories(dir + "/data");
        for (const char* name : { "text.bin", "pack.bin" })
            std::filesystem::copy_file(std::string(BinaryDir()) + "/data/" + name, dir + "/data/" + name);
        std::ofstream(dir + "/profile.ini") << "[VELDRAN]\nPORT=20042\n";
    }

    void TearDown() override
    {
        for (pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Starts the operator program with the null video backend, or with SDL where there is no
    // display; its output goes to `out`.
    pid_t Start(const std::string& out, bool nullVideo = true)
    {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(90);
            if (nullVideo)
                setenv("VELDRAN_VIDEO", "null", 1);
            else
                unsetenv("VELDRAN_VIDEO");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            // The lock lives in this test's own runtime folder, so parallel tests never meet.
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            unsetenv("DISPLAY");
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::string path = std::string(BinaryDir()) + "/veldran";
            execl(path.c_str(), "veldran", static_cast<char*>(nullptr));
            _exit(91);
        }
        pids.push_back(pid);
        return pid;
    }

    void Forget(pid_t pid) { pids.erase(std::remove(pids.begin(), pids.end(), pid), pids.end()); }

    // Waits until the program says its window is shown.
    bool WaitShown(const std::string& out, pid_t pid)
    {
        auto until = Clock::now() + std::chrono::milliseconds(kWaitMs);
        while (Clock::now() < until) {
            if (ReadFile(out).find("frame window shown, 800x600") != std::string::npos)
                return true;
            if (WaitFor(pid, 20) != -1)
                return false;
        }
        return false;
    }

    std::string dir;
    std::vector<pid_t> pids;
};

TEST_F(OperatorProgram, NullVideoRunsTheStartUpAndStopsOnSignal)
{
    std::string out = dir + "/first.txt";
    pid_t pid = Start(out);
    ASSERT_TRUE(WaitShown(out, pid)) << ReadFile(out);
    EXPECT_EQ(WaitFor(pid, 0), -1);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitFor(pid, kWaitMs), 0);
    Forget(pid);
    // It ran until the signal stopped it, and no box was shown on the way (the null backend logs
    // every box): the program's end is the marker after which no box can come late.
    std::string said = ReadFile(out);
    EXPECT_EQ(said.find("[VELDRAN]"), std::string::npos) << said;
    EXPECT_EQ(said.find("[\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC]"), std::string::npos) << said; // "[エラー]"
}

// Without a display the windowed program ends at once and says so, instead of running unseen in a
// window that SDL would draw nowhere.
TEST_F(OperatorProgram, WithoutADisplayTheWindowedProgramEndsSayingSo)
{
    std::string out = dir + "/first.txt";
    pid_t pid = Start(out, false);
    EXPECT_EQ(WaitFor(pid, kWaitMs), 1);
    Forget(pid);
    const std::string said = ReadFile(out);
    EXPECT_NE(said.find("no display was found"), std::string::npos) << said;
    EXPECT_NE(said.find("VELDRAN_VIDEO=null"), std::string::npos) << said;
}

TEST_F(OperatorProgram, SecondCopyEndsAtOnceAndAKilledCopyLeavesNoLock)
{
    std::string first = dir + "/first.txt", second = dir + "/second.txt", third = dir + "/third.txt";
    pid_t a = Start(first);
    ASSERT_TRUE(WaitShown(first, a)) << ReadFile(first);
    pid_t b = Start(second);
    EXPECT_EQ(WaitFor(b, kWaitMs), 1);
    Forget(b);
    // No window and no box: the second copy only said why it ended.
    EXPECT_EQ(ReadFile(second), "veldran: another copy of the host is running\n");

    kill(a, SIGKILL);
    WaitFor(a, kWaitMs);
    Forget(a);
    pid_t c = Start(third);
    ASSERT_TRUE(WaitShown(third, c)) << ReadFile(third);
    kill(c, SIGTERM);
    EXPECT_EQ(WaitFor(c, kWaitMs), 0);
    Forget(c);
}

} // namespace
