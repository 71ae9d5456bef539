#pragma once
// The program's millisecond clock. It is a u32 that wraps every ~49.7 days, so intervals are always
// taken as unsigned differences (now - then), never by comparing two readings directly.
#include <atomic>
#include <cstdint>

namespace plat {

class IClock {
public:
    virtual ~IClock() = default;
    virtual uint32_t Now() = 0;
};

// Milliseconds since an arbitrary start; stands in for both timeGetTime and GetTickCount.
uint32_t TimeMs();
inline uint32_t timeGetTime() { return TimeMs(); }
inline uint32_t GetTickCount() { return TimeMs(); }

// Milliseconds from `then` to `now` across the wrap.
inline uint32_t Elapsed(uint32_t now, uint32_t then) { return now - then; }

// Replaces the clock for the whole process (nullptr restores the real one).
void SetClock(IClock* clock);

// A clock that only moves when a test steps it. It starts near 2^32 so wrap faults show.
class TestClock : public IClock {
public:
    explicit TestClock(uint32_t start = 0xFFFFF000u) : m_now(start) {}
    uint32_t Now() override { return m_now.load(std::memory_order_acquire); }
    void Advance(uint32_t ms) { m_now.fetch_add(ms, std::memory_order_acq_rel); }
    void Set(uint32_t ms) { m_now.store(ms, std::memory_order_release); }

private:
    std::atomic<uint32_t> m_now;
};

// Installs a clock for the lifetime of the guard (tests).
class ScopedClock {
public:
    explicit ScopedClock(IClock* clock) { SetClock(clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace plat
