#include "game/enemies/Enemy.h"

#include "game/enemies/EnemyFamilies.h"
#include "game/records/GameRecords.h"

CEnemy::CEnemy(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord)
    : m_record(&record)
{
    CopySpawnRecord(spawn, spawnRecord);
    enemyId = spawnRecord.type;
    IdToFamily(enemyId, &family, &variant);
    groupIndex = static_cast<int16_t>(spawnRecord.extra[2]);
}

CEnemy::~CEnemy() = default;
