#pragma once
// What a skill costs and which of its statuses a unit already carries.
#include <cstdint>

class CUnit;
struct SkillRecord;

// SP >= the cost of skill `id`; false for an id no record holds.
bool CanPaySkillCost(const CUnit& unit, int32_t id);
// When SP suffices, SP -= the cost and true; else false and nothing changes.
bool PaySkillCost(CUnit& unit, const SkillRecord& record);
// How much of the status skill `id` gives is running on the unit: the timer of 156-162 and 175-176,
// the modifier of 163-174 when negative and of 181-192 when positive, the speed timer for 158 and 177
// while the speed factor is above 0.0 and 1.0 respectively. 0 for other ids and for units without
// modifiers.
int32_t GetSkillStatusValue(const CUnit& unit, int32_t id);
