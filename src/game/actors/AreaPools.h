#pragma once
// What the area preparation decides before an area is entered: the spawn pool random spawns draw
// from, the enemy records and object types whose models are loaded, and the models found after
// loading. Process-wide, game thread only.
#include <array>
#include <cstdint>

struct EnemyRecord;
class CModelFile;

inline constexpr int32_t kSpawnPoolSize = 8;
inline constexpr int32_t kModelListSize = 16;

struct AreaPools {
    std::array<int32_t, kSpawnPoolSize> spawnPool;
    std::array<int32_t, kModelListSize> modelList;
    std::array<int32_t, 46> objectTypes;
    std::array<uint8_t, 307> enemyInUse;
    std::array<uint8_t, 46> objectInUse;
    std::array<CModelFile*, 307> enemyModels;
    std::array<CModelFile*, 307> enemyXModels;
    std::array<CModelFile*, 46> objectModels;
};

AreaPools& TheAreaPools();
// Pools, model list and object-type list emptied (-1), every in-use flag 0.
void ResetAreaPools();
// The enemy joins the spawn pool (once, while there is room) and its models are marked needed.
void AddEnemyToAreaPool(int32_t enemyId);
void MarkModelNeeded(int32_t enemyId);
// The index of the type in the object-type list (added once); -1 for a type outside 0-45.
int32_t AddObjectTypeToArea(int32_t type);
// Number of ids in the spawn pool.
int32_t SpawnPoolCount();
// Queues the models of the records and types in use for loading.
void QueueAreaModels();
// After loading: each record and type in use finds its models.
void ResolveAreaModels();
