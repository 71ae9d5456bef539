/*
 * Handles the viewer-entry messages and acts as the game's viewer sender, using the client
 * manager's viewer slot and the viewer's sync code as the handshake's state. SendViewerReturn
 * starts the handshake with 440, mode 1 and a queued join request. 441 only marks the viewer for
 * the later SendAreaDescription, 445 sends the players at once, and 447 either calls CompleteEntry
 * or leaves the viewer parked until CompleteParkedEntry. CompleteEntry sends the party's full
 * status and 448, then moves the slot to state 3. Leave and disconnect return the slot to state 1,
 * mode 0, and the enter, move and refresh commands are forwarded to the control handler.
 */
#include "net/messages/BrowserEntryFamily.h"

#include "app/GameCalls.h"
#include "area/AreaCtrl.h"
#include "app/UiCalls.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/ViewPlayer.h"
#include "net/link/Packet.h"
#include "net/messages/BrowserControlFamily.h"
#include "net/messages/BrowserWire.h"
#include "net/messages/GamePacketFamily.h"
#include "net/messages/HubLog.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"

// Set by the constructor and cleared by the destructor only while it still points at this handler.
CBrowserEntryHandler* g_pBrowserEntryHandler = nullptr;

namespace {

constexpr int32_t kTextViewerEntered = 554;
// Sent on the keep-alive family to the party ids by BroadcastTransition.
constexpr int16_t kGameTransition = 418;
constexpr int32_t kTransitionPartyCode = 367;

} // namespace

// Null when the slot holds no viewer or its viewer is not a CViewPlayer.
CViewPlayer* BrowserViewer() { return dynamic_cast<CViewPlayer*>(GetClientManager().ViewerSlot().viewer); }

bool ViewerParkedForEntry()
{
    const CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Example: in state 2, mode 1 after a return, with sync code 447, this is true. In mode 2
    // (preview) it is false.
    return slot.viewer && slot.state == 2 && slot.mode != 2 && slot.viewer->member.syncCode == kBeEnterGame;
}

CPlayer* BrowserViewerIf(uint16_t clientId)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Both must hold: a viewer in the slot, and the slot naming this client as its viewer.
    return slot.viewer && slot.IsViewer(clientId) ? slot.viewer : nullptr;
}

CBrowserEntryHandler::CBrowserEntryHandler()
    : CFamilyHandler(MSG_AD_BROWSER_ENTRY, nullptr)
{
    g_pBrowserEntryHandler = this;
    // Registers as the viewer sender as well; the destructor clears each pointer only while it
    // still points here.
    g_pViewerSender = this;
}

CBrowserEntryHandler::~CBrowserEntryHandler()
{
    if (g_pBrowserEntryHandler == this)
        g_pBrowserEntryHandler = nullptr;
    if (g_pViewerSender == this)
        g_pViewerSender = nullptr;
}

void CBrowserEntryHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    CNetInStream& in = packet.BeginRead();
    in.ReadI16(code);
    // Defaults to 1 when 465 carries no flag byte.
    uint8_t flag = 1;
    if (code == kBeLeave && in.Remaining() >= 1)
        in.ReadU8(flag);
    packet.EndRead();
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    CPlayer* viewer = BrowserViewerIf(clientId);
    const bool defined = code == kBeDescriptionRequest || code == kBePlayersRequest || code == kBeEnterGame
        || code == kBeLeave || code == kBeDisconnectRequest;
    // Codes outside these five return before the viewer check, so they are never logged.
    if (!defined)
        return;
    if (!viewer) {
        // A player's 441 or 465 would run the viewer's handshake on the party.
        LogNotViewer("MSG_AD_BROWSER_ENTRY", code, clientId);
        return;
    }
    // A viewer being moved asks for its description again before anything else.
    if (slot.state == 2 && viewer->member.syncCode == kBeLocationChanged && code != kBeDescriptionRequest)
        return;
    switch (code) {
    case kBeDescriptionRequest:
        OnDescriptionRequest();
        break;
    case kBePlayersRequest:
        OnPlayersRequest();
        break;
    case kBeEnterGame:
        OnEnterGame();
        break;
    case kBeLeave:
        OnLeave(flag);
        break;
    case kBeDisconnectRequest:
        OnDisconnectRequest(clientId);
        break;
    default:
        break;
    }
}

void CBrowserEntryHandler::SendViewerReturn()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    // The same precondition as the enter command: state 2, a viewer, and sync code -1.
    if (slot.state != 2 || !slot.viewer || slot.viewer->member.syncCode != -1 || !g_pMessageHub)
        return;
    CPlayer& viewer = *slot.viewer;
    viewer.member.syncCode = kBeViewerReturn;
    viewer.member.replyMark = 0;
    g_pMessageHub->SendCodeByteTo(
        MSG_AD_BROWSER_ENTRY, kBeViewerReturn, static_cast<int8_t>(GetAreaModeCtrl().kind), viewer.member.clientId);
    PostRefreshViewerCommandState(1);
    // Mode 1 keeps ViewerParkedForEntry possible, since that check rejects mode 2.
    slot.mode = 1;
    // Nothing of an earlier stay reaches the returning viewer.
    slot.ClearRecords();
    // Queues a join request of kind 1. CompleteEntry and RemoveViewerRequests later remove it by
    // kRequestJoin.
    g_pMessageHub->Game().QueueJoinRequest(1, viewer.member.clientId);
}

void CBrowserEntryHandler::SendViewerEnter()
{
    if (g_pBrowserControlHandler)
        g_pBrowserControlHandler->SendViewerEnter();
}

void CBrowserEntryHandler::SendViewerMove()
{
    if (g_pBrowserControlHandler)
        g_pBrowserControlHandler->SendViewerMove();
}

void CBrowserEntryHandler::SendViewerRefresh()
{
    if (g_pBrowserControlHandler)
        g_pBrowserControlHandler->SendViewerRefresh();
}

void CBrowserEntryHandler::BroadcastTransition(const ViewerTarget& target)
{
    if (!g_pAreaCtrl || !g_pMessageHub)
        return;
    // The target's floor and room.
    const auto floor = static_cast<uint16_t>(target.values[4]);
    const auto room = static_cast<uint16_t>(target.values[5]);
    g_pMessageHub->SendBody(MSG_AD_KEEP_ALIVE, g_pMessageHub->PartyIds(), [&](CNetOutStream& out) {
        out.WriteI16(kGameTransition).WriteU16(floor).WriteU16(room);
    });
    CClientManager& clients = GetClientManager();
    // After the broadcast, the party's sync point is set to session family, code 367.
    clients.partyFamily = MSG_AD_SESSION;
    clients.partyCode = kTransitionPartyCode;
}

void CBrowserEntryHandler::SendViewerLocation()
{
    CPlayer* viewer = GetClientManager().ViewerSlot().viewer;
    if (!viewer || !g_pMessageHub)
        return;
    // Sync code 473 makes Dispatch drop every code from the viewer but 441.
    viewer->member.syncCode = kBeLocationChanged;
    g_pMessageHub->SendCodeTo(MSG_AD_BROWSER_ENTRY, kBeLocationChanged, viewer->member.clientId);
}

void CBrowserEntryHandler::SendViewerStatusList() { SendStatusListToViewer(); }

void CBrowserEntryHandler::OnDescriptionRequest()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Only marks the request. SendAreaDescription answers later, and only while the sync code is
    // still 441.
    if (slot.state == 2)
        slot.viewer->member.syncCode = kBeDescriptionRequest;
}

void CBrowserEntryHandler::OnPlayersRequest()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    if (slot.state != 2)
        return;
    // The sync code is set first; SendPlayers moves it on to 446 once it has sent.
    slot.viewer->member.syncCode = kBePlayersRequest;
    SendPlayers();
}

void CBrowserEntryHandler::OnEnterGame()
{
    CClientManager& clients = GetClientManager();
    CViewerSlot& slot = clients.ViewerSlot();
    if (slot.state != 2)
        return;
    slot.viewer->member.syncCode = kBeEnterGame;
    const bool battle = g_pAreaCtrl && g_pAreaCtrl->bossState != 0;
    // During a boss battle with any active or connected player, the viewer stays parked at 447.
    // With nobody in the area, entry goes on.
    if (battle && (clients.ActiveCount() > 0 || clients.ConnectedCount() > 0))
        return;
    // A party step waits for the in-game viewer as for a player, and a viewer let in halfway never
    // heard the step's earlier messages: the party would wait for it for good. It waits for the
    // step's end instead; an exit waits for the viewer's update, so it goes in at once.
    const bool exitPending = clients.partyFamily == MSG_AD_SESSION && clients.partyCode == kPendingExitCode;
    // While the party is in a session-family step, the viewer waits, except when the pending exit
    // code is set.
    if (IsPartySessionFamily(clients.partyFamily) && !exitPending)
        return;
    CompleteEntry();
}

void CBrowserEntryHandler::CompleteEntry()
{
    CClientManager& clients = GetClientManager();
    CViewerSlot& slot = clients.ViewerSlot();
    // Rechecked here because CompleteParkedEntry reaches this method without going through
    // OnEnterGame.
    if (slot.state != 2 || !slot.viewer || !g_pMessageHub)
        return;
    CPlayer& viewer = *slot.viewer;
    const uint16_t id = viewer.member.clientId;
    // Each active player's full status reaches the viewer before 448.
    for (int32_t i = 0; i < CClientManager::kSlots; ++i)
        if (CPlayer* player = clients.GetActivePlayerBySlot(i))
            SendFullStatusTo(*player, id);
    g_pMessageHub->SendCodeTo(MSG_AD_BROWSER_ENTRY, kBeEntered, id);
    viewer.member.syncCode = -1;
    slot.state = 3;
    viewer.member.replyMark = -1;
    g_pMessageHub->Game().SetEntryValue(id, -1);
    const bool exitPending = clients.partyFamily == MSG_AD_SESSION && clients.partyCode == kPendingExitCode;
    // Example: with an exit pending the countdown is kUpdateAfterExit (30); otherwise it is
    // kUpdateNow (1).
    viewer.combatUnit.arrivalCountdown = exitPending ? kUpdateAfterExit : kUpdateNow;
    // Drops the join request that SendViewerReturn queued.
    g_pMessageHub->Game().RemoveRequests(kRequestJoin, id);
    HubLogEntry(kTextViewerEntered);
    SendStatusListToViewer();
    SendViewerPartySkills();
}

void CBrowserEntryHandler::CompleteParkedEntry()
{
    if (ViewerParkedForEntry())
        CompleteEntry();
}

void CBrowserEntryHandler::OnLeave(uint8_t flag)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Not null here, because Dispatch returns for any client that is not the slot's viewer.
    CPlayer& viewer = *slot.viewer;
    viewer.member.flags &= ~1u;
    viewer.member.syncCode = kBeLeave;
    slot.state = 1;
    viewer.member.flags &= ~3u;
    viewer.member.syncCode = -1;
    slot.mode = 0;
    SendLeft();
    // A nonzero flag, including the default 1, refreshes command state 1; zero refreshes the
    // viewer's command state 1.
    if (flag != 0)
        PostRefreshCommandState(1);
    else
        PostRefreshViewerCommandState(1);
}

void CBrowserEntryHandler::SendLeft()
{
    if (CPlayer* viewer = GetClientManager().ViewerSlot().viewer; viewer && g_pMessageHub)
        g_pMessageHub->SendCodeTo(MSG_AD_BROWSER_ENTRY, kBeLeft, viewer->member.clientId);
}

void CBrowserEntryHandler::OnDisconnectRequest(uint16_t clientId)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Unlike 465, a 540 gets no reply; the slot is reset and the viewer's join requests are
    // removed.
    slot.state = 1;
    PostRefreshCommandState(1);
    slot.viewer->member.syncCode = -1;
    slot.mode = 0;
    RemoveViewerRequests(clientId);
}

void CBrowserEntryHandler::RemoveViewerRequests(uint16_t clientId)
{
    if (g_pMessageHub)
        g_pMessageHub->Game().RemoveRequests(kRequestJoin, clientId);
}
