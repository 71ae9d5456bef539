#include "game/skills/SkillStatus.h"

void ApplyStatusSkill(CUnit* user, CUnit* target, int32_t id)
{
    (void)user;
    (void)target;
    (void)id;
}

bool ApplyCureSkill(CUnit* target, int32_t id)
{
    (void)target;
    (void)id;
    return false;
}

bool ApplyReviveSkill(CUnit* target)
{
    (void)target;
    return false;
}
