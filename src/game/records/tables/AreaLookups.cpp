// The area code asks the game's tables through look-ups it declares; these answer them.
#include "area/FieldObject.h"
#include "area/ItemLevelTables.h"
#include "game/records/GameRecords.h"

namespace {

const uint32_t* ItemTableForArea(int32_t itemCategory, int32_t tableKind)
{
    return GetLevelItemTable(itemCategory, tableKind);
}

// An enemy's size class is its maximum group size; an id no record holds stays unknown (0).
int32_t EnemySizeClass(int32_t enemyId)
{
    const EnemyRecord* record = GetEnemyRecord(enemyId);
    return record ? static_cast<int32_t>(record->groupSize) : 0;
}

} // namespace

void InstallGameRecordLookups()
{
    SetItemLevelTableLookup(ItemTableForArea);
    SetEnemySizeClassLookup(EnemySizeClass);
}
