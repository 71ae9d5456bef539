/*
 * Applies the skill-table rules that need no running instance: range checks, element and kind
 * lookups over a record's flag bits, building and seeding an action record, item effects, and
 * upkeep of the party's skill list and gauge. BuildActionRecord leaves the per-target random
 * states at zero, and FillActionRandomStates then derives them from the record's seed.
 * ApplyItemEffect and OnPartyEquipmentChanged work on the client manager's party gauge and skill
 * list through RaisePartyGauge and UpdateAndSendPartySkills.
 */
#include "game/skills/SkillRules.h"

#include <algorithm>
#include <cstring>

#include "game/SkillSender.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/skills/SkillTask.h"
#include "game/units/DelayedEvents.h"
#include "game/units/GameRandom.h"
#include "game/units/Unit.h"
#include "game/units/UnitRegistry.h"

namespace {

constexpr int32_t kGaugeMax = 100;
constexpr uint32_t kRandomBound = 0x7FFFFFFF;

enum : int16_t {
    kEventDelayedCure = 12,
};

constexpr uint8_t kPartySkillLeftList = 6;

} // namespace

bool IsInSkillRange(int32_t id, float distance)
{
    const SkillRecord* record = GetSkillRecord(id);
    return record != nullptr && distance <= record->range;
}

int32_t GetSkillElement(int32_t id)
{
    const SkillRecord* record = GetSkillRecord(id);
    if (record == nullptr)
        return -1;
    // Scanning from bit 7 down makes the highest element win: flags 0x24 give 5 here, where
    // GetElementFromFlags gives 2.
    for (int32_t element = 7; element >= 2; --element)
        if ((record->flags & (1u << element)) != 0)
            return element;
    return -1;
}

int32_t GetElementFromFlags(uint32_t flags)
{
    for (int32_t element = 2; element <= 7; ++element)
        if ((flags & (1u << element)) != 0)
            return element;
    return 0;
}

int32_t GetSkillKind(int32_t id)
{
    if (id == 1)
        return 0;
    const SkillRecord* record = GetSkillRecord(id);
    if (record == nullptr)
        return -1;
    const uint32_t flags = record->flags;
    // The physical bit is tested first, so a record that carries both the physical and the magic
    // bits never reaches the magic kinds.
    if ((flags & kSkillPhysical) != 0)
        return (flags & kSkillTimedMask) != 0 ? 0 : -1;
    if ((flags & kSkillMagic) == 0)
        return -1;
    if ((flags & kSkillHeal) != 0)
        return 3;
    if ((flags & kSkillBuff) != 0)
        return 2;
    if ((flags & kSkillDebuff) != 0)
        return -2;
    return 1;
}

void BuildActionRecord(int32_t targetType, int32_t count, const uint16_t* ids, int32_t userType, int32_t userId,
                       int32_t skillId, int32_t mode, uint32_t seed, ActionRecord& out)
{
    out = ActionRecord{};
    out.userType = static_cast<uint8_t>(userType);
    out.userId = static_cast<uint8_t>(userId);
    out.targetType = static_cast<uint8_t>(targetType);
    // A negative count gives no targets, and a count above kActionTargetMax copies only that many
    // ids, so `ids` is read only up to the clamped count.
    const int32_t n = std::clamp(count, 0, kActionTargetMax);
    out.targetCount = static_cast<uint8_t>(n);
    for (int32_t i = 0; i < n; ++i)
        out.targetIds[i] = static_cast<uint8_t>(ids[i]);
    out.skillId = static_cast<uint16_t>(skillId);
    out.mode = static_cast<uint16_t>(mode);
    out.seed = seed;
}

void FillActionRandomStates(ActionRecord& record)
{
    // Reseeding the shared generator makes the states depend only on the seed and the target
    // count, so the same record always gives the same states.
    SeedGameRandom(record.seed);
    const int32_t n = std::min<int32_t>(record.targetCount, kActionTargetMax);
    for (int32_t i = 0; i < n; ++i)
        record.randomStates[i] = GameRandom(kRandomBound);
}

void RaisePartyGauge(int32_t amount)
{
    CClientManager& clients = GetClientManager();
    clients.partyGauge = std::min(clients.partyGauge + amount, kGaugeMax);
}

void ApplyItemEffect(CUnit* user, CUnit* target, int32_t itemId)
{
    if (!IsLiveUnit(user) || !IsLiveUnit(target) || itemId < 0)
        return;
    const int32_t category = ItemCategory(static_cast<uint32_t>(itemId));
    const int32_t index = ItemIndex(static_cast<uint32_t>(itemId));
    if (category == 12 && index == 0) {
        ClearDelayedEvents();
        target->ApplyEvent(user, kEventDelayedCure);
        return;
    }
    if (category != 10 || index < 18 || index > 22)
        return;
    int32_t amount = 0;
    switch (index) {
    case 18:
        amount = 100;
        break;
    case 19:
        amount = 250;
        break;
    default:
        amount = target->maxSp;
        break;
    }
    if (index >= 21)
        target->ApplyEvent(user, kEventHeal, target->maxHp, 0);
    target->ApplyEvent(user, kEventItemHeal, static_cast<int16_t>(amount), 0);
    // The gauge step is the share of maxSp given, in tenths, plus one, capped at 10: 250 SP on a
    // maxSp of 500 gives 250*10/500+1 = 6, and a full refill gives 11, capped to 10. The maxSp
    // test keeps the division off zero.
    if (target->maxSp > 0)
        RaisePartyGauge(std::min(amount * 10 / target->maxSp + 1, 10));
}

void UpdateAndSendPartySkills()
{
    GetClientManager().UpdatePartySkills();
    if (g_pSkillSender != nullptr)
        g_pSkillSender->SendPartySkillList();
}

void OnPartyEquipmentChanged()
{
    UpdateAndSendPartySkills();
    CClientManager& clients = GetClientManager();
    CTaskSkill* task = GetSkillTask();
    // There is nothing to check without a task or a chosen party skill; a party skill that is
    // already running is not stopped when the list changes.
    if (task == nullptr || task->partySkillId == 0 || task->IsPartySkillRunning())
        return;
    bool marked = false;
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        marked = marked || (player != nullptr && player->partySkillMark != 0);
    }
    bool listed = false;
    for (int16_t id : clients.partySkills)
        listed = listed || id == task->partySkillId;
    // The gathering ends only when some active player carries a party-skill mark and the chosen
    // skill is missing from the list just rebuilt for the new equipment.
    if (marked && !listed)
        EndPartySkillGathering(kPartySkillLeftList);
}
