/*
 * Declares the generated arrays that RecordLookups.cpp indexes. Each is sized by the count
 * constants of GameRecords.h, and the look-ups also use those constants as bounds.
 */
#pragma once
// The generated tables behind the record look-ups (written by tools/gamerecords).
#include "game/records/GameRecords.h"

namespace gamerecords {

extern const EnemyRecord kEnemies[kEnemyRecordCount];
extern const BossRecord kBosses[kBossRecordCount];
extern const ObjectTypeRow kObjectTypes[kObjectTypeRowCount];
extern const SkillRecord kSkills[kSkillRecordCount];
// Pointers: an id no boss uses holds null.
extern const SkillRecord* const kBossAttacks[kBossAttackRecordCount];
// One row pointer per equipment category. Row counts are kItemCounts[0-9], and kUsable's are
// kItemCounts[10-14].
extern const EquipmentRecord* const kEquipment[kEquipmentCategories];
extern const UsableItemRecord* const kUsable[kUsableCategories];
extern const int32_t kItemCounts[kEquipmentCategories + kUsableCategories];
extern const uint32_t kLevelItemsKind0[kWorldElements][kItemTableLevels];
extern const uint32_t kLevelItemsKind1[kWorldElements][kItemTableLevels];
// Kind 2 has a single table shared by every element.
extern const uint32_t kLevelItemsKind2[kItemTableLevels];
extern const int16_t* const kConversionLists[kEquipmentCategories];
extern const int32_t kConversionCounts[kEquipmentCategories];
extern const int16_t kFormTable[kFormTableSize];
extern const GrowthRow kGrowthRows[kGrowthRowCount];
extern const GrowthRow kTemperamentRows[kTemperamentRowCount];
extern const int16_t kAffinityRows[kAffinityRowCount][6];
extern const DefaultCharacterRow kDefaultCharacters[kDefaultCharacterCount];

} // namespace gamerecords
