/*
 * Gives every new task a 60 fps pace, which integer division turns into a 16 ms interval.
 */
#include "app/Task.h"

void TaskNoop(CTask*) { }

CTask::CTask()
{
    SetFps(60);
}

CTask::~CTask() = default;

void CTask::SetFps(uint32_t fps)
{
    intervalMs = fps == 0 ? 0 : 1000 / fps;
}

bool EqualsKeyPair(const uint32_t* key, const uint32_t* other)
{
    return key[0] == other[0] && key[1] == other[1];
}
