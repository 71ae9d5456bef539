// When the boss tells the party where it is: not while stunned (but once when the stun begins),
// and otherwise every 500 ms, on an action change, or on a turn of more than 60 degrees.
#include "app/Angle.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "platform/Time.h"

namespace {

constexpr uint32_t kReportPeriodMs = 500;
constexpr float kReportTurn = 1.0471976f;

} // namespace

void CBoss::ReportMovement()
{
    const uint32_t now = plat::timeGetTime();
    if (stunned) {
        if (reportArmed) {
            reportArmed = 0;
            CTaskBoss::QueueMove(*this, plat::Elapsed(now, lastReportMs));
        }
        return;
    }
    if (!reportArmed) {
        reportArmed = 1;
        lastReportMs = now;
        return;
    }
    const uint32_t elapsed = plat::Elapsed(now, lastReportMs);
    const float turn = AngleDifference(rotation[2], lastReportedHeading);
    if (elapsed > kReportPeriodMs || currentAction != lastReportedAction || turn > kReportTurn || turn < -kReportTurn) {
        lastReportMs = now;
        CTaskBoss::QueueMove(*this, elapsed);
        lastReportedHeading = rotation[2];
    }
}
