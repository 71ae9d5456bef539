/*
 * Reads the event clock through the installed server-clock hook, or falls back to the epoch when
 * there is none.
 */
#include "game/events/EventHooks.h"

std::tm EventServerTime()
{
    if (const IServerClock* clock = g_pServerClock)
        return clock->GetServerTime();
    std::time_t epoch = 0;
    std::tm local {};
    localtime_r(&epoch, &local);
    return local;
}

bool HasEventServerTime()
{
    const IServerClock* clock = g_pServerClock;
    return clock && clock->HasServerTime();
}
