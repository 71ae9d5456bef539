#pragma once
// The statuses skills give and take: ailments, timers, modifiers, cures and revival.
#include <cstdint>

class CUnit;

// Durations in frames of the statuses.
inline constexpr int16_t kLongStatusFrames = 4499;
inline constexpr int16_t kBuffFrames = 7499;

// The status skill `id` gives on a standing target (see SkillStatus.cpp); a player hit by a
// non-player raises the party gauge by 5.
void ApplyStatusSkill(CUnit* user, CUnit* target, int32_t id);
// A status trap: the effect takes hold on the standing player who opened the chest unless the
// player resists it (ResistsEffect).
void ApplyStatusTrap(CUnit* chest, CUnit* player, int32_t effectId);
// 178 and 179: clears what they cure; event 16 when anything was cleared. Answers whether it did.
bool ApplyCureSkill(CUnit* target, int32_t id);
// 180: full HP, SP 0 and event 20, unless every player is down. Answers whether it revived.
bool ApplyReviveSkill(CUnit* target);
