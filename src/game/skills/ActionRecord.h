#pragma once
// The 180-byte record that starts a skill on every machine: user, targets, skill, mode, seed and
// one random state per target, so that each target's rolls are the same everywhere. Units keep it
// as raw bytes (UnitActionRecord); these helpers read and write it field by field.
#include <cstdint>
#include <cstring>

#include "game/units/Unit.h"

inline constexpr int32_t kActionTargetMax = 32;

struct ActionRecord {
    uint8_t userType = 0; // 1 player, 2 enemy or boss, 7 placed object
    uint8_t userId = 0;
    uint8_t targetType = 0;
    uint8_t targetCount = 0;
    uint8_t targetIds[kActionTargetMax] = {};
    uint16_t skillId = 0;
    uint16_t mode = 0; // 0 own use (costs paid), 1 relayed, 2 the user enters phase 9
    uint32_t seed = 0;
    uint8_t spare[4] = {};
    uint32_t randomStates[kActionTargetMax] = {};
    uint8_t variant = 0;
    uint8_t spare2[3] = {};
};
static_assert(sizeof(ActionRecord) == kActionRecordBytes, "the action record keeps its wire size");

inline ActionRecord ReadActionRecord(const UnitActionRecord& raw)
{
    ActionRecord record;
    std::memcpy(&record, raw.bytes, sizeof record);
    return record;
}

inline void WriteActionRecord(UnitActionRecord& raw, const ActionRecord& record)
{
    std::memcpy(raw.bytes, &record, sizeof record);
}
