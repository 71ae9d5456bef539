#pragma once
// Landing a hit of a skill or attack entry on the units its action record lists.
#include <cstdint>

#include "game/skills/ActionRecord.h"

class CUnit;
struct SkillRecord;

// Hits the main target (and, for a skill with a radius, every other listed target that stands):
// each target's damage is rolled with GameRandom seeded from its random state in the record, and
// the state is stored back so the next hit draws on; the damage reaches the target as event 1 with
// the record's skill id. `bonus` (may be null) doubles the hits on the main target while it is not
// 0; at 1 the first such hit also rolls 100 and sets it to -1. Secondary targets of a skill with
// flag 0x8000 take half. Only a user in state 0 or 1 deals damage. Answers the number of hits.
int32_t ApplyHitToTarget(CUnit* user, CUnit* target, ActionRecord& action, uint32_t targetKind,
                         const SkillRecord& record, int16_t* bonus);
