// The party-move family's dispatcher and the handlers of its incoming codes.
#include "net/messages/PartyMoveFamily.h"

#include <utility>

#include "app/UiCalls.h"
#include "area/AreaCtrl.h"
#include "data/TextTable.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/Player.h"
#include "net/link/Packet.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/GamePacketFamily.h"
#include "net/messages/HubLog.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyStepsShared.h"

// The constructor sets this and the destructor clears it only while it still points at that
// handler, so a newer handler's pointer survives the destruction of an older one.
CSessionHandler* g_pSessionHandler = nullptr;

namespace {

// The order in which a sender's sync codes may advance. A sender at kSessionReady (3) sending
// kSessionExit (2) gives 2 - 3 = -1 and is dropped; a code missing from the table compares as 0
// and passes.
constexpr StepOrder kSessionOrder[] = {
    { kSessionVote, 0 },
    { kSessionVotePassed, 1 },
    { kSessionExit, 2 },
    { kSessionReady, 3 },
    { kSessionFloorInfo, 4 },
    { kSessionFloorRows, 5 },
    { 391, 6 },
    { 393, 7 },
    { kSessionArrived, 8 },
};

// These are the MSG_AD_INFO codes sent when a player votes and when the votes are withdrawn.
constexpr int16_t kInfoVoted = 537;
constexpr int16_t kInfoVoteWithdrawn = 538;
constexpr int32_t kTextMoving = 296;

int8_t ReadByte(CClientPacket& packet)
{
    int8_t value = 0;
    packet.BeginRead().ReadI8(value);
    packet.EndRead();
    return value;
}

// With no message hub, the hub counts as not quiet.
bool IsQuiet()
{
    return g_pMessageHub && g_pMessageHub->IsQuiet();
}

// Does nothing when no entry task exists.
void FreezeEntryTask()
{
    if (g_pTaskEntry)
        g_pTaskEntry->state = TASK_FROZEN;
}

} // namespace

// Both codes are found by one linear scan, and with duplicate codes the last entry wins. For
// example, code 325 (order 8) against current 317 (order 4) gives 4.
int32_t CompareStepOrder(std::span<const StepOrder> table, int32_t code, int32_t current)
{
    const StepOrder* a = nullptr;
    const StepOrder* b = nullptr;
    for (const StepOrder& entry : table) {
        if (entry.code == code)
            a = &entry;
        if (entry.code == current)
            b = &entry;
    }
    return a && b ? a->order - b->order : 0;
}

void LogRefusedRequest(uint16_t family, int32_t code, uint16_t clientId)
{
    HubLogPrintf("refused request: family 0x%04X code %d (cid=%d)", static_cast<unsigned>(family),
        static_cast<int>(code), static_cast<int>(clientId));
}

CSessionHandler::CSessionHandler()
    : CFamilyHandler(MSG_AD_SESSION, nullptr)
{
    g_pSessionHandler = this;
}

CSessionHandler::~CSessionHandler()
{
    if (g_pSessionHandler == this)
        g_pSessionHandler = nullptr;
}

// Only x and z arrive; the other two values are zeroed on every set.
void CSessionHandler::SetExitPosition(float x, float z)
{
    m_exit[0] = x;
    m_exit[1] = z;
    m_exit[2] = 0.0f;
    m_exit[3] = 0.0f;
}

void CSessionHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    // Every message of this family starts with a 16-bit code.
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    CViewerSlot& slot = clients.ViewerSlot();
    const bool fromViewer = slot.IsViewer(clientId);
    // While in slot state 2 at kSyncViewerMoved, the viewer's messages are ignored entirely.
    if (fromViewer && slot.state == 2 && slot.viewer->member.syncCode == kSyncViewerMoved)
        return;
    // An active player is looked up first; the viewer is the sender only while its slot is in a
    // connected state.
    CPlayer* sender = clients.FindActivePlayer(clientId);
    if (!sender && fromViewer && slot.ConnectedState())
        sender = slot.viewer;
    // Unknown senders and steps that go backwards in kSessionOrder are dropped before any handler
    // runs.
    if (!sender || CompareStepOrder(kSessionOrder, code, sender->member.syncCode) < 0)
        return;
    using Handler = bool (CSessionHandler::*)(CClientPacket&, CPlayer&);
    static const std::pair<int16_t, Handler> kHandlers[] = {
        { kSessionFloorInfo, &CSessionHandler::OnFloorInfo },
        { kSessionFloorRows, &CSessionHandler::OnFloorRows },
        { kSessionExit, &CSessionHandler::OnExitRequest },
        { kSessionArrived, &CSessionHandler::OnArrived },
        { kSessionLeave, &CSessionHandler::OnLeaveRequest },
        { kSessionReady, &CSessionHandler::OnReady },
        { kSessionVote, &CSessionHandler::OnVote },
        { kSessionWithdraw, &CSessionHandler::OnWithdraw },
        { kSessionBestTime, &CSessionHandler::OnBestTime },
        { kSessionRanking, &CSessionHandler::OnRanking },
    };
    // kSessionAck is accepted and changes nothing.
    if (code == kSessionAck)
        return;
    // A code with no entry in kHandlers is ignored.
    for (const auto& [handled, handler] : kHandlers) {
        if (handled != code)
            continue;
        const bool taken = (this->*handler)(packet, *sender);
        // Only these four codes record a step; for any other code, the sender's sync code stays
        // whatever the handler left.
        const bool stepCode = code == kSessionFloorInfo || code == kSessionFloorRows
            || code == kSessionArrived || code == kSessionReady;
        // The viewer in the game is counted by every party step, so its step is stored as a
        // member's; a joining viewer's too.
        if (taken && stepCode)
            sender->member.syncCode = code;
        return;
    }
}

bool CSessionHandler::OnVote(CClientPacket& packet, CPlayer& sender)
{
    const int8_t choice = ReadByte(packet);
    CClientManager& clients = GetClientManager();
    // A player already past the vote (a passed vote waiting for its exit) makes a new vote
    // meaningless: it could never complete, so the pending ones are cancelled.
    const bool pastVote = clients.CountPlayersAtSyncCode(kSessionVotePassed) > 0;
    // The vote is refused, and every pending vote cancelled, when a party step runs, the sender is
    // already at a sync code, someone is past the vote, or the hub is quiet.
    if (clients.partyFamily != -1 || sender.member.syncCode != -1 || pastVote || IsQuiet()) {
        CancelVote(kSessionVote);
        return false;
    }
    sender.member.syncCode = kSessionVote;
    const uint16_t id = sender.member.clientId;
    if (g_pMessageHub)
        g_pMessageHub->SendCodeByteToOthers(MSG_AD_INFO, kInfoVoted, static_cast<int8_t>(id), id);
    int8_t chosen = choice;
    // During a preview, PreviewVote may change the choice, for example to -1 when no exit is under
    // the viewer.
    if (partysteps::InPreview())
        PreviewVote(sender, chosen);
    sender.member.choice = chosen;
    // The sync code was set above, so Dispatch records nothing for a vote.
    return false;
}

void CSessionHandler::ProceedVote(int32_t)
{
    // Moving every sync code to kSessionVotePassed is what lets OnExitRequest's all-players check
    // pass.
    GetClientManager().SetAllSyncCodes(kSessionVotePassed);
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_SESSION, kSessionVotePassed);
    // The previewing viewer moves alone: the party step waits for its exit request.
    if (partysteps::InPreview()) {
        GetClientManager().partyFamily = MSG_AD_SESSION;
        GetClientManager().partyCode = kSessionVotePassed;
    }
    PostShowGameStatus(GetText(kTextMoving));
}

void CSessionHandler::CancelVote(int32_t)
{
    // The withdrawal goes to everyone with -1 as the voter byte. Then each active player still at
    // kSessionVote is reset to -1 and told its vote failed.
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCodeByte(MSG_AD_INFO, kInfoVoteWithdrawn, -1);
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < CClientManager::kSlots; ++slot) {
        CPlayer* player = clients.GetActivePlayerBySlot(slot);
        if (!player || player->member.syncCode != kSessionVote)
            continue;
        player->member.syncCode = -1;
        if (g_pMessageHub)
            g_pMessageHub->SendCodeTo(MSG_AD_SESSION, kSessionVoteFailed, player->member.clientId);
    }
}

bool CSessionHandler::OnWithdraw(CClientPacket&, CPlayer& sender)
{
    partysteps::WithdrawVote(sender, MSG_AD_SESSION, kSessionVotePassed, kSessionWithdraw, kSessionWithdrawn);
    return false;
}

bool CSessionHandler::OnExitRequest(CClientPacket& packet, CPlayer& sender)
{
    float x = 0.0f;
    float z = 0.0f;
    // The exit position is read as x and then z.
    packet.BeginRead().ReadF32(x).ReadF32(z);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    // In a preview the position goes to PreviewExit, and none of the party checks apply.
    if (partysteps::InPreview()) {
        PreviewExit(x, z);
        return false;
    }
    if (clients.ViewerSlot().IsViewer(sender.member.clientId))
        return false;
    // Only the first exit request after a passed vote is taken. A second one while a player is at
    // kSessionExit, or one sent before everyone passed the vote, is dropped without an answer.
    if (clients.CountPlayersAtSyncCode(kSessionExit) > 0 || !clients.AllPlayersAtSyncCode(kSessionVotePassed))
        return false;
    sender.member.syncCode = kSessionExit;
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = kSessionExit;
    SetExitPosition(x, z);
    // The entry task freezes only after the exit position and the party sync point are stored.
    FreezeEntryTask();
    return false;
}

bool CSessionHandler::OnLeaveRequest(CClientPacket&, CPlayer& sender)
{
    const uint16_t id = sender.member.clientId;
    CClientManager& clients = GetClientManager();
    // During a preview, a leave request is dropped without an answer.
    if (partysteps::InPreview())
        return false;
    // A watching viewer never moves the party.
    if (clients.ViewerSlot().IsViewer(id)) {
        LogRefusedRequest(MSG_AD_SESSION, kSessionLeave, id);
        return false;
    }
    // The refusal is a kSessionLeaveAnswer to the sender alone, carrying its id byte and 0.
    auto refuse = [&] {
        if (g_pMessageHub)
            g_pMessageHub->SendBody(MSG_AD_SESSION, { id }, [&](CNetOutStream& out) {
                out.WriteI16(kSessionLeaveAnswer).WriteI8(static_cast<int8_t>(id)).WriteI8(0);
            });
    };
    // The request is refused with an answer when the area may not be left or the hub is quiet.
    if (!CanLeaveArea() || IsQuiet()) {
        refuse();
        return false;
    }
    // While another party step or leave is under way, the request is dropped silently rather than
    // refused.
    if (clients.partyFamily != -1 || clients.CountPlayersAtSyncCode(kSessionLeave) > 0)
        return false;
    // Any player whose sync code is not -1 makes the leave refused.
    if (!clients.AllPlayersAtSyncCode(-1)) {
        refuse();
        return false;
    }
    sender.member.syncCode = kSessionLeave;
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = kSessionLeave;
    // The requester's id is kept for Requester().
    m_requester = static_cast<int16_t>(id);
    PostShowGameStatus(GetText(kTextMoving));
    FreezeEntryTask();
    return false;
}

bool CSessionHandler::OnReady(CClientPacket& packet, CPlayer& sender)
{
    CClientManager& clients = GetClientManager();
    CViewerSlot& slot = clients.ViewerSlot();
    // A previewing viewer is answered kSessionAllReady at once and records it as its own sync
    // code.
    if (partysteps::InPreview() && slot.ConnectedState() && slot.IsViewer(sender.member.clientId)) {
        sender.member.syncCode = kSessionAllReady;
        if (g_pMessageHub)
            g_pMessageHub->SendCodeTo(MSG_AD_SESSION, kSessionAllReady, sender.member.clientId);
        return false;
    }
    // A viewer in slot state 2 gets kSessionAllReady at once, unless the area control is at
    // changeState 1; then it stays at kSessionReady.
    if (slot.IsViewer(sender.member.clientId) && slot.state == 2) {
        sender.member.syncCode = kSessionReady;
        if (!g_pAreaCtrl || g_pAreaCtrl->changeState != 1) {
            sender.member.syncCode = kSessionAllReady;
            if (g_pMessageHub)
                g_pMessageHub->SendCodeTo(MSG_AD_SESSION, kSessionAllReady, sender.member.clientId);
        }
        return false;
    }
    // The mode byte travels only when the party came to another place.
    if (GetAreaModeCtrl().IsLocationChanged())
        clients.SetPlayerModeBits(sender.member.clientId, static_cast<uint8_t>(ReadByte(packet)));
    // Only a player's ready returns true, so Dispatch records kSessionReady for it; the viewer
    // paths set their own code.
    return true;
}

bool CSessionHandler::OnArrived(CClientPacket&, CPlayer& sender)
{
    CClientManager& clients = GetClientManager();
    const CViewerSlot& slot = clients.ViewerSlot();
    if (partysteps::InPreview() && slot.ConnectedState() && slot.IsViewer(sender.member.clientId)) {
        PreviewArrived(sender);
        return false;
    }
    // An arrival counts only while the party's sync family is this one.
    if (clients.partyFamily != MSG_AD_SESSION)
        return false;
    // A negative reply mark is one that the reply-wait step skips, so the sender's reply wait ends
    // here.
    sender.member.replyMark = -1;
    if (g_pGamePacketFamily)
        g_pGamePacketFamily->SetEntryValue(sender.member.clientId, -1);
    // Returning true makes Dispatch record kSessionArrived as the sender's sync code.
    return true;
}
