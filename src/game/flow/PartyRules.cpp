#include "game/flow/PartyRules.h"

#include "app/TaskList.h"
#include "app/services/NetServices.h"
#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/PartySkillSender.h"
#include "game/PlayerControlSender.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/Player.h"
#include "game/skills/SkillFreeze.h"
#include "game/units/DelayedEvents.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "platform/Time.h"

namespace {

constexpr int32_t kPartySkillAfterTimeout = 5;
constexpr int32_t kGaugeAfterTimeout = 50;
constexpr int32_t kFirstBattleField = 1;
constexpr int32_t kLastBattleField = 13;
constexpr uint8_t kPauseBit = 0x01;

// The families that move the whole party between places.
bool IsPartyMoveFamily(int32_t family)
{
    return family == 0x7012 || family == 0x7018 || family == 0x7019 || family == 0x7021 || family == 0x7022;
}

// The arming bits live in the game-control task, which runs this step; a lone byte stands in
// while it does not exist.
uint8_t& ArmingBits()
{
    static uint8_t standIn = kPartyArmClear | kPartyArmWipe;
    return g_pTaskGameCtrl != nullptr ? g_pTaskGameCtrl->flags : standIn;
}

// The SKILL task exists and runs no party skill.
bool SkillTaskIdle()
{
    return g_pGameTaskList != nullptr && g_pGameTaskList->FindTask(kTaskIdSkill) != nullptr &&
           !IsPartySkillFreezeOn();
}

bool JoinOrLeaveQueued()
{
    return g_pNetServices != nullptr && g_pNetServices->HasQueuedJoinOrLeave();
}

void DeleteTaskNow(uint16_t id)
{
    if (g_pGameTaskList == nullptr)
        return;
    if (CTask* task = g_pGameTaskList->FindTask(id))
        g_pGameTaskList->DeleteTaskNow(task);
}

void SendPartyHome(CClientManager& clients)
{
    SelectEventGroupHere();
    g_pEventGrpManager->Update(kEventCtrlFlagCheck);
    CAreaModeCtrl& modes = GetAreaModeCtrl();
    modes.ChangeAreaByKind(0, modes.town);
    clients.ApplyDefeatPenalty();
    if (g_pPlayerControlSender != nullptr)
        g_pPlayerControlSender->LogAndBroadcast399();
    clients.SetAllSyncCodes(kWipeSyncCode);
    clients.partyFamily = kTownFamily;
    clients.partyCode = kWipePartyCode;
    DeleteTaskNow(kTaskIdBoss);
    DeleteTaskNow(kTaskIdBossEffect);
}

void StepWipe(CClientManager& clients, uint8_t& arming)
{
    bool wiped = !IsPartyMoveFamily(clients.partyFamily) && clients.AreAllPlayersDown() && !JoinOrLeaveQueued() &&
                 SkillTaskIdle();
    if (!wiped) {
        arming |= kPartyArmWipe;
        return;
    }
    if ((arming & kPartyArmWipe) == 0)
        return;
    arming &= static_cast<uint8_t>(~kPartyArmWipe);
    SendPartyHome(clients);
}

void StepClear(const CClientManager& clients, uint8_t& arming)
{
    // Without an actor manager no actor was ever made, so none is left standing.
    const bool noActorLeft = g_pActorManager == nullptr || g_pActorManager->IsAreaClear();
    bool clear = GetAreaModeCtrl().kind != 0 && noActorLeft && !AnyUnitOfKind(kUnitKindBoss)
        && clients.ConnectedCount() > 0;
    if (!clear) {
        arming |= kPartyArmClear;
        return;
    }
    if ((arming & kPartyArmClear) == 0)
        return;
    arming &= static_cast<uint8_t>(~kPartyArmClear);
    g_pEventGrpManager->Update(kEventCtrlFlagPlayer);
}

void StepPartySkillTimeout(CClientManager& clients)
{
    uint32_t since = plat::Elapsed(plat::timeGetTime(), static_cast<uint32_t>(clients.firstRequestTime));
    if (clients.firstRequestTime != 0 && since > static_cast<uint32_t>(kPartySkillTimeoutMs)) {
        if (g_pPartySkillSender != nullptr)
            g_pPartySkillSender->StartPartySkill(kPartySkillAfterTimeout);
        // The sender has cleared these already and to the same values; without one (no client can
        // hear) this is the only clearing, and the gauge's 410 still goes out once, below.
        clients.partyGauge = kGaugeAfterTimeout;
        for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
            if (CPlayer* player = clients.GetActivePlayerBySlot(i))
                player->partySkillMark = 0;
        }
        clients.firstRequestTime = 0;
    }
    if (clients.ActiveCount() == 0 || clients.partySkills.empty())
        clients.partyGauge = 0;
    if (g_pPartySkillSender != nullptr)
        g_pPartySkillSender->BroadcastPartySkillValue();
}

void StepPauseEnd(CClientManager& clients)
{
    CAreaModeCtrl& modes = GetAreaModeCtrl();
    // The pause outlives its pausers' sync codes by a frame at most: a leave, or a join's step end
    // that clears every sync code, ends it here.
    if ((modes.pauseBits & kPauseBit) == 0 || clients.CountPlayersAtSyncCode(kPauseSyncCode) != 0)
        return;
    if (g_pTaskEntry != nullptr)
        g_pTaskEntry->state = TASK_RUN;
    modes.pauseBits &= static_cast<uint8_t>(~kPauseBit);
    if (g_pPlayerControlSender != nullptr)
        g_pPlayerControlSender->BroadcastPauseState(1);
    clients.pauseFlag = 0;
}

void StepBattleState(const CClientManager& clients)
{
    CAreaModeCtrl& modes = GetAreaModeCtrl();
    int32_t engaged = 0;
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        CUnit* unit = player != nullptr ? player->unit : nullptr;
        if (!IsLiveUnit(unit) || unit->state != 0)
            continue;
        if (modes.battleRadius < 0.0f && modes.field >= kFirstBattleField && modes.field <= kLastBattleField) {
            engaged = 1;
        } else if (AnyUnitNear(unit, kUnitKindEnemiesAndBoss, kSearchStateNormal, modes.battleRadius)) {
            modes.UpdateBattleState(1);
            return;
        }
    }
    modes.UpdateBattleState(engaged);
}

void StepSession(CClientManager& clients)
{
    // Actors placed for a party that has gone: the area is no longer in play.
    if (g_pAreaCtrl != nullptr && g_pAreaCtrl->changeState == 2 && clients.ActiveCount() == 0)
        g_pAreaCtrl->changeState = 0;
    bool noMessage = clients.partyFamily == -1;
    if (noMessage)
        StepPartySkillTimeout(clients);
    StepPauseEnd(clients);
    bool waiting = (GetAreaModeCtrl().pauseBits & kPauseBit) != 0;
    if (noMessage && !waiting && SkillTaskIdle())
        StepBattleState(clients);
}

} // namespace

void UpdatePartyRules()
{
    UpdateDelayedEvents();
    if (g_pEventGrpManager->dateGroupCount != 0)
        g_pEventGrpManager->Update(kEventFrame);
    CClientManager& clients = GetClientManager();
    uint8_t& arming = ArmingBits();
    StepWipe(clients, arming);
    StepClear(clients, arming);
    if (g_pAreaCtrl != nullptr)
        g_pAreaCtrl->Update();
    if (g_pNetServices != nullptr && g_pNetServices->HasMessageHub())
        StepSession(clients);
}
