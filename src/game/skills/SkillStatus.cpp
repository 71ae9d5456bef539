/*
 * Applies the statuses that skills give and remove. ApplyStatusSkill maps a skill id to an ailment
 * countdown, a timer, a speed factor or a block of stat modifiers on the target. It records a
 * status number and reports it with an afflicted or buffed event, and ApplyStatusTrap routes a
 * chest's effect through the same function. ApplyCureSkill clears timers and negative modifiers
 * for 178 and 179, and ApplyReviveSkill restores a unit's HP. Durations differ for players and
 * other units through Frames, and the modifier helpers write the modifier and timer arrays
 * together, doing nothing when either is missing.
 */
#include "game/skills/SkillStatus.h"

#include <algorithm>

#include "game/flow/ClientManager.h"
#include "game/records/GameRecords.h"
#include "game/skills/SkillRules.h"
#include "game/units/CombatRules.h"
#include "game/units/Unit.h"
#include "game/units/UnitRegistry.h"

namespace {

constexpr int16_t kEventCured = 16;
constexpr int16_t kEventBuffed = 17;
constexpr int16_t kEventAfflicted = 18;
constexpr int16_t kEventRevived = 20;
// A refused ailment is reported with the skill-damage event, with value -1 and the skill id.
constexpr int16_t kEventRefused = kEventSkillDamage;
constexpr int32_t kGaugeStep = 5;
constexpr float kSlowFactor = 0.6f;
constexpr float kFastFactor = 2.1f;
constexpr float kCuredSpeedFloor = 1.2f;

int16_t Frames(const CUnit& target, int16_t player, int16_t other)
{
    return target.IsPlayer() ? player : other;
}

// Modifiers 0, 1, 2, 4, 5, 6 with power, power, second value, power, power, second value.
void SetPrimaryModifier(CUnit& target, const SkillRecord& record, int32_t slot, int16_t frames)
{
    // Modifier 3 is never set here. `slot` must be 0..5, which the callers ensure by deriving it
    // from six-id ranges.
    static constexpr int32_t kModifiers[6] = { 0, 1, 2, 4, 5, 6 };
    int16_t* modifiers = target.GetStatModifiers();
    int16_t* timers = target.GetStatModifierTimers();
    if (modifiers == nullptr || timers == nullptr)
        return;
    const int32_t m = kModifiers[slot];
    modifiers[m] = (slot == 2 || slot == 5) ? record.secondValue : record.power;
    timers[m] = frames;
}

// Modifiers 8-13 take the record's six values.
void SetElementModifiers(CUnit& target, const SkillRecord& record, int16_t frames)
{
    int16_t* modifiers = target.GetStatModifiers();
    int16_t* timers = target.GetStatModifierTimers();
    if (modifiers == nullptr || timers == nullptr)
        return;
    for (int32_t i = 0; i < 6; ++i) {
        // New values replace any earlier ones rather than adding to them.
        modifiers[8 + i] = record.values[i];
        timers[8 + i] = frames;
    }
}

// The countdown an ailment skill (157, 159, 160, 161) starts, with its frames for players and
// others and its status number.
struct Ailment {
    // A pointer to member lets one code path start and test any of the four countdowns.
    int16_t StatusBlock::*countdown;
    int16_t player;
    int16_t other;
    int16_t number;
};

const Ailment* FindAilment(int32_t id)
{
    static const Ailment kFourth{ &StatusBlock::ailmentD, 374, 749, 1 };
    static const Ailment kThird{ &StatusBlock::ailmentC, 249, 499, 3 };
    static const Ailment kFirst{ &StatusBlock::ailmentA, 374, 749, 5 };
    static const Ailment kSecond{ &StatusBlock::ailmentB, 249, 499, 4 };
    switch (id) {
    case 157:
        return &kFourth;
    case 159:
        return &kThird;
    case 160:
        return &kFirst;
    case 161:
        return &kSecond;
    default:
        return nullptr;
    }
}

bool ClearNegative(CUnit& target, std::initializer_list<int32_t> slots)
{
    int16_t* modifiers = target.GetStatModifiers();
    int16_t* timers = target.GetStatModifierTimers();
    if (modifiers == nullptr || timers == nullptr)
        return false;
    bool cleared = false;
    for (int32_t m : slots) {
        if (modifiers[m] < 0) {
            modifiers[m] = 0;
            timers[m] = 0;
            cleared = true;
        }
    }
    return cleared;
}

bool Clear(int16_t& timer)
{
    const bool was = timer != 0;
    timer = 0;
    return was;
}

} // namespace

void ApplyStatusSkill(CUnit* user, CUnit* target, int32_t id)
{
    const SkillRecord* record = GetSkillRecord(id);
    if (!IsLiveUnit(target) || target->state != 0 || record == nullptr)
        return;
    // The gauge rises before any other check, so a refused ailment or an id with no effect still
    // raises it.
    if (target->IsPlayer() && IsLiveUnit(user) && (user->Kind() & 0xFF) >= kUnitKindEnemy)
        RaisePartyGauge(kGaugeStep);
    StatusBlock& status = target->status;
    int16_t number = -1;
    int16_t event = kEventAfflicted;
    if (const Ailment* ailment = FindAilment(id)) {
        int16_t& countdown = status.*(ailment->countdown);
        // A running ailment is refused, not refreshed.
        if (countdown != 0) {
            target->ApplyEvent(user, kEventRefused, -1, static_cast<int16_t>(id));
            return;
        }
        // Skill 160 on a player sets ailmentA to 374 frames and status number 5.
        countdown = Frames(*target, ailment->player, ailment->other);
        number = ailment->number;
    } else if (id == 156) {
        // Poison and SP decay last kLongStatusFrames for players and other units alike.
        status.poisonTimer = kLongStatusFrames;
        number = 0;
    } else if (id == 158) {
        // The slow replaces any speed factor and its timer, including a haste's 2.1.
        status.speedTimer = Frames(*target, 749, 1499);
        status.speedFactor = kSlowFactor;
        number = 2;
    } else if (id == 162) {
        status.spDecayTimer = kLongStatusFrames;
        number = 6;
    } else if (id >= 163 && id <= 168) {
        // Ids 163-168 set the primary modifiers as status numbers 7-12; ids 169-174 below give
        // numbers 13-18.
        SetPrimaryModifier(*target, *record, id - 163, Frames(*target, 749, 1499));
        number = static_cast<int16_t>(7 + id - 163);
    } else if (id >= 169 && id <= 174) {
        SetElementModifiers(*target, *record, Frames(*target, 749, 1499));
        number = static_cast<int16_t>(13 + id - 169);
    } else if (id == 175 || id == 296) {
        status.hpRegenTimer = kLongStatusFrames;
        number = 20;
        event = kEventBuffed;
    } else if (id == 176 || id == 297) {
        status.spRegenTimer = kLongStatusFrames;
        number = 21;
        event = kEventBuffed;
    } else if (id == 177) {
        status.speedTimer = kBuffFrames;
        status.speedFactor = kFastFactor;
        number = 22;
        event = kEventBuffed;
    } else if ((id >= 181 && id <= 186) || (id >= 298 && id <= 303)) {
        const int32_t slot = id <= 186 ? id - 181 : id - 298;
        SetPrimaryModifier(*target, *record, slot, kBuffFrames);
        number = static_cast<int16_t>(23 + slot);
        event = kEventBuffed;
    } else if (id >= 187 && id <= 192) {
        SetElementModifiers(*target, *record, kBuffFrames);
        number = static_cast<int16_t>(29 + id - 187);
        event = kEventBuffed;
    } else {
        return;
    }
    // Only the newest status's number is kept.
    target->statusNumber = number;
    target->ApplyEvent(user, event, 0, static_cast<int16_t>(id));
}

void ApplyStatusTrap(CUnit* chest, CUnit* player, int32_t effectId)
{
    // The effect is applied only when ResistsEffect answers true for a live player, and the chest
    // stands as the user.
    if (IsLiveUnit(player) && player->IsPlayer() && ResistsEffect(player, effectId))
        ApplyStatusSkill(chest, player, effectId);
}

bool ApplyCureSkill(CUnit* target, int32_t id)
{
    if (!IsLiveUnit(target) || target->state != 0)
        return false;
    StatusBlock& status = target->status;
    bool cleared = false;
    if (id == 178) {
        cleared |= Clear(status.poisonTimer);
        cleared |= Clear(status.ailmentD);
        // A factor below 1.2 is raised to 1.2 and its timer is cleared: a 0.6 slow becomes 1.2,
        // while a 2.1 haste is left alone.
        if (status.speedFactor < kCuredSpeedFloor) {
            status.speedFactor = kCuredSpeedFloor;
            status.speedTimer = 0;
            cleared = true;
        }
        // Only negative modifiers are reset, so buffs on the same slots survive the cure.
        cleared |= ClearNegative(*target, { 0, 1, 2, 8, 9, 10, 11, 12, 13 });
    } else if (id == 179) {
        cleared |= Clear(status.ailmentC);
        cleared |= Clear(status.ailmentB);
        cleared |= Clear(status.ailmentA);
        cleared |= Clear(status.spDecayTimer);
        cleared |= ClearNegative(*target, { 4, 5, 6 });
    }
    // Ids other than 178 and 179 clear nothing, send no event and answer false.
    if (cleared)
        target->ApplyEvent(nullptr, kEventCured, 0, static_cast<int16_t>(id));
    return cleared;
}

bool ApplyReviveSkill(CUnit* target)
{
    // The target's state is not checked, so a standing unit can be revived too.
    if (!IsLiveUnit(target) || GetClientManager().AreAllPlayersDown())
        return false;
    target->hp = target->maxHp;
    // SP is emptied on revival, and event 20 carries 180 as its skill id.
    target->sp = 0;
    target->ApplyEvent(nullptr, kEventRevived, 0, 180);
    return true;
}
