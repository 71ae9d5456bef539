// The field family. A step moves along the sync codes 366 (ready, with the player's mode), 363
// (all ready), 332 (arrived), 374 (statuses answered) and 333 (end); a leave request (336) takes
// the party to the town and hands the step to the town family.
#include "net/messages/FieldFamily.h"

#include <utility>

#include "app/services/NetServices.h"
#include "area/AreaCtrl.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "net/link/Packet.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"

// Set by the constructor; the destructor clears it only while it still points at this instance.
CFieldHandler* g_pFieldHandler = nullptr;

namespace {

using namespace partysteps;

// Pairs each code with its rank for CompareStepOrder; Dispatch drops a message whose code compares
// below the sender's current sync code in this order.
constexpr StepOrder kOrder[] = {
    { 366, 0 }, { 391, 1 }, { 393, 2 }, { 413, 3 }, { 415, 4 }, { 332, 5 },
};
// After an accepted leave, StepLeave hands the party's sync point to the town family at this code.
constexpr int32_t kTownReadyCode = 365;
// While the party code is this value, PartyStep runs StepEnd, which waits until every player
// reports it.
constexpr int32_t kArrivedCode = 374;

// Without a hub nothing is sent; the same holds for SendTo and SendLeaveAnswer.
void Broadcast(int16_t code)
{
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_FIELD, code);
}

void SendTo(int16_t code, uint16_t clientId)
{
    if (g_pMessageHub)
        g_pMessageHub->SendCodeTo(MSG_AD_FIELD, code, clientId);
}

// The answer is code 337, then the requester and the accepted flag, each narrowed to 8 bits. With
// `party` true it goes to every party id and `to` is ignored; with false it goes only to `to`.
void SendLeaveAnswer(int16_t requester, int8_t accepted, uint16_t to, bool party)
{
    if (!g_pMessageHub)
        return;
    auto write = [&](CNetOutStream& out) {
        out.WriteI16(kFieldLeaveAnswer).WriteI8(static_cast<int8_t>(requester)).WriteI8(accepted);
    };
    g_pMessageHub->SendBody(MSG_AD_FIELD, party ? g_pMessageHub->PartyIds() : std::vector<uint16_t> { to }, write);
}

// OnLeaveRequest uses this so that a second leave request is refused while one player already sits
// at 336.
bool AnyActiveAt(int32_t code)
{
    return GetClientManager().CountPlayersAtSyncCode(code) > 0;
}

} // namespace

CFieldHandler::CFieldHandler()
    : CFamilyHandler(MSG_AD_FIELD, "MSG_AD_FIELD")
{
    g_pFieldHandler = this;
}

CFieldHandler::~CFieldHandler()
{
    if (g_pFieldHandler == this)
        g_pFieldHandler = nullptr;
}

// The checks run in order. An undefined code is logged first. A message from the viewer being
// moved is ignored. A sender that is neither an active player nor the viewer in the area, or whose
// code ranks below its current step, is dropped without a reply.
void CFieldHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    // Only these five codes pass, so the switch's default branch can only be 415.
    bool defined = code == kFieldArrived || code == kFieldLeaveRequest || code == kFieldReady
        || code == kFieldPlacementInfo || code == kFieldPlacementRows;
    // An undefined code is logged whoever sends it.
    if (!defined)
        return LogUndefinedCode(clientId);
    if (IsViewerBeingMoved(clientId))
        return;
    CPlayer* sender = PartySender(clientId);
    if (!sender || CompareStepOrder(kOrder, code, sender->member.syncCode) < 0)
        return;
    switch (code) {
    case kFieldArrived:
        OnArrived(clientId);
        return;
    case kFieldLeaveRequest:
        OnLeaveRequest(clientId);
        return;
    case kFieldReady:
        OnReady(packet, clientId);
        return;
    case kFieldPlacementInfo:
        OnPlacementInfo(clientId);
        return;
    default:
        OnPlacementRows(packet, clientId);
        return;
    }
}

// The previewing viewer's arrival closes the preview with 333. Any other arrival counts only while
// the party's sync point belongs to the field family.
void CFieldHandler::OnArrived(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    if (InPreview() && clients.ViewerSlot().ConnectedState() && clients.ViewerSlot().IsViewer(clientId)) {
        SendTo(kFieldStepEnd, clientId);
        ResetAfterPreviewArrival();
        return;
    }
    if (clients.partyFamily != MSG_AD_FIELD)
        return;
    // Both the party code and the sender's own sync code move to 332, and its reply mark and entry
    // value are reset to -1.
    clients.partyCode = kFieldArrived;
    clients.SetPlayerSyncCode(kFieldArrived, clientId);
    clients.SetPlayerReplyMark(clientId, -1);
    if (g_pNetServices)
        g_pNetServices->SetClientEntryValue(clientId, -1);
}

void CFieldHandler::OnLeaveRequest(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    // A watching viewer never moves the party.
    if (clients.ViewerSlot().IsViewer(clientId) && !InPreview()) {
        LogRefused("MSG_AD_FIELD", kFieldLeaveRequest, clientId);
        return;
    }
    // A party already in a step, or a player already asking, makes the party unable to leave: the
    // sender hears the refusal.
    if (ServerQuiet() || !CanLeaveArea() || AnyActiveAt(kFieldLeaveRequest)) {
        // The refusal goes only to the sender: requester is the sender itself, accepted is 0.
        SendLeaveAnswer(static_cast<int16_t>(clientId), 0, clientId, false);
        return;
    }
    // The sender is marked first, so AnyActiveAt refuses any later request. The party sync point
    // then makes PartyStep run StepLeave, m_requester keeps the id for the broadcast answer, and
    // the ENTRY task is frozen.
    clients.SetPlayerSyncCode(kFieldLeaveRequest, clientId);
    SetPartySyncPoint(MSG_AD_FIELD, kFieldLeaveRequest);
    m_requester = static_cast<int16_t>(clientId);
    ShowWaitStatus();
    FreezeEntry();
}

// A previewing viewer gets 363 at once. A viewer in slot state 2 is marked ready, and jumps
// straight to all-ready unless the placement state is 1. A player's mode byte keeps only its low
// two bits; for example, 6 stores 2.
void CFieldHandler::OnReady(CClientPacket& packet, uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    CViewerSlot& slot = clients.ViewerSlot();
    bool viewer = slot.IsViewer(clientId);
    if (viewer && InPreview()) {
        SendTo(kFieldAllReady, clientId);
        return;
    }
    if (viewer && slot.state == 2) {
        slot.viewer->member.syncCode = kFieldReady;
        if (PlacementState() != 1) {
            slot.viewer->member.syncCode = kFieldAllReady;
            SendTo(kFieldAllReady, clientId);
        }
        return;
    }
    int8_t mode = 0;
    packet.BeginRead().ReadI8(mode);
    packet.EndRead();
    if (CPlayer* player = clients.FindActivePlayer(clientId))
        player->modeBits = static_cast<uint8_t>(mode & 3);
    clients.SetPlayerSyncCode(kFieldReady, clientId);
}

// EndWhenAreaEmpty runs on every frame after the step, whatever the party code is.
void CFieldHandler::PartyStep()
{
    switch (GetClientManager().partyCode) {
    case kFieldLeaveRequest:
        StepLeave();
        break;
    case kFieldReady:
        StepReady();
        break;
    case kFieldArrived:
        StepArrived();
        break;
    case kArrivedCode:
        StepEnd();
        break;
    default:
        break;
    }
    EndWhenAreaEmpty();
}

// This waits while WaitingForViewer holds. It then changes the area to the town, marks every
// active slot at 336, broadcasts the accepted answer naming the stored requester, and hands the
// sync point to the town family at 365.
void CFieldHandler::StepLeave()
{
    if (WaitingForViewer())
        return;
    CAreaModeCtrl& mode = GetAreaModeCtrl();
    mode.ChangeAreaByKind(0, mode.town);
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot)
        if (CPlayer* player = clients.GetActivePlayerBySlot(slot))
            player->member.syncCode = kFieldLeaveRequest;
    SendLeaveAnswer(m_requester, 1, 0, true);
    SetPartySyncPoint(MSG_AD_TOWN, kTownReadyCode);
}

// This needs placement state 2 and every player at 366. A viewer in slot state 2 still at 366 is
// advanced and sent 363 directly before the party broadcast. Moving the party code to 332 makes
// the following frames run StepArrived.
void CFieldHandler::StepReady()
{
    CClientManager& clients = GetClientManager();
    if (PlacementState() != 2 || !clients.AllPlayersAtSyncCode(kFieldReady))
        return;
    RemoveHoldableIfLeftBehind();
    CViewerSlot& slot = clients.ViewerSlot();
    if (slot.viewer && slot.state == 2 && slot.viewer->member.syncCode == kFieldReady) {
        slot.viewer->member.syncCode = kFieldAllReady;
        SendTo(kFieldAllReady, slot.viewer->member.clientId);
    }
    Broadcast(kFieldAllReady);
    clients.partyCode = kFieldArrived;
}

void CFieldHandler::StepArrived()
{
    if (GetClientManager().AllPlayersAtSyncCode(kFieldArrived))
        NotifyPartyArrived();
}

// The step ends only when every player is at 374 and the area mode controller's queue head is 0.
// It then restarts the entry task, broadcasts 333 and resumes the party.
void CFieldHandler::StepEnd()
{
    if (!GetClientManager().AllPlayersAtSyncCode(kArrivedCode) || GetAreaModeCtrl().queue[0] != 0)
        return;
    RestartEntryTask();
    Broadcast(kFieldStepEnd);
    ResumePartyAfterStep();
}
