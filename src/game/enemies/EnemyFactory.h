#pragma once
// Making enemies from spawn records: each family's factory makes an enemy of its class.
#include <cstdint>

struct ActorSpawnRecord;
struct EnemyRecord;
class CEnemy;

// The enemy the spawn record names (its type is the enemy id) through its family's factory; null
// for an id outside 0..306.
CEnemy* CreateEnemyFromRecord(const ActorSpawnRecord& spawn);
