#pragma once
// When the attack spells, heals and basic attacks of a skill instance act: frames count from the
// instance's first step, and every family's frames are brought forward by the instance's delay.
#include <cstdint>
#include <vector>

struct SkillSchedule {
    std::vector<int32_t> hits; // one entry per hit; equal entries hit in the same frame
    int32_t freeFrame = -1; // the user's skill id and phase cleared; -1 not scheduled
    int32_t endFrame = -1; // done (after that frame's hits)
    int32_t aimFrame = -1; // the aim point takes the target's position
};

// The attack-spell families 193-294; false for other ids.
bool GetSpellSchedule(int32_t id, int32_t delay, SkillSchedule& out);
// The level (1..4) of an attack spell within its family; 0 for other ids.
int32_t GetSpellLevel(int32_t id);
// Heals 150-155 and 295 act at this frame (mode 0 and 2).
int32_t GetHealFrame(int32_t delay);
// A player's basic attack hits at this frame, by weapon class 0..5 and the record's variant byte.
int32_t GetBasicAttackFrame(int32_t weaponClass, int32_t variant, int32_t delay);
