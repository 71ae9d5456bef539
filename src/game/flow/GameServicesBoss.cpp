// The area controller's boss calls, answered by the boss base.
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/flow/GameServices.h"

void CGameServices::QueueBossModels(int32_t bossIndex)
{
    ::QueueBossModels(bossIndex);
}

CUnit* CGameServices::StartBossBattle(int32_t bossIndex)
{
    CTaskBoss* task = ::StartBossBattle(bossIndex);
    return task != nullptr ? task->boss.get() : nullptr;
}
