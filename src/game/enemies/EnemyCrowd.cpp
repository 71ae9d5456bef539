#include "game/enemies/EnemyCrowd.h"

#include <cmath>

#include "area/AreaCtrl.h"
#include "game/units/Unit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"

namespace {

// One axis of the offset brought within half the world's size, as the units' wrapped offset does.
float Wrapped(float d, float size, float half)
{
    if (d < -half)
        return d + size;
    if (d > half)
        return d - size;
    return d;
}

} // namespace

bool MoreEnemiesNear(const CUnit& player, float reach, int32_t limit)
{
    // The wrapped distance of CUnit::GetWrappedDistance, operation for operation, with the world's
    // size read once for the walk instead of once a unit.
    const WorldRect& r = CurrentUnitWorldRect();
    const float w = r.maxX - r.minX, h = r.maxY - r.minY;
    const float halfW = w / 2.0f, halfH = h / 2.0f;
    const float px = player.position[0], py = player.position[1];
    // Enemies and the boss share one registry list; no other list holds their kinds.
    int32_t n = 0;
    for (const CUnit* u = FirstRegisteredUnit(kUnitKindEnemiesAndBoss); u != nullptr; u = u->registryNext) {
        if (u == &player || (u->Kind() & kUnitKindEnemiesAndBoss) == 0)
            continue;
        const float dx = Wrapped(u->position[0] - px, w, halfW);
        const float dy = Wrapped(u->position[1] - py, h, halfH);
        if (std::sqrt(dx * dx + dy * dy) < reach && ++n > limit)
            return true;
    }
    return false;
}
