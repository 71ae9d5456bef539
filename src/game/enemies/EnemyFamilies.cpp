/*
 * Maps enemy ids to 22 families laid out back to back in id order. Each entry holds a factory and
 * a variant count, and an id's family comes from running sums of those counts. From that follow
 * the family's first id, the model base id, whether an id is a base variant, and each family's
 * code string. A static_assert ties the counts to kEnemyRecordCount.
 */
#include "game/enemies/EnemyFamilies.h"

#include <array>
#include <cstddef>
#include <new>

#include "game/enemies/EnemyFamilyClasses.h"
#include "game/records/GameRecords.h"

namespace {

template <class Family>
CEnemy* CreateFamilyEnemy(const EnemyRecord& record, const ActorSpawnRecord& spawn)
{
    // nothrow new yields null on allocation failure instead of throwing.
    return new (std::nothrow) Family(record, spawn);
}

// The order defines the id ranges: E1 takes ids 0..12, E2 13..21, E3 22..34. Reordering or
// changing a count moves every later id.
constexpr std::array<EnemyFamilyEntry, kEnemyFamilyCount> kFamilies = { {
    { &CreateFamilyEnemy<CEnemyE1>, 13, 0 }, // E1
    { &CreateFamilyEnemy<CEnemyE2>, 9, 0 }, // E2
    { &CreateFamilyEnemy<CEnemyE3>, 13, 1 }, // E3
    { &CreateFamilyEnemy<CEnemyE4>, 13, 1 }, // E4
    { &CreateFamilyEnemy<CEnemyEA>, 18, 5 }, // EA
    { &CreateFamilyEnemy<CEnemyEB>, 13, 15 }, // EB
    { &CreateFamilyEnemy<CEnemyEC>, 10, 9 }, // EC
    { &CreateFamilyEnemy<CEnemyED>, 15, 6 }, // ED
    { &CreateFamilyEnemy<CEnemyEE>, 14, 14 }, // EE
    { &CreateFamilyEnemy<CEnemyEF>, 13, 11 }, // EF
    { &CreateFamilyEnemy<CEnemyEG>, 40, 2 }, // EG
    { &CreateFamilyEnemy<CEnemyEH>, 11, 10 }, // EH
    { &CreateFamilyEnemy<CEnemyEI>, 6, 17 }, // EI
    { &CreateFamilyEnemy<CEnemyEK>, 9, 13 }, // EK
    { &CreateFamilyEnemy<CEnemyEL>, 25, 3 }, // EL
    { &CreateFamilyEnemy<CEnemyEP>, 11, 7 }, // EP
    { &CreateFamilyEnemy<CEnemyES>, 10, 18 }, // ES
    { &CreateFamilyEnemy<CEnemyET>, 6, 18 }, // ET
    { &CreateFamilyEnemy<CEnemyEU>, 22, 4 }, // EU
    { &CreateFamilyEnemy<CEnemyEV>, 12, 12 }, // EV
    { &CreateFamilyEnemy<CEnemyEW>, 9, 8 }, // EW
    { &CreateFamilyEnemy<CEnemyEZ>, 15, 16 }, // EZ
} };

// Indexed by family, in the same order as kFamilies.
constexpr std::array<const char*, kEnemyFamilyCount> kBaseCodes = {
    "E1X1.QMS", "E2X1.QMS", "E3X1.QMS", "E4X1.QMS", "EAX1.QMS", "EBX1.QMS", "ECX1.QMS", "EDX1.QMS",
    "EEX1.QMS", "EFX1.QMS", "EGX1.QMS", "EHX1.QMS", "EIX1.QMS", "EKX1.QMS", "ELX1.QMS", "EPX1.QMS",
    "ESX1.QMS", "ETX1.QMS", "EUX1.QMS", "EVX1.QMS", "EWX1.QMS", "EZX1.QMS",
};

constexpr int32_t SumCounts()
{
    int32_t sum = 0;
    for (const EnemyFamilyEntry& entry : kFamilies) {
        sum += entry.variantCount;
    }
    return sum;
}
// The counts add up to 307, so valid ids are 0..306.
static_assert(SumCounts() == kEnemyRecordCount, "the families cover every enemy record");

// Ids 207 to 210 share the model of 207 instead of their family's first.
constexpr int32_t kSharedModelFirst = 207;
constexpr int32_t kSharedModelLast = 210;

} // namespace

const EnemyFamilyEntry* GetEnemyFamily(int32_t family)
{
    if (family < 0 || family >= kEnemyFamilyCount) {
        return nullptr;
    }
    return &kFamilies[static_cast<size_t>(family)];
}

bool IdToFamily(int32_t id, int32_t* family, int32_t* variant)
{
    int32_t first = 0;
    // Id 25 passes E1 (first 13) and E2 (first 22), landing in E3 as variant 3. Negative or
    // too-large ids set both outputs to -1 and return false.
    if (id >= 0) {
        for (int32_t f = 0; f < kEnemyFamilyCount; ++f) {
            const int32_t count = kFamilies[static_cast<size_t>(f)].variantCount;
            if (id < first + count) {
                *family = f;
                *variant = id - first;
                return true;
            }
            first += count;
        }
    }
    *family = -1;
    *variant = -1;
    return false;
}

int32_t GetModelBaseId(int32_t id)
{
    int32_t family = 0;
    int32_t variant = 0;
    if (!IdToFamily(id, &family, &variant)) {
        return -1;
    }
    // Checked after the family lookup, so only valid ids reach the shared model.
    if (id >= kSharedModelFirst && id <= kSharedModelLast) {
        return kSharedModelFirst;
    }
    // Id minus variant is the family's first id, so 25 gives 22.
    return id - variant;
}

bool IsFamilyBaseVariant(int32_t id)
{
    int32_t family = 0;
    int32_t variant = 0;
    // True only for the first id of a family.
    return IdToFamily(id, &family, &variant) && variant == 0;
}

const char* GetFamilyBaseCode(int32_t family)
{
    if (family < 0 || family >= kEnemyFamilyCount) {
        return nullptr;
    }
    return kBaseCodes[static_cast<size_t>(family)];
}
