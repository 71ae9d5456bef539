/*
 * Creates, tracks and drives skill instances. Each instance links itself into one global singly
 * linked list when constructed and unlinks itself when destroyed, so deleting it is enough to
 * remove it and keep the count right. StartSkillInstance is the shared path of the start
 * functions: it checks the user and the first listed target, pays the cost, copies positions and
 * the action record, claims the user's action slot, may attach an effect animation and rolls a
 * bonus. Effect events reach their instance through a global that AdvanceEffect points at itself
 * while it advances.
 */
#include "game/skills/SkillInstance.h"

#include <algorithm>
#include <string>

#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/skills/ActionTargets.h"
#include "game/skills/SkillCosts.h"
#include "game/skills/SkillRules.h"
#include "game/units/GameRandom.h"
#include "game/units/PlayerUnit.h"
#include "game/units/Unit.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "model/ModelFile.h"
#include "model/ModelInstance.h"

namespace {

CSkillInstance* g_head = nullptr;
CSkillInstance* g_tail = nullptr;
int32_t g_count = 0;
// The instance whose effect is being advanced. The event callback is a plain function with no
// context, so this is how it finds its instance.
CSkillInstance* g_animating = nullptr;

constexpr const char* kEffectModelName = "xnote";
constexpr const char* kEffectPrefix = "ANM_";
constexpr uint32_t kSkillNoteEvent = 0x8005;
constexpr uint32_t kEffectFrameStep = 256;

// Forwards only note events of the code 0x8005, and only while some instance is advancing; all
// other events are ignored.
void DispatchEffectEvent(const ModelEvent* event)
{
    if (event != nullptr && event->code == kSkillNoteEvent && g_animating != nullptr)
        g_animating->OnAnimEvent(static_cast<int32_t>(event->value));
}

constexpr uint32_t kStatusFlags = kSkillBuff | kSkillDebuff;
constexpr uint32_t kSupportFlags = kSkillBuff | kSkillDebuff | kSkillHeal;
constexpr uint32_t kBonusRandomBound = 0x7FFFFFFF;
constexpr int32_t kBonusChance = 50;

bool IsCureOrRevive(int32_t id)
{
    return id >= 178 && id <= 180;
}

// A party skill charges the full cost to every active player's unit; any other skill charges only
// the user. The cost is subtracted unchecked.
void PayStartCost(CUnit& user, const SkillRecord& record, int32_t id)
{
    if (!IsPartySkill(id)) {
        user.sp = static_cast<int16_t>(user.sp - record.spCost);
        return;
    }
    CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        if (player != nullptr && player->unit != nullptr)
            player->unit->sp = static_cast<int16_t>(player->unit->sp - record.spCost);
    }
}

// Looks at the enemy type first, then the boss type, then the object type; answers 0 for a unit
// with none.
float UserSize(const CUnit& user)
{
    if (const CombatRecord* combat = user.EnemyType())
        return combat->collisionRadius;
    if (const CombatRecord* combat = user.BossType())
        return combat->collisionRadius;
    if (const ObjectTypeRow* row = user.ObjectType())
        return row->collisionRadius;
    return 0.0f;
}

// The guard of an enemy or boss against the skill's kind holds: no bonus can be drawn.
bool GuardHolds(const CUnit& target, uint32_t flags)
{
    const CombatRecord* combat = target.EnemyType();
    if (combat == nullptr)
        combat = target.BossType();
    const StatBlock* block = target.Stats();
    if (combat == nullptr || block == nullptr)
        return false;
    // The same pairing as the damage rules' immunities: physical with stat 1, magic with stat 5.
    if ((combat->immunity & kImmunePhysical) != 0 && (flags & kSkillPhysical) != 0)
        return block->stats[1] >= combat->stats[1];
    if ((combat->immunity & kImmuneMagic) != 0 && (flags & kSkillMagic) != 0)
        return block->stats[5] >= combat->stats[5];
    return false;
}

void RollElementBonus(CSkillInstance& instance, CUnit& user, CUnit* target, int32_t id, int32_t mode)
{
    // No bonus is rolled for id 1, heals, buffs, debuffs, relayed starts or non-player users, nor
    // for targets that are not live enemies or bosses or whose guard holds.
    if (id == 1 || (instance.recordFlags & kSupportFlags) != 0 || mode == kSkillModeRelayed || !user.IsPlayer())
        return;
    if (!IsLiveUnit(target) || (target->Kind() & kUnitKindEnemiesAndBoss) == 0)
        return;
    if (GuardHolds(*target, instance.recordFlags))
        return;
    // The draw is seeded from the action's seed, so the same record gives the same outcome. Only
    // an element equal to the target's dominant one can win: the draw is divided by 8 and taken
    // modulo 100. E.g. a draw of 1000 gives 125, then 25, which is below 50 and sets the bonus.
    SeedGameRandom(instance.action.seed);
    if (GetSkillElement(id) == GetDominantElement(target, true) &&
        GameRandom(kBonusRandomBound) / 8 % 100 < static_cast<uint32_t>(kBonusChance))
        instance.bonus = 1;
}

} // namespace

CSkillInstance::CSkillInstance()
{
    if (g_tail != nullptr)
        g_tail->next = this;
    else
        g_head = this;
    g_tail = this;
    ++g_count;
}

// Walks from the head to find the predecessor; an instance that is not in the list changes
// nothing.
CSkillInstance::~CSkillInstance()
{
    if (g_animating == this)
        g_animating = nullptr;
    CSkillInstance* before = nullptr;
    for (CSkillInstance* it = g_head; it != nullptr; before = it, it = it->next) {
        if (it != this)
            continue;
        (before != nullptr ? before->next : g_head) = next;
        if (g_tail == this)
            g_tail = before;
        --g_count;
        break;
    }
}

CSkillInstance* FirstSkillInstance()
{
    return g_head;
}

int32_t SkillInstanceCount()
{
    return g_count;
}

// Each delete unlinks the head through the destructor, which is what lets this loop end.
void DeleteAllSkillInstances()
{
    while (g_head != nullptr)
        delete g_head;
}

CModelFile* FindSkillEffectModel()
{
    // Looked up at each start: the loader may have replaced the model since the last one.
    return FindModelFile(kEffectModelName);
}

CSkillInstance* AnimatingSkillInstance()
{
    return g_animating;
}

// On any failure nothing changes and the answer is false. The animation name is the prefix
// followed by the record's animation name, and on success the instance keeps both the model and
// the new model instance.
bool CSkillInstance::MakeEffect(CModelFile* model)
{
    if (model == nullptr || record == nullptr || record->animation == nullptr)
        return false;
    auto made = std::make_unique<CModelInstance>();
    made->SetAnimationByName(model, (std::string(kEffectPrefix) + record->animation).c_str());
    if (!made->IsBound())
        return false;
    made->eventCallback = DispatchEffectEvent;
    effectModel = model;
    effect = std::move(made);
    return true;
}

// Requires an effect. The previous animating instance is restored afterwards, so an effect
// advanced from inside another instance's event handler does not take that instance's later
// events.
bool CSkillInstance::AdvanceEffect()
{
    CSkillInstance* const outer = g_animating;
    g_animating = this;
    const bool finished = effect->Advance(kEffectFrameStep) != 0;
    effect->DispatchEvents();
    g_animating = outer;
    return finished;
}

// A relayed instance never claimed the user's action slot, so it leaves the slot alone.
void CSkillInstance::FreeUser()
{
    if (Mode() == kSkillModeRelayed || !IsLiveUnit(user))
        return;
    user->actionId = 0;
    user->subAction = 0;
}

void CSkillInstance::End()
{
    SetResult(kSkillDone);
    SetHoldTick(false);
    FreeUser();
}

// Fails unless the first target listed in the record resolves and the user is live; the target
// argument itself may be null. Own-mode id 1 gets a bare instance with no cost, target data, user
// motion, action claim, effect or bonus.
CSkillInstance* StartSkillInstance(CUnit* user, CUnit* target, int32_t id, int32_t mode, const ActionRecord& record)
{
    if (FindUnitByTargetType(record.targetIds[0], record.targetType) == nullptr || !IsLiveUnit(user))
        return nullptr;
    const SkillRecord* skill = GetSkillRecord(id);
    if (skill == nullptr)
        return nullptr;
    if (id == 1 && mode == kSkillModeOwn) {
        auto* bare = new CSkillInstance();
        bare->skillId = id;
        bare->record = skill;
        bare->SetMode(mode);
        bare->user = user;
        bare->target = target;
        std::copy_n(user->position, 4, bare->userPosition);
        bare->userSize = UserSize(*user);
        bare->action = record;
        bare->flags |= CSkillInstance::kFlagStarted;
        bare->delay = ComputeSkillDelay();
        return bare;
    }
    // The cost is paid before the id 0 check, but id 0 never pays because the condition needs an
    // id above 1. Buff, heal and cure or revive skills (178-180) start free here.
    if (mode == kSkillModeOwn && id > 1 && (skill->flags & (kSkillBuff | kSkillHeal)) == 0 && !IsCureOrRevive(id))
        PayStartCost(*user, *skill, id);
    if (id == 0)
        return nullptr;
    auto* instance = new CSkillInstance();
    instance->skillId = id;
    instance->record = skill;
    instance->SetMode(mode);
    instance->user = user;
    instance->target = target;
    std::copy_n(user->position, 4, instance->userPosition);
    std::copy_n(user->moveVectors[0], 4, instance->userMotion);
    instance->userSize = UserSize(*user);
    instance->action = record;
    instance->flags |= CSkillInstance::kFlagStarted;
    instance->delay = ComputeSkillDelay();
    if (IsLiveUnit(target)) {
        std::copy_n(target->position, 4, instance->aimPoint);
        std::copy_n(target->position, 4, instance->targetStart);
        instance->targetKind = target->Kind();
    }
    instance->recordFlags = skill->flags;
    if ((skill->flags & kStatusFlags) != 0 && !IsCureOrRevive(id))
        instance->flags |= CSkillInstance::kFlagStatusPath;
    // Relayed starts leave the user's action and sub-action untouched; phase-9 mode sets
    // sub-action 9 and the other modes set 1.
    if (mode != kSkillModeRelayed) {
        user->actionId = static_cast<int16_t>(id);
        user->subAction = static_cast<int16_t>(mode == kSkillModePhase9 ? 9 : 1);
    }
    // Ids below 6 and support skills never turn the hold tick on.
    if (id >= 6 && (skill->flags & kSupportFlags) == 0)
        instance->SetHoldTick(true);
    if (mode == kSkillModeOwn && user->IsPlayer())
        instance->MakeEffect(FindSkillEffectModel());
    RollElementBonus(*instance, *user, target, id, mode);
    return instance;
}

// The user must be live, but the target may be missing. The record is stored on the user first,
// and the user's action record is created on first use.
CSkillInstance* StartSkillFromAction(const ActionRecord& record)
{
    CUnit* user = FindUnitByTargetType(record.userId, record.userType);
    CUnit* target = FindUnitByTargetType(record.targetIds[0], record.targetType);
    if (!IsLiveUnit(user))
        return nullptr;
    if (user->actionRecord == nullptr)
        user->actionRecord = std::make_unique<UnitActionRecord>();
    WriteActionRecord(*user->actionRecord, record);
    return StartSkillInstance(user, target, record.skillId, record.mode, record);
}

namespace {

// Starts from the user's stored record so its other fields carry over, then replaces the user,
// sets a single target and writes the skill and the mode.
ActionRecord FreshRecord(const CUnit& user, const CUnit& target, int32_t id, int32_t mode)
{
    ActionRecord record = user.actionRecord != nullptr ? ReadActionRecord(*user.actionRecord) : ActionRecord{};
    record.userType = static_cast<uint8_t>(KindToTargetType(user.Kind()));
    record.userId = ActionTargetId(user);
    record.targetType = static_cast<uint8_t>(KindToTargetType(target.Kind()));
    record.targetCount = 1;
    record.targetIds[0] = ActionTargetId(target);
    record.skillId = static_cast<uint16_t>(id);
    record.mode = static_cast<uint16_t>(mode);
    return record;
}

// Uses the stored record unchanged, so the first target that must resolve is the stored one, not
// the target argument.
CSkillInstance* StartWithOwnRecord(CUnit* user, CUnit* target, int32_t id, int32_t mode)
{
    if (!IsLiveUnit(user))
        return nullptr;
    const ActionRecord record = user->actionRecord != nullptr ? ReadActionRecord(*user->actionRecord) : ActionRecord{};
    return StartSkillInstance(user, target, id, mode, record);
}

} // namespace

CSkillInstance* StartSkill(CUnit* user, CUnit* target, int32_t id, bool forced)
{
    if (!IsLiveUnit(user) || !IsLiveUnit(target))
        return nullptr;
    const int32_t mode = forced ? kSkillModePhase9 : kSkillModeRelayed;
    return StartSkillInstance(user, target, id, mode, FreshRecord(*user, *target, id, mode));
}

CSkillInstance* StartSkillPlain(CUnit* user, CUnit* target, int32_t id)
{
    if (!IsLiveUnit(user) || !IsLiveUnit(target))
        return nullptr;
    return StartSkillInstance(user, target, id, kSkillModeOwn, FreshRecord(*user, *target, id, kSkillModeOwn));
}

// Same as StartSkillWithRecord, but the instance is also marked forced.
CSkillInstance* StartSkillForced(CUnit* user, CUnit* target, int32_t id, bool flag)
{
    CSkillInstance* instance = StartWithOwnRecord(user, target, id, flag ? kSkillModePhase9 : kSkillModeRelayed);
    if (instance != nullptr)
        instance->flags |= CSkillInstance::kFlagForced;
    return instance;
}

CSkillInstance* StartSkillWithRecord(CUnit* user, CUnit* target, int32_t id, bool flag)
{
    return StartWithOwnRecord(user, target, id, flag ? kSkillModePhase9 : kSkillModeRelayed);
}

// Answers the skill id of the first instance of this unit that has no result yet; for a player the
// id must also equal the unit's current action id. Answers 0 when none matches.
int32_t FindActiveSkill(const CUnit* unit)
{
    for (CSkillInstance* it = g_head; it != nullptr; it = it->next) {
        if (it->user != unit || it->Result() != 0)
            continue;
        if (unit->IsPlayer() && it->skillId != unit->actionId)
            continue;
        return it->skillId;
    }
    return 0;
}
