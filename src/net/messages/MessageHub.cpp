/*
 * Gates, routes and tracks client messages and connections for the hub. Dispatch runs each message
 * through the enabled flag, a liveness reset, the reply-wait reset, the area/window gate and the
 * admission check. It then hands the message to either the hub's own admission handlers or the
 * family table, and finally to the viewer location fix-up. Per-client state lives in the vectors
 * m_accepted, m_admission and m_leaving, which Init sizes to the capacity, and in the fixed
 * five-entry m_enabled. Accept, close and LeaveGame keep these in step with the game's join/leave
 * queue. Init must run before clients are accepted; the bounds checks make a released or
 * uninitialised table read as "not accepted".
 */
#include "net/messages/MessageHub.h"

#include "app/ServerCore.h"
#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "game/flow/PendingTimeoutTask.h"
#include "app/services/EditorServices.h"
#include "net/link/Packet.h"
#include "net/messages/HubLog.h"
#include "net/messages/MessageFamilies.h"
#include "platform/Time.h"
#include "app/services/UiServices.h"

CMessageHub* g_pMessageHub = nullptr;

namespace {

// "未定義データ(%s,%d)" in code page 932.
constexpr const char* kUndefinedFamilyLine = "\x96\xa2\x92\xe8\x8b\x60\x83\x66\x81\x5b\x83\x5e(%s,%d)";
constexpr int32_t kTextClosedInArea = 549;
constexpr int32_t kTextClosedJoining = 550;
constexpr int32_t kTextClosedOutside = 551;
constexpr int32_t kTextSendBlocked = 584;
constexpr int32_t kLeaveCountdown = 100;
constexpr uint8_t kAwaitAcknowledge = 127;

// Each helper treats a missing service or task list as a closed window or a missing task, so the
// gates fail closed.
bool TaskExists(uint16_t id)
{
    return g_pGameTaskList != nullptr && g_pGameTaskList->FindTask(id) != nullptr;
}

bool ControlWindowOpen()
{
    return g_pUiServices != nullptr && g_pUiServices->ControlWindowExists();
}

bool EditorOpen()
{
    return g_pEditorServices != nullptr && g_pEditorServices->IsEditorOpen();
}

bool BrowserStatusWindowOpen()
{
    return g_pUiServices != nullptr && g_pUiServices->BrowserStatusWindowExists();
}

bool AreaOpen()
{
    // Only mode 0 counts as open; the area store is used without a null check.
    return GetAreaStore()->mode.load() == 0;
}

} // namespace

CMessageHub::CMessageHub(IHubGame& game, IHubNetwork& network)
    : m_game(game)
    , m_network(network)
{
    // There is one entry per routed family. SetFamilyHandler can only replace entries listed here,
    // so a family left out of this list can never get a handler later.
    m_handlers = {
        { MSG_AD_CLIENT_PACKET_GAME, &m_clientPacketGame },
        { MSG_AD_SESSION, &m_partyMove },
        { MSG_AD_WORLD, &m_world },
        { MSG_AD_PLAYER_CONTROL, &m_playerControl },
        { MSG_AD_ENTRY_OBJECT, &m_entryObject },
        { MSG_AD_ENEMY_CONTROL, &m_enemyControl },
        { MSG_AD_TOWN, &m_town },
        { MSG_AD_FIELD, &m_field },
        { MSG_AD_AFFECT, &m_affect },
        { MSG_AD_SKILL, &m_skill },
        { MSG_AD_ITEM, &m_item },
        { MSG_AD_TRADE, &m_trade },
        { MSG_AD_BROWSER_ENTRY, &m_browserEntry },
        { MSG_AD_BROWSER_CONTROL, &m_browserControl },
        { MSG_AD_EVENT, &m_event },
        { MSG_AD_BOSS, &m_boss },
        { MSG_AD_INFO, &m_info },
    };
    // A game-supplied game-packet handler replaces m_clientPacketGame in the table; when there is
    // none, the member handler stays.
    if (CFamilyHandler* gamePacket = game.GamePacketHandler())
        SetFamilyHandler(MSG_AD_CLIENT_PACKET_GAME, gamePacket);
    m_lastKeepAlive = plat::timeGetTime();
    // The destructor clears each global only while it still points at this hub, so a newer hub's
    // registration survives an older hub's destruction.
    g_pMessageHub = this;
    g_pViewerSession = this;
}

CMessageHub::~CMessageHub()
{
    // The join/leave queue serves this hub's clients: a later hub starts with none of them.
    m_game.ClearJoinQueue();
    if (g_pViewerSession == this)
        g_pViewerSession = nullptr;
    if (g_pMessageHub == this)
        g_pMessageHub = nullptr;
}

bool CMessageHub::Init(uint16_t capacity)
{
    // m_ids is reserved to the capacity because AddId never grows it past m_capacity. m_enabled
    // always holds five flags whatever the capacity, so ids of 5 and above are never enabled.
    m_capacity = capacity;
    m_accepted.assign(capacity, 0);
    m_admission.assign(capacity, Admission::kConnected);
    m_leaving.assign(capacity, 0);
    m_ids.clear();
    m_ids.reserve(capacity);
    for (uint8_t& flag : m_enabled)
        flag = 0;
    m_connections = 0;
    return true;
}

void CMessageHub::ReleaseClientTables()
{
    // After this, IsAccepted is false and AdmissionOf gives kConnected for every id. m_capacity 0
    // also makes AddId drop every recipient, so no message is sent. m_enabled is left as it is.
    m_accepted.clear();
    m_admission.clear();
    m_leaving.clear();
    m_ids.clear();
    m_capacity = 0;
}

CFamilyHandler* CMessageHub::FamilyHandler(uint16_t family) const
{
    // This is a linear scan that returns the first matching entry, or null for a family outside
    // the table.
    for (const HandlerEntry& entry : m_handlers)
        if (entry.family == family)
            return entry.handler;
    return nullptr;
}

void CMessageHub::SetFamilyHandler(uint16_t family, CFamilyHandler* handler)
{
    for (HandlerEntry& entry : m_handlers)
        if (entry.family == family)
            entry.handler = handler;
}

HubMember* CMessageHub::FindConnectedPlayer(uint16_t clientId)
{
    // Only three player slots exist; the viewer is looked up separately by the callers.
    for (int32_t slot = 0; slot < 3; ++slot) {
        HubMember* player = m_game.ConnectedPlayer(slot);
        if (player && player->clientId == clientId)
            return player;
    }
    return nullptr;
}

HubMember* CMessageHub::FindActivePlayer(uint16_t clientId)
{
    for (int32_t slot = 0; slot < 3; ++slot) {
        HubMember* player = m_game.ActivePlayer(slot);
        if (player && player->clientId == clientId)
            return player;
    }
    return nullptr;
}

bool CMessageHub::IsPartyMember(uint16_t clientId)
{
    if (FindActivePlayer(clientId))
        return true;
    HubMember* viewer = m_game.Viewer();
    // The viewer counts only in slot state 3, the same state that AddPartyIds uses to include it.
    return viewer && viewer->clientId == clientId && m_game.ViewerSlotState() == 3;
}

bool CMessageHub::IsFamilyAllowed(uint16_t family)
{
    // The checks run in this order: families that always pass, then the full running-area
    // condition, then the editor rules. Example: with the editor open, the viewer in state 4 and
    // the area condition failing, MSG_AD_ITEM is refused and MSG_AD_BROWSER_CONTROL passes.
    if (IsAlwaysAllowedFamily(family))
        return true;
    if (ControlWindowOpen() && m_game.AreaMainTaskExists() && m_game.AreaPublished() && !m_game.AreaStopping()
        && TaskExists(kTaskEntry) && TaskExists(kTaskGameCtrl) && TaskExists(kTaskMother))
        return true;
    // With the editor open but no viewer, control falls through to false.
    if (EditorOpen() && m_game.Viewer()) {
        uint8_t state = m_game.ViewerSlotState();
        if (state == 1)
            return false;
        if (state == 4)
            return family == MSG_AD_BROWSER_CONTROL;
        return true;
    }
    return false;
}

bool CMessageHub::IsViewerInGame(uint16_t family)
{
    uint8_t state = m_game.ViewerSlotState();
    HubMember* viewer = m_game.Viewer();
    // The viewer must sit in slot state 2 or 3 and be playing. After that, either a pending event
    // request or a party-session family is enough.
    if ((state != 2 && state != 3) || !viewer || !m_game.ViewerPlaying())
        return false;
    return viewer->eventRequestCode > 0 || IsPartySessionFamily(family);
}

bool CMessageHub::IsViewerInGame()
{
    // No step runs at -1: then only the viewer's pending request counts.
    const int32_t family = m_game.PartySyncFamily();
    return IsViewerInGame(family >= 0 && family <= 0xFFFF ? static_cast<uint16_t>(family) : 0);
}

void CMessageHub::ClearJoinQueue()
{
    m_game.ClearJoinQueue();
}

void CMessageHub::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    uint16_t family = packet.m_family;
    // MSG_AD_LEAVE skips the enabled check, so a client can always ask to leave.
    if (family != MSG_AD_LEAVE && !IsEnabled(clientId))
        return;
    // The silence counter is cleared before any gate, so even a refused message counts as a sign
    // of life.
    if (HubMember* player = FindConnectedPlayer(clientId))
        player->silence = 0;
    // The reply wait is also reset before the gate, so refused reply-family messages still answer
    // it.
    ResetReplyWait(family, clientId);
    if (!IsFamilyAllowed(family) || !PassesAdmission(family, clientId))
        return;
    HandleFamily(packet, family, clientId);
    // This runs only for messages that passed both gates, after the handler has acted.
    ViewerLocationFixUp(family);
}

// A message of a party step answers the reply wait; outside a step any message clears the
// client's wait in the join/leave queue.
void CMessageHub::ResetReplyWait(uint16_t family, uint16_t clientId)
{
    HubMember* member = FindConnectedPlayer(clientId);
    if (!member) {
        HubMember* viewer = m_game.Viewer();
        uint8_t state = m_game.ViewerSlotState();
        // A viewer answers reply waits only in slot state 2 or 3.
        if (viewer && viewer->clientId == clientId && (state == 2 || state == 3))
            member = viewer;
    }
    if (!member)
        return;
    bool stepFamily = IsPartyStepFamily(m_game.PartySyncFamily(), m_game.PartySyncCode());
    // Example: with no step running, a replyMark of -1 and MSG_AD_ENTRY_OBJECT, the first test
    // fails because the mark is negative. The second test then clears only the queue entry and
    // leaves the mark at -1.
    if ((stepFamily || member->replyMark >= 0) && IsReplyFamily(family)) {
        member->replyMark = 0;
        m_game.SetEntryValue(clientId, 0);
    } else if (!stepFamily && member->replyMark < 0) {
        m_game.SetEntryValue(clientId, 0);
    }
}

bool CMessageHub::PassesAdmission(uint16_t family, uint16_t clientId)
{
    // Ids outside the table read as kConnected, so they pass only the four families that accept
    // any state.
    Admission state = AdmissionOf(clientId);
    switch (family) {
    case MSG_AD_JOIN:
    case MSG_AD_VIEWER_REQUEST:
    case MSG_AD_ECHO:
    case MSG_AD_LEAVE:
        return true;
    case MSG_AD_AREA_ID:
        return state == Admission::kJoinTaken;
    case MSG_AD_PASSWORD:
        return state == Admission::kPasswordAsked;
    case MSG_AD_RELAY:
        // The relay checks party membership instead of the admission state.
        return IsPartyMember(clientId);
    default:
        return state == Admission::kAdmitted || state == Admission::kViewer;
    }
}

void CMessageHub::HandleFamily(CClientPacket& packet, uint16_t family, uint16_t clientId)
{
    switch (family) {
    case MSG_AD_RELAY:
        // The relay goes back to the whole party except its sender.
        SendToOthers(clientId, packet);
        return;
    case MSG_AD_JOIN:
        OnJoinRequest(clientId);
        return;
    case MSG_AD_AREA_ID:
        OnAreaIdentifier(packet, clientId);
        return;
    case MSG_AD_PASSWORD:
        OnEntryPassword(packet, clientId);
        return;
    case MSG_AD_VIEWER_REQUEST:
        OnViewerRequest(clientId);
        return;
    case MSG_AD_ECHO:
        OnEcho(clientId);
        return;
    case MSG_AD_LEAVE:
        OnLeave(clientId);
        return;
    default:
        break;
    }
    if (CFamilyHandler* handler = FamilyHandler(family)) {
        handler->Dispatch(packet, clientId);
        return;
    }
    const char* name = GetFamilyName(family);
    // GetFamilyName always gives null, so the line carries an empty name and the client id.
    HubLogPrintf(kUndefinedFamilyLine, name ? name : "", static_cast<int>(clientId));
}

bool CMessageHub::AcceptConditionHolds()
{
    bool commandLine = g_pServerCore != nullptr && g_pServerCore->IsCommandLineAreaGiven();
    // Each window path also requires an open area, except the editor and the browser status
    // window.
    return (commandLine && AreaOpen()) || (ControlWindowOpen() && AreaOpen()) || EditorOpen()
        || BrowserStatusWindowOpen();
}

bool CMessageHub::OnClientAccept(uint16_t clientId)
{
    // The count is raised first so the limit test includes the newcomer and undone on refusal.
    // Example: with capacity 4 and 4 connections, the count becomes 5 > 4, the client is refused
    // and the count returns to 4.
    ++m_connections;
    if (m_connections > static_cast<int16_t>(m_capacity) || clientId >= m_capacity || clientId >= kEnabledFlags
        || !AcceptConditionHolds()) {
        --m_connections;
        return false;
    }
    // A reused id starts from a clean admission and leave state.
    m_accepted[clientId] = 1;
    m_enabled[clientId] = 1;
    m_admission[clientId] = Admission::kConnected;
    m_leaving[clientId] = 0;
    return true;
}

void CMessageHub::OnClientClosed(uint16_t clientId)
{
    --m_connections;
    // The id may be given to the next client; the operator's pending disconnect was for this one.
    DropPendingTimeout(clientId);
    bool viewer = false;
    // The leaver is looked up before any table is reset. QueueLeave runs only for accepted
    // clients.
    HubMember* leaver = FindLeaver(clientId, viewer);
    if (leaver && IsAccepted(clientId))
        QueueLeave(*leaver, clientId, viewer);
    // The log runs before OnClientGone so that EntryState still describes the closing client.
    LogClosed(clientId, viewer);
    if (leaver)
        ReleaseQueueEntries(*leaver, clientId, viewer);
    // Bounds checks are needed because ReleaseClientTables may already have emptied these vectors.
    if (clientId < m_accepted.size()) {
        m_accepted[clientId] = 0;
        m_admission[clientId] = Admission::kConnected;
        m_leaving[clientId] = 0;
    }
    if (clientId < kEnabledFlags)
        m_enabled[clientId] = 0;
    m_game.OnClientGone(clientId);
}

// A client that asks to leave (377) goes as one whose connection closed: the others hear of it,
// its place in the join/leave queue is given back and the leave completes, only its connection
// stays until the player task that goes with it closes it.
void CMessageHub::LeaveGame(uint16_t clientId)
{
    bool viewer = false;
    // Unlike a close, this leaves the connection count, the pending timeout and the client tables
    // untouched. The later close's QueueLeave then returns early on kMemberLeft.
    if (HubMember* leaver = FindLeaver(clientId, viewer)) {
        if (IsAccepted(clientId))
            QueueLeave(*leaver, clientId, viewer);
        ReleaseQueueEntries(*leaver, clientId, viewer);
    }
    m_game.OnClientGone(clientId);
}

HubMember* CMessageHub::FindLeaver(uint16_t clientId, bool& viewer)
{
    // viewer is cleared first so callers see false when neither a player nor the viewer matches.
    viewer = false;
    if (HubMember* player = FindConnectedPlayer(clientId))
        return player;
    HubMember* slotViewer = m_game.Viewer();
    viewer = slotViewer && slotViewer->clientId == clientId;
    return viewer ? slotViewer : nullptr;
}

// A viewer, or a player not yet announced, takes its join requests along; the per-client entry
// goes in any case.
void CMessageHub::ReleaseQueueEntries(const HubMember& leaver, uint16_t clientId, bool viewer)
{
    if (viewer || !(leaver.flags & kMemberMarkJoined))
        m_game.RemoveRequests(kRequestJoin, clientId);
    m_game.RemoveEntries(clientId);
}

// The leave waits while a party move runs; members that were told of the leaver's arrival must
// acknowledge its going.
void CMessageHub::QueueLeave(HubMember& leaver, uint16_t clientId, bool viewer)
{
    // A 377 queued the leave already; the close that follows it leaves it as it is.
    if (leaver.flags & kMemberLeft)
        return;
    // The flag is set before queueing, so a repeat call returns early even if no request could be
    // queued.
    leaver.flags |= kMemberLeft;
    // A viewer in slot state 3 or an active player queues kind 0; anyone else queues kind 1.
    bool member = viewer ? m_game.ViewerSlotState() == 3 : FindActivePlayer(clientId) != nullptr;
    JoinRequestRecord* request = m_game.QueueLeaveRequest(member ? 0 : 1, clientId);
    if (!request)
        return;
    // The countdown is set only while a party-session family runs.
    if (IsPartySessionFamily(m_game.PartySyncFamily()))
        request->countdown = kLeaveCountdown;
    request->stepCode = -1;
    if (!(leaver.flags & kMemberMarkJoined))
        return;
    // Slots 0 to 2 are the connected players and slot 3 is the viewer in state 2 or 3. Example:
    // the others at partyIndex 0 and 2 with the roster mark get table[0] = table[2] = 127.
    for (int32_t slot = 0; slot < 4; ++slot) {
        HubMember* other = slot < 3 ? m_game.ConnectedPlayer(slot) : nullptr;
        if (slot == 3) {
            uint8_t state = m_game.ViewerSlotState();
            other = state == 2 || state == 3 ? m_game.Viewer() : nullptr;
        }
        if (other && other != &leaver && (other->flags & kMemberMarkRoster) && other->partyIndex < 4)
            request->table[other->partyIndex] = kAwaitAcknowledge;
    }
}

void CMessageHub::LogClosed(uint16_t clientId, bool viewer)
{
    bool areaRuns = m_game.AreaMainTaskExists();
    int32_t text;
    // Entry state 0 logs "joining". State 1 logs "in area" if the area main task exists, otherwise
    // "outside". Any other state logs "in area" only for the viewer while the area runs.
    switch (m_game.EntryState(clientId)) {
    case 1:
        text = areaRuns ? kTextClosedInArea : kTextClosedOutside;
        break;
    case 0:
        text = kTextClosedJoining;
        break;
    default:
        text = areaRuns && viewer ? kTextClosedInArea : kTextClosedOutside;
        break;
    }
    HubLogEntry(text);
}

bool CMessageHub::OnSendBlocked(uint16_t clientId, mtFrameView*, uint32_t attempt)
{
    // The first two attempts, 0 and 1, run the client's I/O to drain the ring and ask for a retry.
    // From attempt 2 on, the client is logged and closed, and false is returned.
    if (attempt <= 1) {
        m_network.RunClientIo(clientId);
        return true;
    }
    HubLogEntry(kTextSendBlocked);
    m_network.CloseClient(clientId);
    return false;
}
