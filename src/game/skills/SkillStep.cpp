#include "game/skills/SkillInstance.h"

#include "model/ModelInstance.h"

int32_t CSkillInstance::Step()
{
    return Result();
}

void CSkillInstance::OnAnimEvent(int32_t type)
{
    (void)type;
}

int32_t ComputeSkillDelay()
{
    return 0;
}
