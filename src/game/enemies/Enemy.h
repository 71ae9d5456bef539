#pragma once
// The base of every enemy of an open area: an actor whose type record is an EnemyRecord.
#include <cstdint>

#include "game/objects/Actor.h"

struct EnemyRecord;

class CEnemy : public CActor {
public:
    CEnemy(const EnemyRecord& record, const ActorSpawnRecord& spawnRecord);
    ~CEnemy() override;

    const EnemyRecord& Record() const { return *m_record; }
    int32_t enemyId = 0;
    int32_t family = 0;
    int32_t variant = 0;
    int16_t groupIndex = 0;

private:
    const EnemyRecord* m_record;
};
