#pragma once
// Keeps presenting at the display's refresh rate where no present waits for the vertical blank by
// itself (a window surface, a frame that was the same as the last one): each wait ends at the next
// refresh after it began, as a present that waits for the blank would return. Refreshes fall on a
// fixed grid, so a frame that took longer than one period waits for the one after.
#include <chrono>
#include <cstdint>

namespace plat::gfx {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Refreshes a second; 0 (a display that does not say) counts as 60.
    void SetRate(uint32_t hz);
    uint32_t Rate() const { return m_rate; }
    // The first refresh strictly after `now`; the grid starts at the first time asked about.
    Clock::time_point NextRefresh(Clock::time_point now);
    // Sleeps until the next refresh.
    void Wait();

private:
    uint32_t m_rate = 60;
    bool m_anchored = false;
    Clock::time_point m_anchor {};
};

} // namespace plat::gfx
