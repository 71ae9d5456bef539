#pragma once
// Waiting for what another thread or the kernel brings about, instead of sleeping and hoping it came:
//
//   ASSERT_TRUE(WaitUntil([&] { return backend.heldChecks.load() >= 100; }));
#include <chrono>
#include <thread>

// How long a test waits for what it expects unless it says otherwise: long enough for a sanitizer
// build on a busy machine. A passing test goes on as soon as the thing comes, so it costs nothing.
constexpr int kWaitMs = 30000;

// True once `done` holds, checked every millisecond; false when it still does not after `ms`.
template <typename Done> bool WaitUntil(Done done, int ms = kWaitMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
