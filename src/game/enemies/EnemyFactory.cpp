/*
 * Turns a spawn record into an enemy: its type is the enemy id, used to find both the EnemyRecord
 * and the family whose factory builds the object.
 */
#include "game/enemies/EnemyFactory.h"

#include "area/ActorSpawnRecord.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/records/GameRecords.h"

CEnemy* CreateEnemyFromRecord(const ActorSpawnRecord& spawn)
{
    const EnemyRecord* record = GetEnemyRecord(spawn.type);
    int32_t family = 0;
    int32_t variant = 0;
    // Null when no record exists or the id falls in no family; a null from the factory is passed
    // on too.
    if (record == nullptr || !IdToFamily(spawn.type, &family, &variant)) {
        return nullptr;
    }
    return GetEnemyFamily(family)->factory(*record, spawn);
}
