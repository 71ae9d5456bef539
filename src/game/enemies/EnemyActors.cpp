/*
 * Adapts the actor manager to the IEnemyActors interface the enemies call. EnemyActors prefers an
 * installed g_pEnemyActors and otherwise hands out its static adapter. It returns null when
 * neither that nor the actor manager exists.
 */
#include "game/actors/ActorManager.h"
#include "game/enemies/EnemyWorld.h"

namespace {

// The actor manager as the enemies see it.
class ManagerActors : public IEnemyActors {
public:
    int32_t CountActiveEnemies() override { return g_pActorManager->CountActiveEnemies(); }
    CActor* SpawnFromRecord(const ActorSpawnRecord& record) override
    {
        return g_pActorManager->SpawnFromRecord(record);
    }
    CActor* SpawnGroup(const ActorSpawnRecord& record, int32_t n) override
    {
        return g_pActorManager->SpawnGroup(record, n);
    }
};

} // namespace

IEnemyActors* EnemyActors()
{
    static ManagerActors manager;
    if (g_pEnemyActors != nullptr) {
        return g_pEnemyActors;
    }
    return g_pActorManager != nullptr ? &manager : nullptr;
}
