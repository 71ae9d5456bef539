/*
 * Holds the model file of each boss index, the factory table and the stagger lookup of a boss
 * record. Factories() fills the default boss 16 entry on first use. Both GetBossFactory and
 * ReplaceBossFactory go through it, so the default fill always happens before a replacement and
 * never overwrites one.
 */
#include "game/boss/BossTables.h"

#include "game/records/GameRecords.h"

namespace {

constexpr int32_t kStageLoadKind = 14;
constexpr int32_t kExtraLoadKind = 13;

// Indexed by boss index and by the effect set (18) and extra set (19); rows with kind 0 are
// skipped by the loader.
constexpr BossModelEntry kModels[kBossModelEntries] = {
    { kStageLoadKind, "X11.QMS" },  { kStageLoadKind, "X21.QMS" },      { kStageLoadKind, "X31.QMS" },
    { kStageLoadKind, "X41.QMS" },  { kStageLoadKind, "X51.QMS" },      { kStageLoadKind, "X61.QMS" },
    { kStageLoadKind, "X71.QMS" },  { kStageLoadKind, "X81.QMS" },      { 0, "NULL" },
    { 0, "NULL" },                  { 0, "NULL" },                      { 0, "NULL" },
    { kStageLoadKind, "X01.QMS" },  { kStageLoadKind, "X02.QMS" },      { kStageLoadKind, "X03.QMS" },
    { kStageLoadKind, "X04.QMS" },  { kStageLoadKind, "E6B1.QMS" },     { kStageLoadKind, "E5B1BODY.QMS" },
    { kStageLoadKind, "XEFFECT.QMS" }, { kStageLoadKind, "E6BX.QMS" }, { kExtraLoadKind, "ELX1.QMS" },
};

BossFactory g_factories[kBossFactoryEntries] = {};
bool g_factoriesFilled = false;

BossFactory* Factories()
{
    // The fill runs once; after it the table changes only through ReplaceBossFactory.
    if (!g_factoriesFilled) {
        g_factoriesFilled = true;
        g_factories[kBoss12Index] = &CreateBoss12;
    }
    return g_factories;
}

} // namespace

const BossModelEntry* GetBossModelEntry(int32_t index)
{
    return index >= 0 && index < kBossModelEntries ? &kModels[index] : nullptr;
}

BossFactory GetBossFactory(int32_t index)
{
    return index >= 0 && index < kBossFactoryEntries ? Factories()[index] : nullptr;
}

BossFactory ReplaceBossFactory(int32_t index, BossFactory factory)
{
    if (index < 0 || index >= kBossFactoryEntries) {
        return nullptr;
    }
    BossFactory old = Factories()[index];
    g_factories[index] = factory;
    return old;
}

int16_t GetBossRecordStaggerMax(int32_t typeId)
{
    const BossRecord* record = GetBossRecord(typeId);
    // An unknown type id answers a stagger maximum of 0.
    return record != nullptr ? record->staggerMax : 0;
}
