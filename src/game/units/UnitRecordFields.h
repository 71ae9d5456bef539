#pragma once
// The few fields of the static records that the unit rules read, in one place.
#include <cstdint>

struct EnemyRecord;
struct BossRecord;
struct ObjectTypeRecord;
struct EquipmentRecord;

namespace unit_records {

uint32_t Kind(const EnemyRecord& record);
uint32_t Kind(const BossRecord& record);
uint32_t Kind(const ObjectTypeRecord& record);
// The 16 stats and the five special chances.
const int16_t* Stats(const EnemyRecord& record);
const int16_t* Stats(const BossRecord& record);
const int16_t* Stats(const EquipmentRecord& record);
const int16_t* Chances(const EnemyRecord& record);
const int16_t* Chances(const BossRecord& record);
const int16_t* Chances(const EquipmentRecord& record);
int16_t MaxHp(const EnemyRecord& record);
int16_t MaxHp(const BossRecord& record);
int16_t MaxSp(const EnemyRecord& record);
int16_t MaxSp(const BossRecord& record);
int32_t StaggerMaximum(const EnemyRecord& record);
int32_t StaggerMaximum(const BossRecord& record);
const char* LevelText(const EquipmentRecord& record);
// Null for a category or index the tables do not hold.
const EquipmentRecord* Equipment(int32_t category, int32_t index);
const EquipmentRecord* Weapon(int32_t weaponClass, int32_t index);

} // namespace unit_records
