/*
 * Picks an enemy's attack. BuildAttackSlots packs up to six slots from the record's attack block,
 * keeping only entries with both a motion name and an attack record, and WeighAttackSlots gives
 * them weights that sum to 1. On each decision, ChooseAttack calls EvaluateAttackSlots to mark
 * each slot's reach, cost and target. Ailments then either block the choice or limit it to the
 * first slot, and a usable support slot wins outright. Otherwise a weighted random draw runs among
 * the usable slots. FindSupportTarget finds the targets for heal, buff and debuff skills.
 */
#include "app/Random.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyWorld.h"
#include "game/players/CharacterRecord.h"
#include "game/skills/SkillCosts.h"
#include "game/units/CombatRules.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

constexpr int32_t kReviveSkill = 180;
constexpr int32_t kOutOfPlayResistance = 2000;
constexpr int32_t kResistanceStatA = 14;
constexpr int32_t kResistanceStatB = 15;

// The attack block entry i: the attack entries 0, 1, 4, 5 and the skills of ids 2 and 3.
const SkillRecord* AttackEntry(const EnemyAttackBlock& block, int32_t i, int32_t* skillId)
{
    *skillId = -1;
    // Entries 0, 1, 4 and 5 live in the block itself; 2 and 3 are skill ids looked up by id, with
    // 0 meaning none. Only those two set skillId.
    switch (i) {
    case 0:
        return IsAttackEntryPresent(block.entry0) ? &block.entry0 : nullptr;
    case 1:
        return IsAttackEntryPresent(block.entry1) ? &block.entry1 : nullptr;
    case 2:
    case 3: {
        const int32_t id = i == 2 ? block.skill2 : block.skill3;
        if (id == 0) {
            return nullptr;
        }
        *skillId = id;
        return GetSkillRecord(id);
    }
    case 4:
        return IsAttackEntryPresent(block.entry4) ? &block.entry4 : nullptr;
    case 5:
        return IsAttackEntryPresent(block.entry5) ? &block.entry5 : nullptr;
    default:
        return nullptr;
    }
}

bool IsEnemyHeld(const CUnit& unit)
{
    const auto* enemy = dynamic_cast<const CEnemy*>(&unit);
    return enemy != nullptr && enemy->IsHeld();
}

float HpRatioOf(const CUnit& unit)
{
    // A unit with no max HP gives 0 rather than a division by zero; 30 of 120 gives 0.25.
    return unit.maxHp > 0 ? static_cast<float>(unit.hp) / static_cast<float>(unit.maxHp) : 0.0f;
}

int32_t ResistanceValue(CUnit& unit)
{
    const auto* player = dynamic_cast<const CPlayerUnit*>(&unit);
    if (player != nullptr && player->IsOutOfPlay()) {
        // An out-of-play player scores high, so a debuff picks it only over units scoring higher
        // still.
        return kOutOfPlayResistance;
    }
    if (const CharacterRecord* record = unit.PlayerRecord()) {
        return record->effectiveStats[kResistanceStatA] + record->effectiveStats[kResistanceStatB];
    }
    return 0;
}

} // namespace

void CEnemy::ClearAttackSlots()
{
    attackSlotCount = 0;
    for (AttackSlot& slot : attackSlots) {
        slot = AttackSlot {};
    }
}

void CEnemy::BuildAttackSlots()
{
    attackSlotCount = 0;
    for (int32_t i = 0; i < kAttackSlots; ++i) {
        const char* motion = m_record->motionNames[i];
        int32_t skillId = -1;
        const SkillRecord* record = AttackEntry(m_record->attacks, i, &skillId);
        // Skipped entries leave no gap: with only entries 0 and 3 present, attackSlots[0].slot is
        // 0 and attackSlots[1].slot is 3.
        if (motion == nullptr || motion[0] == '\0' || record == nullptr) {
            continue;
        }
        AttackSlot& slot = attackSlots[attackSlotCount++];
        slot.slot = static_cast<uint8_t>(i);
        slot.skillId = static_cast<int16_t>(skillId);
        slot.record = record;
    }
    WeighAttackSlots();
}

void CEnemy::WeighAttackSlots()
{
    if (attackSlotCount == 0) {
        return;
    }
    // Three slots with skill ids -1, 157 and 176 get 1/3, 1.3/3 and 1.5/3, which normalise to
    // about 0.263, 0.342 and 0.395.
    const float n = static_cast<float>(attackSlotCount);
    float sum = 0.0f;
    for (int32_t i = 0; i < attackSlotCount; ++i) {
        AttackSlot& slot = attackSlots[i];
        const int32_t s = slot.skillId;
        float weight = 1.0f / n;
        if ((s >= 150 && s <= 155) || s == kReviveSkill) {
            weight = 0.0f;
        } else if (s >= 156 && s <= 162) {
            weight = 1.3f / n;
        } else if (s >= 175 && s <= 177) {
            weight = 1.5f / n;
        }
        slot.weight = weight;
        sum += weight;
    }
    // When every weight is zero they stay zero, and ChooseAttack's weighted draw then never picks.
    if (sum > 0.0f) {
        for (int32_t i = 0; i < attackSlotCount; ++i) {
            attackSlots[i].weight /= sum;
        }
    }
}

int32_t CEnemy::EvaluateAttackSlots()
{
    int32_t usable = 0;
    for (int32_t i = 0; i < attackSlotCount; ++i) {
        AttackSlot& slot = attackSlots[i];
        const int32_t s = slot.skillId;
        // Skill slots fetch their record again on each evaluation; entry slots keep the record
        // stored at build time.
        const SkillRecord* r = slot.skillId >= 0 ? GetSkillRecord(s) : slot.record;
        slot.flags = 0;
        slot.target = nullptr;
        if (r == nullptr) {
            continue;
        }
        CUnit* unit = nullptr;
        bool inReach = false;
        // The revive skill reaches when FindNearestUnit, given the enemy kinds and the record's
        // range, returns a unit.
        if (s == kReviveSkill) {
            slot.flags |= AttackSlot::kSupport;
            unit = FindNearestUnit(this, kUnitKindEnemies, kSearchStateTwo, r->range);
            inReach = unit != nullptr;
        } else if ((r->flags & kSkillHeal) != 0) {
            slot.flags |= AttackSlot::kSupport;
            unit = FindSupportTarget(s, *r);
            inReach = unit != nullptr;
        } else if ((r->flags & (kSkillDebuff | kSkillBuff)) != 0) {
            unit = FindSupportTarget(s, *r);
            inReach = unit != nullptr;
        } else {
            // A plain attack's reach uses the last target distance even when there is no target,
            // in which case the slot's target is null.
            unit = HasTarget() ? target : nullptr;
            inReach = distanceToTarget <= r->range;
        }
        const bool affordable = sp >= r->spCost;
        // The reach and cost bits are kept even for slots that end up unusable.
        slot.flags |= (inReach ? AttackSlot::kInReach : 0) | (affordable ? AttackSlot::kAffordable : 0);
        if (inReach && affordable) {
            slot.flags |= AttackSlot::kUsable;
            slot.record = r;
            slot.target = unit;
            ++usable;
        }
    }
    return usable;
}

bool CEnemy::ChooseAttack()
{
    // Ailment A or D blocks any attack, without evaluating the slots.
    if (AilmentAOrD()) {
        return false;
    }
    const int32_t usable = EvaluateAttackSlots();
    auto choose = [&](const AttackSlot& slot, int32_t skill, CUnit* unit) {
        chosenSkill = skill;
        chosenRecord = slot.record;
        attackTarget = unit;
        currentMotion = slot.slot;
        attackSlot = slot.slot;
        return true;
    };
    if (AilmentBOrC()) {
        if (attackSlotCount > 0 && (attackSlots[0].flags & AttackSlot::kUsable) != 0) {
            // Ailment B or C allows only the first packed slot, aimed at the current target and
            // chosen with skill -1, even when that slot holds a skill.
            return choose(attackSlots[0], -1, target);
        }
        return false;
    }
    if (usable == 0) {
        return false;
    }
    for (int32_t i = 0; i < attackSlotCount; ++i) {
        const AttackSlot& slot = attackSlots[i];
        // The first usable support slot is taken without any draw.
        if ((slot.flags & (AttackSlot::kSupport | AttackSlot::kUsable)) == (AttackSlot::kSupport | AttackSlot::kUsable)) {
            return choose(slot, slot.skillId, slot.target);
        }
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < attackSlotCount; ++i) {
        if ((attackSlots[i].flags & AttackSlot::kUsable) != 0) {
            sum += attackSlots[i].weight;
        }
    }
    // The draw walks cumulative shares of the usable weights. With usable weights 0.263 and 0.395
    // (sum 0.658), the shares are 0.4 and then 1.0, so a draw of 0.3 picks the first slot and 0.5
    // the second.
    const float x = RandomSigned(0.5f) + 0.5f;
    if (sum <= 0.0f) {
        return false;
    }
    float running = 0.0f;
    for (int32_t i = 0; i < attackSlotCount; ++i) {
        const AttackSlot& slot = attackSlots[i];
        if ((slot.flags & AttackSlot::kUsable) == 0) {
            continue;
        }
        running += slot.weight / sum;
        if (running > x) {
            return choose(slot, slot.skillId, slot.target);
        }
    }
    // Reached only when the draw is not below the final cumulative share.
    return false;
}

void CEnemy::ResetCooldown()
{
    const int32_t active = EnemyActors() != nullptr ? EnemyActors()->CountActiveEnemies() : 0;
    // Each active enemy adds 8 frames: 5 active with a base of 20 gives 60, and with no actors the
    // base alone applies.
    attackCooldown = static_cast<int16_t>(8 * active + Ai().cooldownBase);
}

CUnit* CEnemy::FindSupportTarget(int32_t skillId, const SkillRecord& record)
{
    // -1 marks an entry slot rather than a skill, and such a slot has no support target.
    if (skillId == -1) {
        return nullptr;
    }
    if ((record.flags & kSkillHeal) != 0) {
        CUnit* best = nullptr;
        // Heal picks the in-reach enemy with the lowest HP ratio below 0.5; units at half or above
        // are never chosen, and ties keep the earlier unit.
        float bestRatio = 0.5f;
        for (CUnit* u = FirstRegisteredUnit(kUnitKindEnemies); u != nullptr; u = u->registryNext) {
            if ((u->Kind() & kUnitKindEnemies) == 0 || IsEnemyHeld(*u) || !IsInReach(u, record.range)) {
                continue;
            }
            const float ratio = HpRatioOf(*u);
            if (ratio < bestRatio) {
                bestRatio = ratio;
                best = u;
            }
        }
        return best;
    }
    if ((record.flags & kSkillBuff) != 0) {
        for (CUnit* u = FirstRegisteredUnit(kUnitKindEnemies); u != nullptr; u = u->registryNext) {
            // Buff takes the first in-reach, unheld enemy that has no status value for this skill
            // yet.
            if ((u->Kind() & kUnitKindEnemies) != 0 && !IsEnemyHeld(*u) && IsInReach(u, record.range) &&
                GetSkillStatusValue(*u, skillId) == 0) {
                return u;
            }
        }
        return nullptr;
    }
    if ((record.flags & kSkillDebuff) != 0) {
        CUnit* best = nullptr;
        int32_t bestValue = 0;
        for (CUnit* u = FirstRegisteredUnit(kUnitKindPlayers); u != nullptr; u = u->registryNext) {
            // Debuff considers in-reach players without this skill's status for which
            // ResistsEffect answers true, and keeps the lowest ResistanceValue, the earlier on
            // ties.
            if (!IsInReach(u, record.range) || GetSkillStatusValue(*u, skillId) != 0 || !ResistsEffect(u, skillId)) {
                continue;
            }
            const int32_t value = ResistanceValue(*u);
            if (best == nullptr || value < bestValue) {
                best = u;
                bestValue = value;
            }
        }
        return best;
    }
    return nullptr;
}

bool CEnemy::IsInReach(const CUnit* unit, float radius) const
{
    // Only units in state 0 count; the enemy itself is always in reach, and others must be
    // strictly closer than the radius.
    return unit != nullptr && unit->state == 0 && (unit == this || GetWrappedDistance(unit->position) < radius);
}
