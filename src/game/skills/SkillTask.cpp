/*
 * Keeps one global SKILL task and the end of a party-skill gathering. CreateSkillTask puts the
 * task on the game list once, with Step as its state function, and the constructor publishes it
 * through g_pTaskSkill. Each frame Step advances every skill instance and deletes each one that
 * stops running. While a party skill is chosen but not yet running, Step runs TestPartySkill, and
 * any status other than a pass goes to EndPartySkillGathering. That function broadcasts the
 * status, clears every player's mark, resets the gauge and clears the chosen skill.
 */
#include "game/skills/SkillTask.h"

#include "app/TaskList.h"
#include "game/MessageSender.h"
#include "game/flow/ClientManager.h"
#include "game/flow/TaskIds.h"
#include "game/players/Player.h"
#include "game/skills/ActionTimeline.h"
#include "game/skills/SkillFreeze.h"
#include "game/skills/SkillInstance.h"
#include "game/skills/SkillRules.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"

CTaskSkill* g_pTaskSkill = nullptr;

namespace {

constexpr uint16_t kSkillFamily = 0x701B;
constexpr int16_t kCodePartySkillStatus = 409;
// EndPartySkillGathering leaves the party gauge at this value whatever the reason.
constexpr int32_t kGaugeAfterGathering = 50;

// TestPartySkill returns these status bytes and EndPartySkillGathering broadcasts them; Step never
// broadcasts kStatusPass.
enum : uint8_t {
    kStatusDown = 0,
    kStatusAilment = 1,
    kStatusNoTarget = 3,
    kStatusNotInList = 6,
    kStatusTooFew = 7,
    kStatusOutOfRange = 9,
    kStatusCannotPay = 10,
    kStatusPass = 255,
};

} // namespace

CTaskSkill::CTaskSkill()
{
    // The most recently constructed task replaces any earlier one in the global.
    g_pTaskSkill = this;
}

CTaskSkill::~CTaskSkill()
{
    DeleteAllSkillInstances();
    ClearTimelineEvents();
    // The global is cleared only when it still names this task, so destroying an older task leaves
    // a newer one published.
    if (g_pTaskSkill == this)
        g_pTaskSkill = nullptr;
}

void CTaskSkill::OnCreate()
{
    name = "SKILL";
    SetFps(kFps);
    DeleteAllSkillInstances();
    // An existing timeline state is kept; one is made only when none exists.
    if (GetTimelineState() == nullptr)
        CreateTimelineState();
}

void CTaskSkill::OnDelete()
{
    DeleteTimelineState();
    DeleteAllSkillInstances();
}

uint8_t CTaskSkill::TestPartySkill() const
{
    CClientManager& clients = GetClientManager();
    // Checks run in order and the first failure decides the status: with no leader, or with fewer
    // active players than slots, the answer is 7 even when other checks would also fail.
    if (clients.leader == nullptr || clients.ActiveCount() < CClientManager::kSlots)
        return kStatusTooFew;
    if (clients.CountIdlePlayers() < clients.ConnectedCount())
        return kStatusDown;
    // The record is fetched here but checked only after the list test, so a missing record reports
    // 6.
    const SkillRecord* record = GetSkillRecord(partySkillId);
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        if (player != nullptr && !player->HasNoAilment())
            return kStatusAilment;
    }
    bool listed = false;
    // The chosen id must appear somewhere in the client manager's party-skill list.
    for (int16_t id : clients.partySkills)
        listed = listed || id == partySkillId;
    if (!listed || record == nullptr)
        return kStatusNotInList;
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        // Players without a unit, or whose unit state is non-zero, are not asked to pay.
        if (player == nullptr || player->unit == nullptr || player->unit->state != 0)
            continue;
        if (player->partySkillMark == partySkillId && player->unit->sp < record->spCost)
            return kStatusCannotPay;
    }
    CUnit* target = FindUnitByTargetType(partySkillTarget, kTargetTypeEnemy);
    if (!IsLiveUnit(target))
        return kStatusNoTarget;
    CPlayer* leader = clients.leader;
    // Range is tested only for the leader, and only when the leader marked this skill.
    if (leader->partySkillMark == partySkillId && leader->unit != nullptr &&
        !IsInSkillRange(partySkillId, leader->unit->GetWrappedDistance(target->position)))
        return kStatusOutOfRange;
    return kStatusPass;
}

void CTaskSkill::Step(CTask* base)
{
    auto& task = *static_cast<CTaskSkill*>(base);
    CSkillInstance* instance = FirstSkillInstance();
    while (instance != nullptr) {
        // The next pointer is read before Step, because deleting the instance would make its link
        // unreadable.
        CSkillInstance* following = instance->next;
        if (instance->Step() != kSkillRunning)
            delete instance;
        instance = following;
    }
    // Conditions are re-tested every frame only while a skill is chosen and none runs.
    if (task.partySkillId != 0 && !task.IsPartySkillRunning()) {
        const uint8_t status = task.TestPartySkill();
        if (status != kStatusPass)
            EndPartySkillGathering(status);
    }
}

void CreateSkillTask()
{
    // Does nothing when a task already exists or the game list is missing.
    if (g_pTaskSkill != nullptr || g_pGameTaskList == nullptr)
        return;
    auto* task = new CTaskSkill();
    task->id = kTaskIdSkill;
    task->order = kTaskIdSkill;
    task->stateFunction = CTaskSkill::Step;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
}

void EndPartySkillGathering(uint8_t reason)
{
    CClientManager& clients = GetClientManager();
    // The status byte is sent as a signed byte, so 255 goes out as -1. Without a sender the
    // broadcast is skipped, but the reset below still runs.
    if (g_pGameMessageSender != nullptr)
        g_pGameMessageSender->BroadcastCodeByte(kSkillFamily, kCodePartySkillStatus, static_cast<int8_t>(reason));
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        if (CPlayer* player = clients.GetActivePlayerBySlot(i))
            player->partySkillMark = 0;
    }
    clients.firstRequestTime = 0;
    clients.partyGauge = kGaugeAfterGathering;
    // The result byte and the chosen skill are kept only when the task exists.
    if (g_pTaskSkill != nullptr) {
        g_pTaskSkill->lastResult = reason;
        g_pTaskSkill->partySkillId = 0;
    }
}

bool IsPartySkillFreezeOn()
{
    // Reports false while no SKILL task exists.
    return g_pTaskSkill != nullptr && g_pTaskSkill->IsPartySkillRunning();
}
