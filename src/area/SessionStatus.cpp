/*
 * Each writer hands its value straight to the status block of the store that GetAreaStore returns,
 * with no checks or conversion of its own.
 */
#include "area/SessionStatus.h"

#include "area/AreaStore.h"

void WriteSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage)
{
    GetAreaStore()->status.SetSessionIds(kind, dungeon, floor, room, stage);
}

void WriteSessionName(const char* name)
{
    GetAreaStore()->status.SetAreaName(name);
}

void WriteSessionLevel(int32_t value)
{
    GetAreaStore()->status.averageLevel = value;
}

void WriteSessionCounter(int32_t value)
{
    GetAreaStore()->status.worldEvent = value;
}

void WriteSessionFlag(int32_t value)
{
    GetAreaStore()->status.passwordSet = value;
}
