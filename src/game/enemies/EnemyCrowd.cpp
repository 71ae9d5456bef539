#include "game/enemies/EnemyCrowd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "area/AreaCtrl.h"
#include "game/units/Unit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"

namespace {

// One axis of the offset brought within half the world's size, as the units' wrapped offset does.
float Wrapped(float d, float size, float half)
{
    const float up = d + size, down = d - size;
    return d < -half ? up : (d > half ? down : d);
}

// The least float s with std::sqrt(s) >= reach. The square root is monotonic, so for any s,
// std::sqrt(s) < reach exactly when s < this; the walk then needs no root. Zero when no distance
// can be below reach (reach not above zero, or not a number).
float LeastSquareNotNearer(float reach)
{
    if (!(reach > 0.0f))
        return 0.0f;
    float t = std::min(reach * reach, std::numeric_limits<float>::max());
    while (t > 0.0f && std::sqrt(std::nextafter(t, 0.0f)) >= reach)
        t = std::nextafter(t, 0.0f);
    while (std::sqrt(t) < reach)
        t = std::nextafter(t, std::numeric_limits<float>::infinity());
    return t;
}

} // namespace

bool MoreEnemiesNear(const CUnit& player, float reach, int32_t limit)
{
    // The wrapped distance of CUnit::GetWrappedDistance, operation for operation, with the world's
    // size read once for the walk instead of once a unit, and its root replaced by the exact
    // square bound.
    const WorldRect& r = CurrentUnitWorldRect();
    const float w = r.maxX - r.minX, h = r.maxY - r.minY;
    const float halfW = w / 2.0f, halfH = h / 2.0f;
    const float px = player.position[0], py = player.position[1];
    const float square = LeastSquareNotNearer(reach);
    // Enemies and the boss share one registry list; no other list holds their kinds. The answer is
    // the count alone, so the units are counted without a branch a unit, eight at a time, and the
    // walk stops after the eight in which the count passes the limit.
    const std::vector<RegisteredUnit>& units = RegisteredUnits(kUnitKindEnemiesAndBoss);
    const size_t count = units.size();
    int32_t n = 0;
    for (size_t k0 = 0; k0 < count; k0 += 8) {
        const size_t k1 = std::min(count, k0 + 8);
        for (size_t k = k0; k < k1; ++k) {
            const RegisteredUnit& r = units[k];
            const CUnit* u = r.unit;
            const float dx = Wrapped(u->position[0] - px, w, halfW);
            const float dy = Wrapped(u->position[1] - py, h, halfH);
            const bool counted = u != &player && (r.kind & kUnitKindEnemiesAndBoss) != 0;
            n += int32_t(counted & (dx * dx + dy * dy < square));
        }
        if (n > limit)
            return true;
    }
    return false;
}
