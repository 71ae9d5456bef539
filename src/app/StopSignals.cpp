#include "app/StopSignals.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <unistd.h>

namespace {

// When the first stop signal arrived (CLOCK_MONOTONIC, ns); 0 before it.
std::atomic<int64_t> g_firstStopNs { 0 };
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler needs a lock-free clock value");

int64_t MonotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    // Never 0, so that 0 keeps meaning "no signal yet".
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec + 1;
}

void OnStopSignal(int signal)
{
    // Only async-signal-safe calls here.
    const int64_t now = MonotonicNs();
    int64_t first = 0;
    if (g_firstStopNs.compare_exchange_strong(first, now))
        return;
    if (now - first >= kStopBurstMs * 1000000)
        _exit(128 + signal);
}

} // namespace

void InstallStopSignals()
{
    struct sigaction action { };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

bool IsStopSignalled()
{
    return g_firstStopNs.load() != 0;
}
