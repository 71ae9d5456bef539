/*
 * Builds field objects and spawn-point enemy groups. The constructor derives an object's world
 * centre from its anchor cell and extent. A spawn point keeps up to four enemy choices, either
 * read from a file or rolled against a weight budget, and each weight comes from a size-class
 * look-up that the game installs.
 */
#include "area/FieldObject.h"

#include <atomic>

#include "platform/CRand.h"

// For example, x = 3 with extentX = 2 gives 3600 + 1200 = 4800, the middle of cells 3-4.
CFieldObject::CFieldObject(uint8_t type_, uint8_t variant_, uint8_t x_, uint8_t z_, uint8_t extentX_, uint8_t extentZ_,
                           uint8_t flags_)
    : type(type_), variant(variant_), x(x_), z(z_), extentX(extentX_), extentZ(extentZ_), flags(flags_),
      worldX(1200.0f * static_cast<float>(x_) + 600.0f * static_cast<float>(extentX_)),
      worldZ(1200.0f * static_cast<float>(z_) + 600.0f * static_cast<float>(extentZ_))
{
}

CFieldSpawnPoint::CFieldSpawnPoint(uint8_t variant_, uint8_t x_, uint8_t z_) : CFieldObject(8, variant_, x_, z_, 1, 1, 0) {}

bool CFieldSpawnPoint::AddEnemyChoice(int32_t index)
{
    if (static_cast<int32_t>(choices.size()) >= kSpawnChoiceLimit)
        return false;
    choices.push_back(index);
    return true;
}

float EnemyGroupWeight(int32_t sizeClass)
{
    switch (sizeClass) {
    case 3: return 1.5f;
    case 4: return 1.0f;
    default: return 4.0f;
    }
}

void CFieldSpawnPoint::RollEnemyGroup(const int32_t enemyIds[3])
{
    float total = 0.0f;
    int32_t n = plat::rand() % 3 + 2;
    for (int32_t i = 0; i < n; ++i) {
        int32_t k = plat::rand() % 3;
        float weight = EnemyGroupWeight(GetEnemySizeClass(enemyIds[k]));
        // A pick that would pass 4.0 is dropped, but later picks are still tried. Weights 1.5,
        // 1.5, 4.0, 1.0 keep the first, second and fourth picks.
        if (total + weight <= 4.0f) {
            AddEnemyChoice(k);
            total += weight;
        }
    }
}

namespace {
std::atomic<EnemySizeClassFn> g_sizeClassLookup{nullptr};
}

void SetEnemySizeClassLookup(EnemySizeClassFn fn) { g_sizeClassLookup.store(fn); }

int32_t GetEnemySizeClass(int32_t enemyId)
{
    EnemySizeClassFn fn = g_sizeClassLookup.load();
    // With no look-up installed the class is 0, which EnemyGroupWeight treats as 4.0.
    return fn ? fn(enemyId) : 0;
}
