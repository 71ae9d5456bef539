#pragma once
// Threads, events and locks with the behaviour the program's code expects of the Windows ones.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

void Sleep(uint32_t ms);
void YieldThread();

// A thread that returns an exit code and can be asked, without blocking, whether it has ended.
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `body`; returns false when a thread is already running or could not be made.
    bool Start(std::function<uint32_t()> body);
    // Waits for the end; true when it ended within `timeoutMs` (UINT32_MAX waits for ever).
    bool Join(uint32_t timeoutMs = UINT32_MAX);
    bool HasEnded() const { return m_ended.load(std::memory_order_acquire); }
    bool IsStarted() const { return m_thread.joinable(); }
    uint32_t ExitCode() const { return m_exitCode.load(std::memory_order_acquire); }

private:
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
    std::atomic<uint32_t> m_exitCode{0};
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

// Stays signalled until reset, waking every waiter.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initial = false) : m_set(initial) {}
    void Set();
    void Reset();
    bool IsSet() const;
    // True when signalled within `timeoutMs` (UINT32_MAX waits for ever).
    bool Wait(uint32_t timeoutMs = UINT32_MAX);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_set;
};

// The original's critical sections are entered again by their owner, so ours are recursive.
class RecursiveLock {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    // For std::lock_guard and friends.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

using LockGuard = std::lock_guard<RecursiveLock>;

} // namespace plat
