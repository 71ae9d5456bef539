#pragma once
// The enemy-control family (0x7017) as a player client writes and reads it, from the wire rules
// alone: the reports of defeated and vanished enemies and the target query go out; the flush's
// positions, actions, targets, id lists and status list come in.
#include <cstdint>
#include <vector>

#include "client/EnemyItemCodec.h"
#include "link/Wire.h"

namespace peers {

enum : int16_t {
    kEcCodePositions = 315,
    kEcCodeActions = 316,
    kEcCodeTargets = 344,
    kEcCodeNoTargets = 345,
    kEcCodeDefeated = 346,
    kEcCodeVanished = 347,
    kEcCodeTargetQuery = 424,
    kEcCodeActorNotices = 499,
    kEcCodeActorNoticesAll = 500,
    kEcCodeStatusList = 527,
    kEcCodeVanishedQuiet = 534,
    kEcCodeViewerStatusList = 551,
};

struct EnemyPosition {
    uint8_t id = 0;
    float x = 0, y = 0, z = 0, heading = 0;
    uint16_t elapsed = 0;
    bool operator==(const EnemyPosition&) const = default;
};

// Kind 6 (an attack) carries the parameter, the target type, the target ids and the seed.
struct EnemyAction {
    uint8_t id = 0;
    uint8_t kind = 0;
    uint8_t parameter = 0;
    uint8_t targetType = 0;
    std::vector<uint8_t> targets;
    uint32_t seed = 0;
    bool operator==(const EnemyAction&) const = default;
};

struct EnemyTarget {
    uint8_t id = 0, targetType = 0, targetId = 0;
    bool operator==(const EnemyTarget&) const = default;
};

struct UnitStatusEntry {
    uint8_t id = 0;
    uint16_t hp = 0, sp = 0;
    Bytes flags; // the two flag words as the server keeps them in memory
    bool operator==(const UnitStatusEntry&) const = default;
};

// 346, 347 or 534 {u8 n, n x u8 ids}.
Bytes EncodeEnemyIdReport(int16_t code, const std::vector<uint8_t>& ids);
Bytes EncodeTargetQuery(uint8_t id);

// Each is false when the body is not a whole message of its code.
bool DecodeEnemyIdList(const Bytes& body, int16_t code, std::vector<uint8_t>& ids);
bool DecodeEnemyPositions(const Bytes& body, std::vector<EnemyPosition>& out);
bool DecodeEnemyActions(const Bytes& body, std::vector<EnemyAction>& out);
bool DecodeEnemyTargets(const Bytes& body, std::vector<EnemyTarget>& out);
// 527, or the viewer's 551 with the same layout.
bool DecodeStatusList(const Bytes& body, std::vector<UnitStatusEntry>& out, int16_t code = kEcCodeStatusList);

} // namespace peers
