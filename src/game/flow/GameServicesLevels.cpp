// The enemy levels the area code asks for: one enemy record's level, and the highest level of the
// current world's enemies, which the area controller keeps for the place it enters.
#include "area/AreaCtrl.h"
#include "area/AreaSpawnLayout.h"
#include "game/flow/GameServices.h"
#include "game/records/GameRecords.h"

int32_t CGameServices::GetEnemyLevel(int32_t enemyId)
{
    const EnemyRecord* record = GetEnemyRecord(enemyId);
    return record != nullptr ? record->level : 0;
}

int32_t CGameServices::GetAreaTopEnemyLevel(const AreaDefinition* definition)
{
    return g_pAreaCtrl != nullptr ? ComputeAreaTopEnemyLevel(*g_pAreaCtrl, definition) : 0;
}
