#include "game/enemies/EnemyFamilies.h"

#include <array>
#include <cstddef>

#include "game/enemies/EnemyFactory.h"
#include "game/records/GameRecords.h"

namespace {

constexpr std::array<EnemyFamilyEntry, kEnemyFamilyCount> kFamilies = { {
    { &CreatePlainEnemy, 13, 0 },  // E1
    { &CreatePlainEnemy, 9, 0 },   // E2
    { &CreatePlainEnemy, 13, 1 },  // E3
    { &CreatePlainEnemy, 13, 1 },  // E4
    { &CreatePlainEnemy, 18, 5 },  // EA
    { &CreatePlainEnemy, 13, 15 }, // EB
    { &CreatePlainEnemy, 10, 9 },  // EC
    { &CreatePlainEnemy, 15, 6 },  // ED
    { &CreatePlainEnemy, 14, 14 }, // EE
    { &CreatePlainEnemy, 13, 11 }, // EF
    { &CreatePlainEnemy, 40, 2 },  // EG
    { &CreatePlainEnemy, 11, 10 }, // EH
    { &CreatePlainEnemy, 6, 17 },  // EI
    { &CreatePlainEnemy, 9, 13 },  // EK
    { &CreatePlainEnemy, 25, 3 },  // EL
    { &CreatePlainEnemy, 11, 7 },  // EP
    { &CreatePlainEnemy, 10, 18 }, // ES
    { &CreatePlainEnemy, 6, 18 },  // ET
    { &CreatePlainEnemy, 22, 4 },  // EU
    { &CreatePlainEnemy, 12, 12 }, // EV
    { &CreatePlainEnemy, 9, 8 },   // EW
    { &CreatePlainEnemy, 15, 16 }, // EZ
} };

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
    if (id >= kSharedModelFirst && id <= kSharedModelLast) {
        return kSharedModelFirst;
    }
    return id - variant;
}

bool IsFamilyBaseVariant(int32_t id)
{
    int32_t family = 0;
    int32_t variant = 0;
    return IdToFamily(id, &family, &variant) && variant == 0;
}

const char* GetFamilyBaseCode(int32_t family)
{
    if (family < 0 || family >= kEnemyFamilyCount) {
        return nullptr;
    }
    return kBaseCodes[static_cast<size_t>(family)];
}
