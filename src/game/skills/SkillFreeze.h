#pragma once
// The word through which a running party skill freezes every enemy: bit 0 is set while it runs.
// The skill task owns it once it exists; until then nothing sets it.
#include <cstdint>

inline uint8_t g_skillFreezeWord = 0;

inline bool IsPartySkillFreezeOn() { return (g_skillFreezeWord & 1) != 0; }
