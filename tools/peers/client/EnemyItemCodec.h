#pragma once
// Taking items from standing enemies as a player client writes and reads it, from the wire rules
// alone: 397 {key, u16 loot kind, u16 loot level, u8 n, n x i16 ids} goes out; the party hears 398
// with the loot result, the sender 492 (no body) when nothing was taken, and the enemy-control
// family's 552 {id} when a released child wakes.
#include <cstdint>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kEnemyControlFamily = 0x7017;

enum : int16_t {
    kPcCodeEnemyItemEvent = 397,
    kPcCodeEnemyItemResult = 398,
    kPcCodeEnemyItemFailed = 492,
    kEcCodeEnemyWoke = 552,
};

constexpr uint8_t kNoSideEffectNumber = 255;

struct EnemyItemEntry {
    uint16_t sourceId = 0;
    uint16_t childId = 0;
    uint8_t category = 0;
    uint16_t index = 0;
    bool operator==(const EnemyItemEntry&) const = default;
};

struct EnemyItemResult {
    uint8_t key = 0;
    uint16_t lootKind = 0;
    uint8_t sideEffect = kNoSideEffectNumber;
    uint32_t sideEffectValue = 0;
    std::vector<EnemyItemEntry> entries;
    uint8_t sideEffectOutcome = 0;
};

Bytes EncodeEnemyItemEvent(uint8_t key, uint16_t lootKind, uint16_t lootLevel, const std::vector<int16_t>& ids);
// False when the body is not a whole 398 (short, wrong code or bytes left over).
bool DecodeEnemyItemResult(const Bytes& body, EnemyItemResult& result);
// 492 is the bare code.
bool IsEnemyItemFailed(const Bytes& body);
// 552 of the enemy-control family: the woken enemy's id byte.
bool DecodeEnemyWoke(const Bytes& body, uint8_t& id);

} // namespace peers
