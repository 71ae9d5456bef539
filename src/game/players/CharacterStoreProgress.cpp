// The progress rules of the character store: spawn masks, remembered values, keys, defeat counts
// and the character gauges.
#include <algorithm>
#include <cmath>

#include "game/flow/AreaModeCtrl.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"

namespace {

// Bits a spawn mask holds; both spawn methods refuse any bit at or past this.
constexpr int kSpawnBits = CCharacterStore::kSpawnMaskWords * 32;
constexpr int kGaugeMax = 100;
// Picked by the step clamped to -5..10, plus 5, so the 16 entries cover every step; step 3 gives
// index 8 and weight 14, and step 20 gives index 15.
constexpr int kGaugeWeights[16] = { 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 20 };

// The last town is ORed in from bit 29 up, so a value remembered in one town does not match the
// same value looked up in another.
uint32_t TagWithTown(uint32_t value)
{
    return value | (static_cast<uint32_t>(GetAreaModeCtrl().lastTown) << 29);
}

} // namespace

bool CCharacterStore::IsSpawnAvailable(int bit)
{
    // Bit n lives in word n / 32 at bit n % 32 of the current field's mask; bit 37 is word 1, bit
    // 5.
    uint32_t* mask = SpawnMask(GetAreaModeCtrl().field);
    if (!mask || bit < 0 || bit >= kSpawnBits)
        return false;
    return (mask[bit / 32] >> (bit % 32) & 1u) != 0;
}

void CCharacterStore::MarkSpawnUsed(int bit)
{
    uint32_t* mask = SpawnMask(GetAreaModeCtrl().field);
    // Clearing the bit is what marks it used, so IsSpawnAvailable answers false for it afterwards.
    if (mask && bit >= 0 && bit < kSpawnBits)
        mask[bit / 32] &= ~(1u << (bit % 32));
}

bool CCharacterStore::IsRemembered(uint32_t value, int* position) const
{
    // Tagged with the current last town, as Remember stored it.
    uint32_t tagged = TagWithTown(value);
    auto at = std::find(m_rememberedKeys.begin(), m_rememberedKeys.end(), tagged);
    if (at == m_rememberedKeys.end())
        return false;
    if (position)
        *position = static_cast<int>(at - m_rememberedKeys.begin());
    return true;
}

void CCharacterStore::Remember(uint32_t value)
{
    // A value already held is not stored again, so it takes only one ring entry.
    if (IsRemembered(value))
        return;
    // A position out of the ring (never written so by the rules) starts it over.
    if (m_ringPosition < 0 || m_ringPosition >= kRememberedKeyCount)
        m_ringPosition = 0;
    // Once the ring is full, each new value overwrites the oldest entry.
    m_rememberedKeys[m_ringPosition] = TagWithTown(value);
    m_ringPosition = static_cast<int16_t>((m_ringPosition + 1) % kRememberedKeyCount);
}

bool CCharacterStore::FindKey(int8_t b0, int8_t b1, int8_t b2, int8_t b3, int* position) const
{
    const int8_t wanted[4] = { b0, b1, b2, b3 };
    for (int i = 0; i < kKeyListSize; ++i) {
        const auto& key = m_keyList[i];
        // Each stored byte is read as signed and compared with the wanted one; the first matching
        // entry, the lowest index, is answered.
        if (std::equal(key.begin(), key.end(), wanted, [](uint8_t a, int8_t b) { return static_cast<int8_t>(a) == b; })) {
            if (position)
                *position = i;
            return true;
        }
    }
    return false;
}

bool CCharacterStore::SetKey(int position, int8_t b0, int8_t b1, int8_t b2, int8_t b3)
{
    if (position < 0 || position >= kKeyListSize)
        return false;
    m_keyList[static_cast<size_t>(position)] = { static_cast<uint8_t>(b0), static_cast<uint8_t>(b1),
                                                 static_cast<uint8_t>(b2), static_cast<uint8_t>(b3) };
    return true;
}

bool CCharacterStore::HasRoomRecord(int32_t areaNumber, int32_t dungeon, int32_t floor, int32_t room) const
{
    const int32_t values[4] = { areaNumber, dungeon, floor, room };
    // Every part must be 0..127, so the int8_t casts below keep it unchanged.
    for (int32_t v : values)
        if (v < 0 || v > 127)
            return false;
    return FindKey(static_cast<int8_t>(areaNumber), static_cast<int8_t>(dungeon), static_cast<int8_t>(floor),
                   static_cast<int8_t>(room));
}

void CCharacterStore::RecordEnemyDefeat(int enemyId)
{
    const EnemyRecord* enemy = GetEnemyRecord(enemyId);
    if (!enemy || enemyId < 0 || enemyId >= kDefeatIds)
        return;
    // The tally grows by 5 minus the group size: a group of 2 adds 3, and a group larger than 5
    // lowers it.
    GetAreaModeCtrl().killTally += 5 - static_cast<int32_t>(enemy->groupSize);
    // Stops at 99 defeats.
    m_defeatCounts[enemyId] = static_cast<uint8_t>(std::min(m_defeatCounts[enemyId] + 1, 99));
}

bool CCharacterStore::SetDefeatPlace(int enemyId, const std::array<int16_t, 4>& place)
{
    if (enemyId < 0 || enemyId >= kDefeatPlaces)
        return false;
    m_defeatPlaces[static_cast<size_t>(enemyId)] = place;
    return true;
}

std::array<int16_t, 4> CCharacterStore::DefeatPlace(int enemyId) const
{
    // An id out of range answers all four values as 0.
    if (enemyId < 0 || enemyId >= kDefeatPlaces)
        return {};
    return m_defeatPlaces[static_cast<size_t>(enemyId)];
}

void CCharacterStore::RaiseCharacterGauge(int slot, int step, float factor)
{
    if (slot < 0 || slot >= static_cast<int>(m_characterGauges.size()))
        return;
    int weight = kGaugeWeights[std::clamp(step, -5, 10) + 5];
    // The weighted raise is truncated toward zero: weight 14 with factor 1.5 adds 21, and with
    // factor 0.05 adds 0. Only the top is bounded, at 100.
    int raised = m_characterGauges[slot] + static_cast<int>(std::trunc(static_cast<float>(weight) * factor));
    m_characterGauges[slot] = static_cast<int16_t>(std::min(raised, kGaugeMax));
}

bool CCharacterStore::SetLootLevel(int n, int32_t level)
{
    if (n < 0 || n >= kCharacterCount)
        return false;
    m_lootLevels[static_cast<size_t>(n)] = level;
    return true;
}

int32_t CCharacterStore::LootLevel(int n) const
{
    // Out-of-range characters read as level 0.
    return n >= 0 && n < kCharacterCount ? m_lootLevels[static_cast<size_t>(n)] : 0;
}
