// Starts the built program on the headless road in a prepared run folder and stops it by signal.
#include "data/PackArchive.h"
#include "data/TextTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "support/ReadFile.h"
#include "support/BuildPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Ints(size_t count)
{
    std::vector<uint8_t> out(count * 4, 0);
    for (size_t i = 0; i < count; ++i)
        out[i * 4] = static_cast<uint8_t>(i);
    return out;
}

// A run folder with profile.ini, data/text.bin and data/pack.bin, and the program started in it.
class HeadlessHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veldran_e2e_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = mkdtemp(buf.data());
        std::filesystem::create_directories(dir + "/data");
        std::ofstream(dir + "/profile.ini") << "[VELDRAN]\nPORT=20042\n";
        ASSERT_EQ(WriteTextTable(dir + "/data/text.bin", { "text 0", "text 1" }), 1);
        std::vector<PackSource> entries = {
            { "ItemBreakObject.lst", Ints(3900) },
            { "ItemIdolSub.lst", Ints(650) },
            { "ItemIdol.lst", Ints(3900) },
            { "ItemSpecial.lst", Ints(3900) },
            { "Enemy.lst", Ints(3900) },
            { "NGWordList.txt", std::vector<uint8_t> { '1', '\n', 'x', '\n' } },
        };
        ASSERT_EQ(WritePackArchive(dir + "/data/pack.bin", entries), 1);
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Start(const char* slot)
    {
        std::string program = std::string(BinaryDir()) + "/veldran";
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(90);
            // The single-instance lock lives in the run folder's own runtime directory, so parallel
            // test runs do not see each other.
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
            FILE* out = freopen((dir + "/stdout.txt").c_str(), "w", stdout);
            FILE* err = freopen((dir + "/stderr.txt").c_str(), "w", stderr);
            if (out == nullptr || err == nullptr)
                _exit(91);
            execl(program.c_str(), "veldran", slot, static_cast<char*>(nullptr));
            _exit(92);
        }
    }

    bool WaitForOutput(const std::string& what, int ms = 10000)
    {
        for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
            if (ReadFile(dir + "/stdout.txt").find(what) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits for the program's end; returns its wait status and the time it took.
    int WaitForExit(std::chrono::milliseconds* took, int ms = 10000)
    {
        auto start = Clock::now();
        int status = 0;
        while (Clock::now() - start < std::chrono::milliseconds(ms)) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        *took = std::chrono::milliseconds(ms);
        return -1;
    }

    std::string dir;
    pid_t pid = -1;
};

TEST_F(HeadlessHost, ASlotThatDoesNotLoadEndsTheHost)
{
    // The run folder holds no save slot 5: the start shows text 66 and the ended area session
    // stops the host with 1 (the signal stop of an open area is in HostedAreaTest).
    Start("5");
    ASSERT_TRUE(WaitForOutput("started")) << ReadFile(dir + "/stderr.txt");
    EXPECT_NE(ReadFile(dir + "/stdout.txt").find("save slot 5, port 20042"), std::string::npos);
    std::chrono::milliseconds took {};
    int status = WaitForExit(&took);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_LT(took.count(), 2000);
    std::string out = ReadFile(dir + "/stdout.txt");
    EXPECT_NE(out.find("(message 66)"), std::string::npos) << out;
    EXPECT_NE(out.find("stopped"), std::string::npos);
}

TEST_F(HeadlessHost, RefusesABadSlotAndReportsStartUpFailures)
{
    Start("abc");
    std::chrono::milliseconds took {};
    int status = WaitForExit(&took);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(ReadFile(dir + "/stderr.txt").find("save slot from 0 to 99"), std::string::npos);

    std::filesystem::remove(dir + "/data/pack.bin");
    Start("7");
    status = WaitForExit(&took);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The text table holds no entry 4, so the built-in explanation stands in.
    EXPECT_NE(ReadFile(dir + "/stderr.txt").find("data/pack.bin cannot be opened"), std::string::npos);
}

} // namespace
