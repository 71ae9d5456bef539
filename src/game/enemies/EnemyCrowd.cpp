#include "game/enemies/EnemyCrowd.h"

#include "game/units/Unit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"

bool MoreEnemiesNear(const CUnit& player, float reach, int32_t limit)
{
    // Enemies and the boss share one registry list; no other list holds their kinds.
    int32_t n = 0;
    for (const CUnit* u = FirstRegisteredUnit(kUnitKindEnemiesAndBoss); u != nullptr; u = u->registryNext) {
        if (u == &player || (u->Kind() & kUnitKindEnemiesAndBoss) == 0)
            continue;
        if (player.GetWrappedDistance(u->position) < reach && ++n > limit)
            return true;
    }
    return false;
}
