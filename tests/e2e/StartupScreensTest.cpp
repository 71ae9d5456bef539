// The operator program's start-up screens on the null video backend: the logos and the boot screen
// run on their own clock; with a whole data set the boot ends without a failure and the program
// runs on; with town.bin missing it shows the failure and quits by itself with a non-zero status.
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
#include "support/ReadFile.h"
#include "support/BuildPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// "起動できませんでした。" (text 21) as the log writes it.
constexpr const char* kFailedText =
    "\xE8\xB5\xB7\xE5\x8B\x95\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x81\xA7"
    "\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";

class StartupScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.File("data"));
        for (const auto& entry : fs::directory_iterator(BinaryDir() + "/data"))
            if (entry.path().extension() == ".bin")
                fs::copy_file(entry.path(), dir.File("data/") + entry.path().filename().string());
        fs::create_directories(dir.File("save"));
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20042\n";
        out = dir.File("out.txt");
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void Start()
    {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.Path().c_str()) != 0)
                _exit(90);
            setenv("VELDRAN_VIDEO", "null", 1);
            setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
            unsetenv("DISPLAY");
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::string path = std::string(BinaryDir()) + "/veldran";
            execl(path.c_str(), "veldran", static_cast<char*>(nullptr));
            _exit(91);
        }
    }

    TempDir dir;
    std::string out;
    pid_t pid = -1;
};

// The logos take 61 + 5 x 315 ticks of 1/60 s (about 27 s), the boot screen a few seconds more. A
// frame's part of a tick is dropped with each step, so on a busy machine they last longer: the
// waits below leave room for that.
constexpr int kLogosMs = 27300;
constexpr int kSlackMs = 60000;

TEST_F(StartupScreens, WithTheWholeDataSetTheBootEndsAndTheProgramRunsOn)
{
    Start();
    // The loader ran: it made the settings files the run folder lacked.
    auto until = Clock::now() + std::chrono::milliseconds(kLogosMs + kSlackMs);
    while (Clock::now() < until && !fs::exists(dir.File("gamekif.dat")))
        ASSERT_EQ(WaitFor(pid, 100), -1) << ReadFile(out);
    ASSERT_TRUE(fs::exists(dir.File("system.dat"))) << ReadFile(out);
    // Past the boot screen's longest success road (fade in, the wait, fade out).
    EXPECT_EQ(WaitFor(pid, 4000), -1) << ReadFile(out);
    const std::string said = ReadFile(out);
    EXPECT_EQ(said.find(kFailedText), std::string::npos) << said;
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitFor(pid, kWaitMs), 0);
    pid = -1;
}

TEST_F(StartupScreens, WithoutTownBinTheProgramShowsWhyAndQuits)
{
    fs::remove(dir.File("data/town.bin"));
    Start();
    // Logos, the boot screen, its error phases (about 3.5 s) and the quit.
    const int status = WaitFor(pid, kLogosMs + kSlackMs + 4000);
    const std::string said = ReadFile(out);
    ASSERT_NE(status, -1) << said;
    pid = -1;
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find(kFailedText), std::string::npos) << said;
    EXPECT_NE(said.find(dir.File("data/town.bin")), std::string::npos) << said;
}

} // namespace
