#pragma once
// The skill table's rules that need no running instance: ranges, kinds and elements, the action
// record a party skill starts from, item effects and the party's skill list. The table itself is
// GetSkillRecord (game/records/GameRecords.h), which answers null for an id outside 0..339.
#include <cstdint>

#include "game/records/GameRecords.h"
#include "game/skills/ActionRecord.h"

class CUnit;

inline constexpr int32_t kFirstPartySkill = 304;
inline constexpr int32_t kLastPartySkill = 339;
inline bool IsPartySkill(int32_t id) { return id >= kFirstPartySkill && id <= kLastPartySkill; }

// distance <= the skill's range; false for an id no record holds.
bool IsInSkillRange(int32_t id, float distance);
// The highest element bit of the skill's flags as 2..7 (0x4 -> 2 ... 0x80 -> 7), -1 for none.
int32_t GetSkillElement(int32_t id);
// The lowest element bit of the flags as 2..7, 0 for none.
int32_t GetElementFromFlags(uint32_t flags);
// 0 basic attack and physical skills timed by animation; -1 other physical and non-magic skills;
// magic: 3 heal, 2 buff, -2 debuff, 1 otherwise.
int32_t GetSkillKind(int32_t id);

// Zeroes the record and fills the user, the `count` target ids (low bytes, at most 32), skill id,
// mode and seed; the per-target random states stay 0.
void BuildActionRecord(int32_t targetType, int32_t count, const uint16_t* ids, int32_t userType, int32_t userId,
                       int32_t skillId, int32_t mode, uint32_t seed, ActionRecord& out);

// Fills the per-target random states from the record's seed: GameRandom seeded with it, then one
// draw with bound 0x7FFFFFFF per target.
void FillActionRandomStates(ActionRecord& record);

// The effect of a usable item on the target (SP and HP potions, the delayed-effect cure); the
// gauge rises with the SP given. Nothing for other items, dead units or a negative id.
void ApplyItemEffect(CUnit* user, CUnit* target, int32_t itemId);

// After an equipment change or a join: the party's skill list is rebuilt
// (CClientManager::UpdatePartySkills) and sent (406) to the party.
void UpdateAndSendPartySkills();
// A player's equipment changed: the list is rebuilt and sent, and a gathering whose chosen party
// skill left the list ends with reason 6.
void OnPartyEquipmentChanged();

// Raises the party-skill gauge by `amount`, at most 100.
void RaisePartyGauge(int32_t amount);
