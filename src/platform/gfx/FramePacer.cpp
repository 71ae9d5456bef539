#include "platform/gfx/FramePacer.h"

#include <thread>

namespace plat::gfx {

void FramePacer::SetRate(uint32_t hz)
{
    const uint32_t rate = hz == 0 ? 60 : hz;
    if (rate != m_rate)
        m_anchored = false;
    m_rate = rate;
}

FramePacer::Clock::time_point FramePacer::NextRefresh(Clock::time_point now)
{
    if (!m_anchored || now < m_anchor) {
        m_anchor = now;
        m_anchored = true;
    }
    constexpr int64_t kSecond = 1000000000;
    int64_t elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_anchor).count();
    // A second holds a whole number of periods, so the grid moves up by whole seconds and the
    // products below stay small however long the program runs.
    if (elapsed >= 3600 * kSecond) {
        m_anchor += std::chrono::seconds(elapsed / kSecond);
        elapsed %= kSecond;
    }
    // Whole nanoseconds of one period would drift: the grid point comes from the count of periods.
    int64_t index = elapsed * m_rate / kSecond + 1;
    if (index * kSecond / m_rate <= elapsed)
        ++index;
    return m_anchor + std::chrono::nanoseconds(index * kSecond / m_rate);
}

void FramePacer::Wait()
{
    std::this_thread::sleep_until(NextRefresh(Clock::now()));
}

} // namespace plat::gfx
