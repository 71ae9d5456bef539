#pragma once
// The player-control messages the combat and growth rules send: stat changes (371), EXP awards
// (372), the hit notice (373), the party's wipe-out (399) and the end of a pause (518). The message
// hub's player-control family implements it and installs it while the hub runs; a null pointer means
// no client can hear, and the rules then send nothing.
#include <array>
#include <cstdint>
#include <vector>

// What one level adds (or, negated, takes away): HP, SP and the 16 stats, 36 bytes on the wire.
struct LevelGains {
    int16_t hp = 0;
    int16_t sp = 0;
    std::array<int16_t, 16> stats{};
};
static_assert(sizeof(LevelGains) == 36);

// One standing member's entry of a defeat: its unit's id byte, its party position and the value
// of the defeat for the member that dealt the last hit (0 for the others).
struct PartyValue {
    uint8_t key = 0;
    uint16_t slot = 0;
    uint16_t value = 0;
};

class IPlayerControlSender {
public:
    virtual ~IPlayerControlSender() = default;
    // 371 to the party: a player's level, EXP and the gains of its last level change.
    virtual void SendPlayerStats(uint8_t key, uint16_t level, uint16_t exp, const LevelGains& gains) = 0;
    // 372 to the party: who dealt the last hit of a defeat.
    virtual void SendPartyValues(const std::vector<PartyValue>& values) = 0;
    // 373 to the hit player: the hitter's key, 255 when no player hit it, 254 for the final-status
    // request.
    virtual void SendHitNotice(uint8_t hitPlayerKey, uint8_t hitterKey) = 0;
    // Text 296 to the game status, then 399 to the party: every player is down.
    virtual void LogAndBroadcast399() = 0;
    // 518 to the party: a pause starts (0) or ends (1).
    virtual void BroadcastPauseState(uint8_t value) = 0;
    // The party moved to another area: no hit waits for its status answer any more.
    virtual void ClearList() = 0;
};

inline IPlayerControlSender* g_pPlayerControlSender = nullptr;
