// The boss attack records, in the layout of a skill record. Only the boss of index 16 attacks, with
// the ids 13 and 79-83; every other id has no record.
#include "game/boss/BossTables.h"
#include "game/records/GameRecords.h"

// The records are authored with the boss of index 16; until then no id has one.
const SkillRecord* GetBossAttackRecord(int32_t /*attackId*/)
{
    return nullptr;
}
