#pragma once
// The party step the game-control task runs once a frame: the delayed events, the return of a
// wiped party to its town, the area-clear event, the party-skill timers, the end of a party pause
// and the battle state shown to the clients. Game thread only.
#include <cstdint>

// The game-control task's arming bits: each event fires once, and is armed again only after a
// frame in which its conditions do not all hold.
enum : uint8_t {
    kPartyArmClear = 0x01,
    kPartyArmWipe = 0x02,
};

inline constexpr int32_t kPartySkillTimeoutMs = 60000;
inline constexpr int32_t kPauseSyncCode = 388;
inline constexpr int32_t kWipeSyncCode = 336;
inline constexpr int32_t kTownFamily = 0x7018;
inline constexpr int32_t kWipePartyCode = 338;

void UpdatePartyRules();
