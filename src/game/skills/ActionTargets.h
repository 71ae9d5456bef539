#pragma once
// Building the action record of an attack: who it hits and the random state of each target.
#include <cstdint>

#include "game/skills/ActionRecord.h"

class CUnit;
struct SkillRecord;

// The id a target carries in an action record: a player's key, else the unit's id byte.
uint8_t ActionTargetId(const CUnit& unit);
// The radius of a unit's type record (players: their character record's); 0 when it has none.
float UnitTypeRadius(const CUnit& unit);

// Zeroes the record, then fills the user, the `count` target ids (low bytes, at most 32) and the
// seed; each target's random state is the next GameRandom draw after seeding with the seed.
void BuildTargetActionRecord(ActionRecord& out, const CUnit& user, uint8_t targetType, int32_t count,
                             const int32_t* ids, uint32_t seed);
// Lists the units `user`'s skill would hit when aimed at `target`: the target first while it
// stands, then, for a skill with a radius, every other standing unit of the target's group (sharing
// a kind bit with it) within the radius of the centre (the user with flag 0x2000, else the target).
// Writes the target type of each entry and its id; answers the count, at most 32.
// The unit's edge is within `radius` of `centre` on the ground (wrapped world).
bool IsWithinReach(const CUnit& unit, const float* centre, float radius);

int32_t CollectActionTargets(CUnit* user, CUnit* target, const SkillRecord& record, int32_t* outTypes,
                             int32_t* outIds);
