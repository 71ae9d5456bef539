#pragma once
// The action records of the boss's attacks: who the attack hits and one random state per listed
// target, built once on the host and queued to the BOSS task so that every client replays the same
// damage. `record` is a skill record of the main table or a boss attack record; the builders read
// its radius and its flag 0x2000 (centre on the user). Each answers the number of listed targets,
// at most 32 (the record's capacity).
#include <cstdint>

#include "game/skills/ActionRecord.h"

class CUnit;
struct SkillRecord;

// The players `record` reaches when aimed at `target` (a player): with a radius every standing
// player sharing a kind bit with the target within reach of the centre, in list order; with a
// negative radius every such player however far; with radius 0 the target alone when it stands.
int32_t CollectPlayerTargets(CUnit* user, CUnit* target, const SkillRecord& record, int32_t* outTypes,
                             int32_t* outIds);
// The standing players around a point (the user with flag 0x2000); none for radius 0.
int32_t CollectPlayersAround(CUnit* user, const float* point, const SkillRecord& record, int32_t* outTypes,
                             int32_t* outIds);
// Fills the user's action record from the collected players with an MtRandom seed; the count.
int32_t PrepareActionOnTarget(CUnit* user, CUnit* target, const SkillRecord& record);
int32_t PrepareActionAround(CUnit* user, const float* point, const SkillRecord& record);
// The same with a boss attack id; a record that lists somebody is queued to the BOSS task.
int32_t QueueBossActionOnTarget(CUnit* user, CUnit* target, int32_t attackId);
int32_t QueueBossActionAround(CUnit* user, const float* point, int32_t attackId);
// The user's record, made on first use.
ActionRecord GetUnitActionRecord(const CUnit& unit);
void SetUnitActionRecord(CUnit& unit, const ActionRecord& record);
