#pragma once
// Making enemies from spawn records. Every family's factory makes a plain CEnemy with the shared
// decisions and an empty Act until the families have classes of their own.
#include <cstdint>

struct ActorSpawnRecord;
struct EnemyRecord;
class CEnemy;

// The enemy the spawn record names (its type is the enemy id) through its family's factory; null
// for an id outside 0..306.
CEnemy* CreateEnemyFromRecord(const ActorSpawnRecord& spawn);
// The factory of every family for now.
CEnemy* CreatePlainEnemy(const EnemyRecord& record, const ActorSpawnRecord& spawn);
