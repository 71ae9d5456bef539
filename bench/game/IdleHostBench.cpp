// An idle host: `veldran 0` in a run folder from the data set, its area listed at the test lobby,
// no client connected. Reported: the share of one core the whole process takes over five seconds
// after a settling second (user and system time from /proc against the wall clock); the aim is
// under 1%.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "lobby/LoginLobby.h"

namespace {

namespace fs = std::filesystem;

// User plus system time of the process in clock ticks; -1 when it cannot be read.
long ProcessTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

void BM_IdleHostCoreShare(benchmark::State& state)
{
    std::string pattern = (fs::temp_directory_path() / "veldran_idle_XXXXXX").string();
    std::string dir = mkdtemp(pattern.data());
    std::string build = VELDRAN_BINARY_DIR;
    fs::copy(build + "/run-template", dir, fs::copy_options::recursive);
    fs::copy(build + "/data", dir + "/data", fs::copy_options::recursive);
    peers::LoginLobby lobby;
    if (!lobby.Listen()) {
        state.SkipWithError("no loopback port for the test lobby");
        return;
    }
    std::ofstream(dir + "/profile.ini") << "[VELDRAN]\nPORT=20099\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=" << lobby.Port()
                                        << "\n";
    bool listed = false;
    std::thread serve([&] { listed = lobby.ServeLogin({}, 20000); });
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(90);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout))
            _exit(91);
        execl((build + "/veldran").c_str(), "veldran", "0", static_cast<char*>(nullptr));
        _exit(92);
    }
    serve.join();
    double share = 0.0;
    for (auto _ : state) {
        if (!listed) {
            state.SkipWithError("the host did not list its area");
            break;
        }
        // The start-up's tail (the first frames after the listing) is not idling.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long ticksPerSecond = sysconf(_SC_CLK_TCK);
        long before = ProcessTicks(pid);
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        long after = ProcessTicks(pid);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = 100.0 * static_cast<double>(after - before) / static_cast<double>(ticksPerSecond) / wall;
    }
    state.counters["core_percent"] = share;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_IdleHostCoreShare)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
