#pragma once
// The 22 enemy families. Enemy ids are numbered family after family in table order, so an id's
// family and variant follow from the running sum of the variant counts; variant 0 is the family's
// base variant, whose model code ends its family letters with "X".
#include <cstdint>

struct ActorSpawnRecord;
struct EnemyRecord;
class CEnemy;

inline constexpr int32_t kEnemyFamilyCount = 22;

// Makes an enemy of the family from its record and the spawn record it is played from; null when
// it cannot be made.
using EnemyFactory = CEnemy* (*)(const EnemyRecord& record, const ActorSpawnRecord& spawn);

struct EnemyFamilyEntry {
    EnemyFactory factory;
    int32_t variantCount;
    int32_t motionSet; // kept with the table; nothing in the host reads it
};

// Entry 0..21; null outside.
const EnemyFamilyEntry* GetEnemyFamily(int32_t family);

// The family (0..21) and variant of an enemy id; false (both -1) for an id outside 0..306.
bool IdToFamily(int32_t id, int32_t* family, int32_t* variant);
// The id whose model an enemy uses: the first id of its family, except that 207 to 210 all use
// 207. -1 for an id outside 0..306.
int32_t GetModelBaseId(int32_t id);
// The id is the first of its family.
bool IsFamilyBaseVariant(int32_t id);
// The model file of a family's base variant, e.g. "E1X1.QMS"; null outside 0..21.
const char* GetFamilyBaseCode(int32_t family);
