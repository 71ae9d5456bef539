#pragma once
// The skill family (0x701B) and the item family (0x701C) as a player client writes and reads them,
// from the wire rules alone (big-endian). The client predicts the per-target random states of a
// skill use with its own model of the game's generator, as the host does when it replays one.
#include <cstdint>
#include <optional>
#include <vector>

#include "link/Wire.h"

namespace peers {

constexpr uint16_t kSkillFamily = 0x701B;
constexpr uint16_t kItemFamily = 0x701C;

enum SkillWireCode : int16_t {
    kSkUse = 342,
    kSkPartyList = 406,
    kSkPartyRequest = 407,
    kSkPartyStart = 408,
    kSkPartyEnd = 409,
    kSkGauge = 410,
    kSkPartyJoin = 411,
    kSkPartyCancel = 474,
    kSkPartyCancelled = 475,
    kItGain = 353,
    kItUse = 370,
    kItConsume = 464,
    kItRefused = 535,
};

// A skill use: user type and id, target type, the target ids, skill id, mode and seed; clients add a
// trailing byte, the host's own party-skill use has none.
struct SkillUse {
    uint8_t userType = 0;
    uint8_t userId = 0;
    uint8_t targetType = 0;
    std::vector<uint8_t> targets;
    uint16_t skillId = 0;
    uint16_t mode = 0;
    uint32_t seed = 0;
    std::optional<uint8_t> trailing;
    bool operator==(const SkillUse&) const = default;
};

Bytes EncodeSkillUse(const SkillUse& use); // with the trailing byte (0 when not given)
Bytes EncodePartySkillRequest(uint16_t skillId, uint8_t targetId);
Bytes EncodePartySkillCancel();
// Accepts a body with or without the trailing byte; false for any other length.
bool DecodeSkillUse(const Bytes& body, SkillUse& use);

// The random state of each of `count` targets: the game generator seeded with the seed, then one
// draw below 0x7FFFFFFF per target.
std::vector<uint32_t> PredictTargetStates(uint32_t seed, size_t count);

// A host message of the skill family other than 342: 406 fills `skills`; 408 and 410 `value`;
// 409 `value` (the reason); 411 `key`, `value` (skill) and `target`; 475 nothing.
struct SkillMessage {
    int16_t code = 0;
    std::vector<uint16_t> skills;
    int32_t value = 0;
    uint8_t key = 0;
    uint8_t target = 0;
};
bool DecodeSkillMessage(const Bytes& body, SkillMessage& message);

// Item bodies: 353 and 464 carry an unused byte and the value, 370 the user and target references
// and the item code (index bits 0-15, category 16-23, count 24-31).
struct ItemUse {
    uint8_t userType = 0;
    uint8_t userId = 0;
    uint8_t targetType = 0;
    uint8_t targetId = 0;
    uint32_t code = 0;
    bool operator==(const ItemUse&) const = default;
};
Bytes EncodeItemValue(int16_t code, uint32_t value); // 353, 464
Bytes EncodeItemUse(const ItemUse& use);

// A host message of the item family: the relays 353/464 (`value`) and 370 (`use`), and 535 (user
// type, user id and code in `use`).
struct ItemMessage {
    int16_t code = 0;
    uint32_t value = 0;
    ItemUse use;
};
bool DecodeItemMessage(const Bytes& body, ItemMessage& message);

} // namespace peers
