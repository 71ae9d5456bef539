/*
 * Looks up small fixed number tables by index and refuses anything out of range, returning null or
 * -1 instead of reading past a table. Enemy level tables come either from the loaded set or from
 * the built-in set in areatables. A stepped skill maps `id - 304` into parallel arrays of step
 * counts, lengths and first-step positions within one shared step array. Hit frames come from four
 * local 12-row tables, chosen by step kind and indexed by step index and variant.
 */
#include "area/StaticTables.h"

#include <array>

#include "area/AreaTables.h"
#include "data/LevelTables.h"

const int32_t* GetEnemyLevelTable(int32_t kind, int32_t loaded)
{
    // Only kinds 0-6 pass; kinds at or above kLevelTableKinds fall through to the built-in set
    // even when `loaded` is non-zero.
    if (kind < 0 || kind >= kEnemyLevelTableKinds)
        return nullptr;
    // The loaded kinds are the ones the start-up read from "Enemy.lst".
    if (loaded != 0 && kind < kLevelTableKinds)
        return GetLoadedLevelTables().enemy[kind];
    return areatables::kBuiltInEnemyLevels[kind];
}

const int32_t* GetEnemyLevelEntry(int32_t kind, int32_t index, int32_t loaded)
{
    const int32_t* table = GetEnemyLevelTable(kind, loaded);
    // The unknown-kind null from the table lookup is caught here as well, so index 649 returns the
    // last entry while 650 or -1 returns null.
    if (!table || index < 0 || index >= kEnemyLevelEntries)
        return nullptr;
    return table + index;
}

bool IsStepSkill(int32_t id) { return id >= 304 && id < 340; }

const SkillStep* GetSkillStepTable(int32_t id, uint16_t* count, uint16_t* length)
{
    if (!IsStepSkill(id))
        return nullptr;
    // Turns the id into an index of the parallel arrays: id 310 gives k 6, and kSkillStepFirst[6]
    // is where that skill's steps start in the shared kSkillSteps.
    int32_t k = id - 304;
    if (count)
        *count = areatables::kSkillStepCount[k];
    if (length)
        *length = areatables::kSkillLength[k];
    return &areatables::kSkillSteps[areatables::kSkillStepFirst[k]];
}

namespace {

// `count` is how many leading entries of `offsets` are valid; the rest are zero and are refused by
// the `n` check below.
struct HitRow {
    uint8_t count;
    uint8_t offsets[9];
};
using HitTable = std::array<HitRow, 12>;

constexpr HitRow kEmpty{0, {}};
constexpr HitRow kK12a{9, {35, 40, 45, 50, 55, 60, 65, 70, 75}};
constexpr HitRow kK12b{9, {50, 55, 60, 65, 70, 75, 80, 85, 90}};
// Each step index takes a pair of rows, and the pair for index 7 (rows 10 and 11) is empty, so
// kind 12 at index 7 always returns -1.
constexpr HitTable kHit12{kK12a, kK12b, kK12a, kK12b, kK12a, kK12b, kK12a, kK12b, kK12a, kK12b, kEmpty, kEmpty};

constexpr HitRow kK13a{2, {35, 55}};
constexpr HitRow kK13b{4, {49, 69, 89, 109}};
constexpr HitRow kK13c{3, {15, 23, 31}};
constexpr HitRow kK13d{4, {80, 120, 140, 160}};
constexpr HitTable kHit13{kK13a, kK13b, kK13a, kK13c, kEmpty, kEmpty, kK13a, kK13b, kEmpty, kEmpty, kK13a, kK13d};

constexpr HitRow kK14a{2, {30, 40}};
constexpr HitRow kK14b{4, {30, 40, 50, 60}};
constexpr HitTable kHit14{kK14a, kK14b, kEmpty, kEmpty, kK14a, kK14b, kK14a, kK14b, kK14a, kK14b, kK14a, kK14b};

constexpr HitRow kK15{1, {36}};
constexpr HitTable kHit15{kEmpty, kEmpty, kK15, kK15, kK15, kK15, kK15, kK15, kK15, kK15, kK15, kK15};

} // namespace

int32_t GetStepHitFrame(int32_t kind, int32_t index, int32_t variant, int32_t n)
{
    const HitTable* table = nullptr;
    switch (kind) {
    case 12: table = &kHit12; break;
    case 13: table = &kHit13; break;
    case 14: table = &kHit14; break;
    case 15: table = &kHit15; break;
    default: return -1;
    }
    // Indices outside 2-7 have no row; the lookup refuses them rather than read past the table.
    if (index < 2 || index > 7)
        return -1;
    // Variant 2 picks the first row of the pair and any other variant the second: kind 13, index
    // 3, variant 2 gives row 2 (kK13a), so n 1 returns 55 and n 2 returns -1; any other variant
    // gives row 3 (kK13c).
    const HitRow& row = (*table)[2 * (index - 2) + (variant == 2 ? 0 : 1)];
    if (n < 0 || n >= row.count)
        return -1;
    return row.offsets[n];
}
