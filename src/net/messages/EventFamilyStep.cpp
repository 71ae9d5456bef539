// The event family's per-frame step and the event group's state sent to the party.
#include <memory>

#include "app/TaskList.h"
#include "area/AreaCtrl.h"
#include "game/boss/BossTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/Player.h"
#include "game/players/ViewPlayer.h"
#include "net/link/ByteStream.h"
#include "net/messages/EventFamily.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

namespace {

// This party code is handled the same way as kEventArrived in PartyStep.
constexpr int32_t kFieldReadyCode = 366;

void SendGroupBytes(int16_t code, const EventGroupBytes& group, const float* at)
{
    if (!g_pMessageHub)
        return;
    // The body is the code, then x and z only when `at` is given (as for 479 but not 496), then
    // the kind and value bytes.
    g_pMessageHub->SendBody(MSG_AD_EVENT, g_pMessageHub->PartyIds(), [&](CNetOutStream& out) {
        out.WriteI16(code);
        if (at)
            out.WriteF32(at[0]).WriteF32(at[1]);
        out.WriteU8(group.kind).WriteU8(group.value);
    });
}

// The ENTRY task runs again with its object-state references emptied (its spawned actors stay) and
// flushes; the BOSS task runs again.
void RestartTasksAfterStep()
{
    if (g_pTaskEntry) {
        // The entry task's object-state references are emptied before Flush runs, while its
        // spawned actors stay.
        g_pTaskEntry->state = TASK_RUN;
        g_pTaskEntry->objectStates.clear();
        g_pTaskEntry->Flush();
    }
    if (g_pTaskBoss)
        g_pTaskBoss->state = TASK_RUN;
}

} // namespace

void CEventHandler::PartyStep()
{
    switch (GetClientManager().partyCode) {
    case kEventExit:
        StepExit();
        break;
    case kFieldReadyCode:
    case kEventArrived:
        StepArrived();
        break;
    case kSyncStatusReported:
        StepFinish();
        break;
    default:
        break;
    }
    // Runs on every call, whatever the party code is.
    partysteps::EndWhenAreaEmpty();
}

void CEventHandler::StepExit()
{
    // While the viewer holds the step nothing happens. The same party code brings the step back
    // here on a later call.
    if (partysteps::ViewerHoldsStep())
        return;
    // The party's sync point moves on to the arrival step before the exit is handled.
    partysteps::SetPartySyncPoint(MSG_AD_EVENT, kEventArrived);
    const float* exit = g_pSessionHandler ? g_pSessionHandler->ExitPosition() : nullptr;
    const float none[4] = {};
    // When there is no session handler or exit position, all four components are zero.
    const float* at = exit ? exit : none;
    if (g_pAreaCtrl)
        g_pAreaCtrl->HandleExitRequest(AreaPos { { at[0], at[1], at[2], at[3] } });
    // The first two components of the exit position go out as the 479 floats.
    SendExitGo(at[0], at[1]);
}

void CEventHandler::SendExitGo(float x, float z)
{
    const float at[2] = { x, z };
    SendGroupBytes(kEventExitGo, CurrentEventGroupReply(), at);
}

void CEventHandler::StepArrived()
{
    // Arrival is announced only when the placement state is 2 and every player has reached
    // kEventArrived.
    if (partysteps::PlacementState() == 2 && GetClientManager().AllPlayersAtSyncCode(kEventArrived))
        NotifyPartyArrived();
}

void CEventHandler::StepFinish()
{
    // Waits until every player has reported and the first entry of the area-mode queue is 0.
    if (!GetClientManager().AllPlayersAtSyncCode(kSyncStatusReported) || GetAreaModeCtrl().queue[0] != 0)
        return;
    // The tasks are restarted before the end code is broadcast, and the party resumes last.
    RestartTasksAfterStep();
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_EVENT, kEventEnd);
    ResumePartyAfterStep();
}

void CEventHandler::SendEventGroupState()
{
    // Getting the reply can also copy the trigger's value into the group's state.
    const EventGroupBytes group = CurrentEventGroupReply();
    SendGroupBytes(kEventGroupState, group, nullptr);
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot) {
        if (CPlayer* player = clients.GetConnectedPlayerBySlot(slot)) {
            // Clearing every connected player's request ends any pending request, so a new 494 is
            // accepted afterwards.
            player->eventFamily = -1;
            player->member.eventRequestCode = -1;
        }
    }
    // A viewer still joining hears of the group once it is in the game.
    CViewerSlot& slot = clients.ViewerSlot();
    // Only a viewer in state 2 gets the same kind and value, queued as a notice.
    if (CViewPlayer* viewer = slot.state == 2 ? slot.ViewPlayer() : nullptr)
        viewer->QueueNotice(std::make_unique<CBrowserNotice>(
            kEventGroupState, 0, std::vector<uint8_t> { group.kind, group.value }));
}

bool CEventHandler::EventRepliesComplete(int32_t kind, int32_t state1, int32_t state2, int32_t code)
{
    CClientManager& clients = GetClientManager();
    int32_t replies = 0;
    // A reply counts when a player's request code, kind and state all match, with the state equal
    // to either given value.
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot) {
        const CPlayer* player = clients.GetActivePlayerBySlot(slot);
        if (player && player->member.eventRequestCode == code && player->eventKind == kind
            && (player->eventState == state1 || player->eventState == state2))
            ++replies;
    }
    // Example: with three connected players and two matching replies, 2 < 3 and the replies are
    // not complete; a third match completes them.
    return replies >= clients.ConnectedCount();
}
