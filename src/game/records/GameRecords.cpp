// Interim look-ups: the tables are not generated yet, so every look-up answers as for an id no table
// holds.
#include "game/records/GameRecords.h"

// Every record look-up here answers null, the same answer the header gives for an id no table
// holds, so callers take their skip path.
const EnemyRecord* GetEnemyRecord(int32_t) { return nullptr; }
const BossRecord* GetBossRecord(int32_t) { return nullptr; }
const ObjectTypeRow* GetObjectTypeRow(int32_t) { return nullptr; }
const SkillRecord* GetSkillRecord(int32_t) { return nullptr; }
const EquipmentRecord* GetEquipmentRecord(int32_t, int32_t) { return nullptr; }
const EquipmentRecord* GetEquipmentRecordById(uint32_t) { return nullptr; }
const EquipmentRecord* GetWeaponRecord(int32_t, int32_t) { return nullptr; }
const UsableItemRecord* GetUsableItemRecord(uint32_t) { return nullptr; }
int32_t GetItemRecordCount(int32_t) { return 0; }
int32_t ParseLevelText(const char*) { return 0; }
const int16_t* GetFormTable() { return nullptr; }
const GrowthRow* GetGrowthRow(int32_t) { return nullptr; }
const GrowthRow* GetTemperamentRow(int32_t) { return nullptr; }
const int16_t* GetAffinityRow(int32_t) { return nullptr; }
const uint32_t* GetLevelItemTable(int32_t, int32_t) { return nullptr; }
// A non-negative item comes back unchanged and a negative one becomes item 0, as when no level
// table exists. The two area picks below answer the same way and ignore their context.
int32_t PickItemByLevel(int32_t item, int32_t, int32_t, int32_t) { return item >= 0 ? item : 0; }
int32_t PickItemForAreaContext(int32_t item, int32_t, const AreaItemContext&) { return item >= 0 ? item : 0; }
int32_t PickItemForArea(int32_t item, int32_t) { return item >= 0 ? item : 0; }
const int16_t* GetConversionList(int32_t, int32_t* count)
{
    // The count is zeroed through a non-null pointer, so a caller looping up to it reads nothing
    // from the null list.
    if (count)
        *count = 0;
    return nullptr;
}
void InstallGameRecordLookups() {}
