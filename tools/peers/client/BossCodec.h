#pragma once
// The boss family (0x7022) as a player client writes and reads it, from the wire rules alone: the
// ready declaration and the defeat report go out; the battle's end, the boss's position, its
// actions with their records, the info answer, the form change and the event end come in.
#include <cstdint>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kBossFamily = 0x7022;

enum : int16_t {
    kBsCodeReady = 486,
    kBsCodeEnd = 487,
    kBsCodePosition = 488,
    kBsCodeAction = 489,
    kBsCodeEventEnd = 504,
    kBsCodeInfo = 505,
    kBsCodeFormChange = 555,
    kBsCodeDefeatReport = 556,
};

struct BossPosition {
    float x = 0, y = 0, z = 0, heading = 0;
    int16_t sequence = 0; // the second word of the boss task's first sequence entry
    bool operator==(const BossPosition&) const = default;
};

// The record fields are present only when the boss accepted the action.
struct BossAction {
    uint8_t action = 0;
    uint8_t actionId = 0;
    bool accepted = false;
    uint16_t value = 0;
    uint8_t byte = 0;
    std::vector<uint8_t> bytes;
    int32_t seed = 0;
    bool operator==(const BossAction&) const = default;
};

// {boss id, item-event count}, or {last event unit id, 2} when the host has no boss.
struct BossInfo {
    uint8_t id = 0;
    uint8_t count = 0;
    bool operator==(const BossInfo&) const = default;
};

Bytes EncodeBossReady();
Bytes EncodeBossDefeatReport();

// Each is false when the body is not a whole message of its code.
bool DecodeBossEnd(const Bytes& body, uint8_t& bossId);
bool DecodeBossPosition(const Bytes& body, BossPosition& out);
bool DecodeBossAction(const Bytes& body, BossAction& out);
bool DecodeBossInfo(const Bytes& body, BossInfo& out);
bool DecodeBossFormChange(const Bytes& body, uint8_t& value);
bool IsBossEventEnd(const Bytes& body);

} // namespace peers
