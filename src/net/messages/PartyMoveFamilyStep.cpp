// The party-move family's per-frame step and the pieces of a party step the field and town
// families share: the leave test, the arrival notices, the holdable object left behind, the
// entry task's restart and the end of a step.
#include <algorithm>

#include "app/GameCalls.h"
#include "app/UiCalls.h"
#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/flow/GameCtrlTask.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "game/trade/TradeTable.h"
#include "net/link/Packet.h"
#include "net/messages/BrowserEntryFamily.h"
#include "net/messages/EventFamily.h"
#include "net/messages/GamePacketFamily.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"
#include "net/messages/PlayerControlFamily.h"

namespace {

// The arrival notice travels under the hit-notice code, as the byte -2.
constexpr int8_t kArrivalNotice = -2; // 254 on the wire
// This bit in a player's noticeFlags marks the arrival notice as already sent; NotifyPartyArrived
// skips players that have it.
constexpr uint16_t kArrivalNoticeSent = 0x01;

// Walks every slot, skipping empty ones, and returns true at the first active player that passes
// the test.
bool AnyActivePlayer(bool (*test)(const CPlayer&))
{
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot)
        if (CPlayer* player = clients.GetActivePlayerBySlot(slot); player && test(*player))
            return true;
    return false;
}

bool PlacementState(int32_t state)
{
    return g_pAreaCtrl && g_pAreaCtrl->changeState == state;
}

} // namespace

// Leaving is refused while any of these hold: a trade is busy, a player is not at sync code -1, a
// party step runs, a client holds the holdable object, an active player has flagWord bit 0x01 set,
// or the first pending game-packet request has flag 0.
bool CanLeaveArea()
{
    CClientManager& clients = GetClientManager();
    if (GetTradeTable().IsBusy() || !clients.AllPlayersAtSyncCode(-1) || clients.partyFamily != -1)
        return false;
    // A holder client of -1 or 255 counts as nobody holding the object.
    if (g_pAreaCtrl && g_pAreaCtrl->heldObject && g_pAreaCtrl->heldObjectClient >= 0
        && g_pAreaCtrl->heldObjectClient != 255)
        return false;
    if (AnyActivePlayer([](const CPlayer& p) { return (p.flagWord & 0x01) != 0; }))
        return false;
    if (g_pGamePacketFamily && !g_pGamePacketFamily->Requests().empty()
        && g_pGamePacketFamily->Requests().front().flag == 0)
        return false;
    return true;
}

// Waits only in area mode kinds 1 and 2, with a connected viewer that is not parked for entry. It
// waits until the slot reaches state 3 and the viewer's arrival countdown is 0.
bool WaitingForViewer()
{
    const CViewerSlot& slot = GetClientManager().ViewerSlot();
    const int32_t kind = GetAreaModeCtrl().kind;
    if (!slot.ConnectedState() || (kind != 1 && kind != 2) || ViewerParkedForEntry())
        return false;
    return slot.state != 3 || slot.viewer->combatUnit.arrivalCountdown != 0;
}

// Every active player's status is reported on each call, but the arrival notice goes to each
// player only once, guarded by kArrivalNoticeSent. Moving partyCode to kSyncStatusReported sends
// the next PartyStep to StepFinish.
void NotifyPartyArrived()
{
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot) {
        CPlayer* player = clients.GetActivePlayerBySlot(slot);
        if (!player)
            continue;
        if (g_pInfoHandler)
            g_pInfoHandler->NotifyActorStatus(player->combatUnit);
        if (player->noticeFlags & kArrivalNoticeSent)
            continue;
        player->noticeFlags |= kArrivalNoticeSent;
        if (g_pMessageHub)
            g_pMessageHub->SendCodeByteTo(
                MSG_AD_PLAYER_CONTROL, kPcHitNotice, kArrivalNotice, player->member.clientId);
    }
    clients.partyCode = kSyncStatusReported;
    // The viewer is marked as reported too, so it is not waited on as a player.
    if (clients.ViewerSlot().InGame())
        clients.ViewerSlot().viewer->member.syncCode = kSyncStatusReported;
}

// This differs from ResumeAfterViewerStep in several ways: it uses command state 1, closes the
// plain wait box, resets changeState, sets the game-control task running and completes a parked
// browser entry.
void ResumePartyAfterStep()
{
    CClientManager& clients = GetClientManager();
    clients.ResumePlayers();
    clients.partyFamily = -1;
    clients.partyCode = -1;
    clients.SetAllSyncPoints(-1, -1);
    if (g_pAreaCtrl)
        g_pAreaCtrl->changeState = 0;
    PostRefreshCommandState(1);
    PostCloseWaitBox();
    PostCloseGameStatus();
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->state = TASK_RUN;
    clients.CancelReplyMarks();
    if (g_pBrowserEntryHandler)
        g_pBrowserEntryHandler->CompleteParkedEntry();
}

// Runs only when a held object exists and some active player has mode bits 0 and 1 clear. The
// object is then taken out of the entry task's spawns and the actor manager, the holder is cleared
// and every player's mode bits are cleared.
void RemoveHoldableIfLeftBehind()
{
    CClientManager& clients = GetClientManager();
    if (!g_pAreaCtrl || !g_pAreaCtrl->heldObject
        || !AnyActivePlayer([](const CPlayer& p) { return (p.modeBits & 0x03) == 0; }))
        return;
    // The held object is used as a CActor for its spawn kind, type and id byte.
    auto* object = static_cast<CActor*>(g_pAreaCtrl->heldObject);
    if (g_pTaskEntry)
        g_pTaskEntry->RemoveSpawnedActor(
            ActorReference { object->spawn.kind, object->spawn.type, object->idByte });
    TheActorManager().RemovePlacedObject(object);
    g_pAreaCtrl->heldObject = nullptr;
    g_pAreaCtrl->heldObjectClient = -1;
    clients.ClearAllModeBits();
}

// The task's records and object states are emptied before Flush, so the flush starts from empty
// lists.
void RestartEntryTask()
{
    if (!g_pTaskEntry)
        return;
    g_pTaskEntry->state = TASK_RUN;
    g_pTaskEntry->recordItems.clear();
    g_pTaskEntry->objectStates.clear();
    g_pTaskEntry->Flush();
}

void CSessionHandler::EndStep()
{
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_SESSION, kSessionEnd);
    ResumePartyAfterStep();
}

// From kSessionArrived on, StepArrived waits for every player to report that code.
void CSessionHandler::SendAllReady()
{
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_SESSION, kSessionAllReady);
    CClientManager& clients = GetClientManager();
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = kSessionArrived;
}

void CSessionHandler::SendExitGo(float x, float z)
{
    // The group at the party's location, with its trigger's state applied; 255, 255 when none.
    if (!g_pMessageHub)
        return;
    const EventGroupBytes group = CurrentEventGroupReply();
    g_pMessageHub->SendBody(MSG_AD_SESSION, g_pMessageHub->PartyIds(), [&](CNetOutStream& out) {
        out.WriteI16(kSessionExitGo).WriteF32(x).WriteF32(z).WriteU8(group.kind).WriteU8(group.value);
    });
}

// Runs one step of the party's move state: Exit and Leave lead to Ready, Ready to Arrived, Arrived
// to StatusReported, and StepFinish ends the step. EndIfEmpty runs after any state, so an emptied
// session is freed even mid-step.
void CSessionHandler::PartyStep()
{
    switch (GetClientManager().partyCode) {
    case kSessionExit:
        StepExit();
        break;
    case kSessionLeave:
        StepLeave();
        break;
    case kSessionReady:
        StepReady();
        break;
    case kSessionArrived:
        StepArrived();
        break;
    case kSyncStatusReported:
        StepFinish();
        break;
    default:
        break;
    }
    EndIfEmpty();
}

// partyCode is set to kSessionReady before the exit request is handled. Players are sent m_exit[0]
// and m_exit[1] as the point to go to.
void CSessionHandler::StepExit()
{
    if (WaitingForViewer())
        return;
    CClientManager& clients = GetClientManager();
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = kSessionReady;
    if (g_pAreaCtrl)
        g_pAreaCtrl->HandleExitRequest(AreaPos { { m_exit[0], m_exit[1], m_exit[2], m_exit[3] } });
    SendExitGo(m_exit[0], m_exit[1]);
}

// The party hears the requester's key and 1 before the dungeon is left. In mode kind 1 the step
// passes to the field family at code 366, and in kind 2 to kSessionReady. In any other kind,
// partyFamily and partyCode stay as they are.
void CSessionHandler::StepLeave()
{
    if (WaitingForViewer())
        return;
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_SESSION, g_pMessageHub->PartyIds(), [&](CNetOutStream& out) {
            out.WriteI16(kSessionLeaveAnswer).WriteI8(static_cast<int8_t>(m_requester)).WriteI8(1);
        });
    if (g_pAreaCtrl)
        g_pAreaCtrl->LeaveDungeon();
    CClientManager& clients = GetClientManager();
    switch (GetAreaModeCtrl().kind) {
    case 1:
        clients.partyFamily = MSG_AD_FIELD;
        clients.partyCode = 366;
        break;
    case 2:
        clients.partyFamily = MSG_AD_SESSION;
        clients.partyCode = kSessionReady;
        break;
    default:
        break;
    }
}

// Waits for changeState 2 and every player at kSessionReady. A viewer in slot state 2 that is also
// ready is moved to kSessionAllReady and told on its own, since the broadcast goes out afterwards.
void CSessionHandler::StepReady()
{
    CClientManager& clients = GetClientManager();
    if (!PlacementState(2) || !clients.AllPlayersAtSyncCode(kSessionReady))
        return;
    RemoveHoldableIfLeftBehind();
    CViewerSlot& slot = clients.ViewerSlot();
    if (slot.viewer && slot.state == 2 && slot.viewer->member.syncCode == kSessionReady) {
        slot.viewer->member.syncCode = kSessionAllReady;
        if (g_pMessageHub)
            g_pMessageHub->SendCodeTo(MSG_AD_SESSION, kSessionAllReady, slot.viewer->member.clientId);
    }
    SendAllReady();
}

void CSessionHandler::StepArrived()
{
    if (GetClientManager().AllPlayersAtSyncCode(kSessionArrived))
        NotifyPartyArrived();
}

// Also waits until the area mode's first queue entry is 0, before restarting the entry task and
// ending the step.
void CSessionHandler::StepFinish()
{
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    if (!GetClientManager().AllPlayersAtSyncCode(kSyncStatusReported) || mode.queue[0] != 0)
        return;
    RestartEntryTask();
    EndStep();
}

// When placement is in state 2 but no player or viewer is connected, the party is freed, since no
// sync code can arrive anymore.
void CSessionHandler::EndIfEmpty()
{
    CClientManager& clients = GetClientManager();
    if (!PlacementState(2) || clients.ConnectedCount() != 0 || clients.ViewerSlot().ConnectedState())
        return;
    ResumePartyAfterStep();
}
