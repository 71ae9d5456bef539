#pragma once
// The machine going to sleep, as the login manager announces it on the system bus: a delay
// inhibitor is held while the program runs, so that on the announcement (PrepareForSleep with
// true) the program gets the time to warn its clients; the inhibitor is let go once the program
// has answered, or after a bound, and taken again when the machine wakes. Without a bus, or
// without a login manager on it, nothing is announced and nothing happens.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace plat {

class SleepWatch {
public:
    // The longest the sleep waits for the answer; the login manager's own bound is 5 s by default.
    static constexpr uint32_t kAnswerBoundMs = 4500;

    // Connects to the bus at `address` (empty: the system bus) and starts watching; `onSleep` runs
    // on the watch's own thread when the machine is about to sleep. Null when there is no bus.
    static std::unique_ptr<SleepWatch> Start(std::function<void()> onSleep, const std::string& address = {});
    ~SleepWatch();
    SleepWatch(const SleepWatch&) = delete;
    SleepWatch& operator=(const SleepWatch&) = delete;

    // The program has done what it does before a sleep: the sleep may go on (any thread).
    void Answered() { m_answered.store(true, std::memory_order_release); }
    // A delay inhibitor is held (any thread; for tests and the log).
    bool HoldsInhibitor() const { return m_holding.load(std::memory_order_acquire); }
    // The watch thread's rounds done so far (any thread; for tests): a round that ends after an
    // announcement has weighed the answer and the bound, so a test can tell "not let go" from "not
    // looked at yet".
    uint64_t Rounds() const { return m_rounds.load(std::memory_order_acquire); }

private:
    struct Bus;
    SleepWatch(std::unique_ptr<Bus> bus, std::function<void()> onSleep);
    void Run();
    void TakeInhibitor();
    void ReleaseInhibitor();
    void OnPrepareForSleep(bool sleeping);

    std::unique_ptr<Bus> m_bus;
    std::function<void()> m_onSleep;
    int m_inhibitor = -1;
    // The watch thread's time at the announcement (steady milliseconds), 0 when none is pending.
    uint64_t m_announcedAt = 0;
    std::atomic<bool> m_answered { false };
    std::atomic<bool> m_holding { false };
    std::atomic<bool> m_stop { false };
    std::atomic<uint64_t> m_rounds { 0 };
    std::thread m_thread;
};

} // namespace plat
