#include "platform/Time.h"

#include <chrono>

namespace plat {
namespace {

std::atomic<IClock*> g_clock{nullptr};

uint32_t RealNow()
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    // Start well away from zero like a machine that has been up a while; the value only ever
    // matters through differences.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 0x10000u;
}

} // namespace

uint32_t TimeMs()
{
    IClock* clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock->Now() : RealNow();
}

void SetClock(IClock* clock) { g_clock.store(clock, std::memory_order_release); }

} // namespace plat
