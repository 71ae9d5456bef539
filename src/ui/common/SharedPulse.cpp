/*
 * Moves a shared pulse angle at most once per frame tick and turns it into a text alpha.
 */
#include "ui/common/SharedPulse.h"

#include "app/startup/VsyncTask.h"
#include "ui/window/UiFrame.h"

#include <cmath>

float CSharedPulse::Advance()
{
    const int32_t step = ui::FrameStep();
    if (step <= 0)
        return angle;
    const uint32_t tick = g_pVsyncTask != nullptr ? g_pVsyncTask->lastTime : 0;
    // Later callers in the same tick get the same angle.
    if (m_ticked && tick == m_lastTick)
        return angle;
    m_ticked = true;
    m_lastTick = tick;
    angle += static_cast<float>(step) * 0.05f;
    return angle;
}

uint32_t CSharedPulse::TextAlpha(float angle, float fade)
{
    // Example: angle π/2 with fade 0.5 gives 127.5, truncated to 127.
    return static_cast<uint32_t>(ui::Trunc(std::fabs(std::sin(angle)) * fade * 255.0f));
}
