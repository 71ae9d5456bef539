/*
 * Fills every byte of a spawn record with 0xFF, so the signed words read -1, then gives kind,
 * type, position and orientation their defaults; copying is plain assignment.
 */
#include "area/ActorSpawnRecord.h"

#include <cstring>

void InitSpawnRecord(ActorSpawnRecord& record)
{
    std::memset(&record, 0xFF, sizeof record);
    record.kind = kSpawnKindEnemy;
    record.type = 0;
    for (int i = 0; i < 3; ++i) {
        record.position[i] = 0.0f;
        record.orientation[i] = 0.0f;
    }
    record.position[3] = 1.0f;
    record.orientation[3] = 1.0f;
}

void CopySpawnRecord(ActorSpawnRecord& to, const ActorSpawnRecord& from)
{
    to = from;
}
