#include "app/StopSignals.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

std::atomic<int> g_stopSignals { 0 };
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

void OnStopSignal(int signal)
{
    if (g_stopSignals.fetch_add(1) > 0)
        _exit(128 + signal); // only async-signal-safe calls here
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
}

bool IsStopSignalled()
{
    return g_stopSignals.load() > 0;
}
