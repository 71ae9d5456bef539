// How a player's level rises and falls: the gains of one level from the growth tables, the level
// ups the record's EXP pays for, the level lost to a defeat and the EXP lost to a trap.
#include <algorithm>

#include "game/players/CharacterRecord.h"
#include "game/units/CombatRules.h"
#include "game/units/Unit.h"

namespace {

constexpr int32_t kStatLimit = 999;
constexpr int32_t kHpLimit = 9999;
constexpr int32_t kSpLimit = 999;
constexpr int32_t kFormsPerCategory = 10;
constexpr int32_t kElementStatFirst = 8;
constexpr int32_t kElementCount = 6;
// Where stats 14 and 15 sit in a growth row (after stats 0 to 7).
constexpr int32_t kRowResistanceFirst = 8;

// The two temperament rows each temperament adds.
constexpr int32_t kTemperamentA[9] = { 2, 2, 2, 0, 0, 0, 1, 1, 1 };
constexpr int32_t kTemperamentB[9] = { 4, 0, 3, 4, 0, 3, 4, 0, 3 };

// The record's three growth indices after the weapon class; the 301 hand-over keeps them in range,
// and a record from elsewhere is held to the tables here rather than read past them.
int32_t Bounded(int32_t value, int32_t count)
{
    return std::clamp(value, 0, count - 1);
}

int16_t Clamp16(int32_t value, int32_t low, int32_t high)
{
    return static_cast<int16_t>(std::clamp(value, low, high));
}

// Stat index of growth-row value i: 0..7, then 14 and 15.
int32_t RowStat(int32_t i)
{
    return i < kRowResistanceFirst ? i : i - kRowResistanceFirst + 14;
}

void SendStats(const CUnit& unit, const CharacterRecord& record, const LevelGains& gains)
{
    if (g_pPlayerControlSender != nullptr)
        g_pPlayerControlSender->SendPlayerStats(unit.idByte, record.level, static_cast<uint16_t>(record.exp), gains);
}

// Adds `sign` times the gains to the base stats and maxima, each kept in its range; the unit's
// maxima follow the record's.
void ApplyGains(CUnit& unit, CharacterRecord& record, const LevelGains& gains, int32_t sign)
{
    for (int32_t i = 0; i < kStatCount; ++i)
        record.baseStats[i] = Clamp16(record.baseStats[i] + sign * gains.stats[i], 0, kStatLimit);
    record.maxHp = Clamp16(record.maxHp + sign * gains.hp, 1, kHpLimit);
    record.maxSp = Clamp16(record.maxSp + sign * gains.sp, 1, kSpLimit);
    unit.maxHp = record.maxHp;
    unit.maxSp = record.maxSp;
}

} // namespace

void ComputeLevelGains(LevelGains& out, const CharacterRecord& record)
{
    int32_t category = Bounded(record.weaponClass, kWeaponCategories);
    int32_t form = Bounded(record.clientWords[0], kFormsPerCategory);
    int32_t temperament = Bounded(record.clientWords[1], 9);
    int32_t affinity = Bounded(record.clientWords[2], kAffinityRowCount);
    const int16_t* forms = GetFormTable();
    const GrowthRow* growth = GetGrowthRow(category * 2 + forms[category * kFormsPerCategory + form]);
    const GrowthRow* a = GetTemperamentRow(kTemperamentA[temperament]);
    const GrowthRow* b = GetTemperamentRow(kTemperamentB[temperament]);
    const int16_t* elements = GetAffinityRow(affinity);
    out = LevelGains {};
    if (growth == nullptr || a == nullptr || b == nullptr || elements == nullptr)
        return;
    for (int32_t i = 0; i < 10; ++i) {
        int32_t v = std::clamp(growth->stats[i] + a->stats[i], -100, kStatLimit);
        out.stats[RowStat(i)] = Clamp16(v + b->stats[i], 1, kStatLimit);
    }
    for (int32_t k = 0; k < kElementCount; ++k)
        out.stats[kElementStatFirst + k] = elements[k];
    out.hp = static_cast<int16_t>(growth->hp + a->hp + b->hp);
    out.sp = static_cast<int16_t>(growth->sp + a->sp + b->sp);
}

int32_t CUnit::ApplyLevelUps()
{
    CharacterRecord* record = m_playerRecord;
    if (record == nullptr)
        return 0;
    int32_t count = 0;
    LevelGains gains;
    while (record->exp >= kExpPerLevel) {
        record->exp = static_cast<int16_t>(record->exp - kExpPerLevel);
        record->level = static_cast<uint16_t>(record->level + 1);
        ComputeLevelGains(gains, *record);
        ApplyGains(*this, *record, gains, 1);
        hp = static_cast<int16_t>(std::min(hp + gains.hp, kHpLimit));
        sp = static_cast<int16_t>(std::min(sp + gains.sp, kSpLimit));
        ++count;
        if (record->level >= kMaxLevel) {
            record->level = kMaxLevel;
            record->exp = 0;
            break;
        }
    }
    if (count > 0)
        SendStats(*this, *record, gains);
    return count;
}

void CUnit::LevelDown()
{
    CharacterRecord* record = m_playerRecord;
    if (record == nullptr)
        return;
    if (record->level <= 1) {
        record->level = 1;
        return;
    }
    record->level = static_cast<uint16_t>(record->level - 1);
    LevelGains gains;
    ComputeLevelGains(gains, *record);
    ApplyGains(*this, *record, gains, -1);
    hp = std::min(hp, maxHp);
    sp = std::min(sp, maxSp);
    LevelGains lost;
    lost.hp = static_cast<int16_t>(-gains.hp);
    lost.sp = static_cast<int16_t>(-gains.sp);
    for (int32_t i = 0; i < kStatCount; ++i)
        lost.stats[i] = static_cast<int16_t>(-gains.stats[i]);
    SendStats(*this, *record, lost);
}

int32_t CUnit::LoseExp(int32_t amount)
{
    CharacterRecord* record = m_playerRecord;
    if (record == nullptr)
        return 0;
    int64_t e = int64_t { record->exp } - amount;
    if (e < 0 && record->level > 1) {
        // One borrow only; an amount beyond a level's worth leaves 0 rather than a negative EXP.
        record->exp = static_cast<int16_t>(std::max<int64_t>(e + kExpPerLevel, 0));
        LevelDown();
        return 1;
    }
    record->exp = static_cast<int16_t>(std::clamp<int64_t>(e, 0, INT16_MAX));
    SendStats(*this, *record, LevelGains {});
    return 0;
}
