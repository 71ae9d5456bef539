// The join/leave queue of the game-packet family: requests served one at a time in order, the
// announcements of a joiner and of a leaver, the acknowledgements they wait for, and the wait
// counters of clients that owe an answer.
#include "net/messages/GamePacketFamily.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/GameCalls.h"
#include "app/services/NetServices.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/VisitorLog.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/GameCtrlTask.h"
#include "game/flow/TaskIds.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/skills/SkillRules.h"
#include "game/skills/SkillTask.h"
#include "net/link/ByteStream.h"
#include "platform/ByteReader.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyTasks.h"
#include "net/messages/HubLog.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"

namespace {

// Each code is written as the first 16-bit field of a body sent to clients. The join codes are
// also kept in the joiner's syncCode and the request's stepCode, so StepJoin can tell how far a
// join has got.
enum : int16_t {
    kCodeAnnounceJoiner = 299,
    kCodeRoster = 300,
    kCodeJoinReady = 302,
    kCodeJoinAccepted = 303,
    kCodeLeft = 385,
    kCodeJoinComplete = 521,
    kCodeInfoWait = 526,
};

// In a request's table, kAwaited marks a slot whose member still owes an acknowledgement and
// kNothing marks an empty slot. CompleteJoin reads any other value as the id of a client that
// answered.
constexpr uint8_t kAwaited = 127;
constexpr uint8_t kNothing = 255;
// The log texts StepLeaves picks for a leave: 556 or 558 for a flag-1 leave (556 while the area
// main task exists), and 557 for any other leave.
constexpr int32_t kTextJoined = 555;
constexpr int32_t kTextLeftUnjoinedInArea = 556;
constexpr int32_t kTextLeft = 557;
constexpr int32_t kTextLeftUnjoined = 558;
// Sent with code 526 to a client whose wait counter reaches kWaitProbe.
constexpr int16_t kInfoWaitValue = 0x7000;
// The viewer slot state that makes the viewer ask for a refresh; it is set only when the state is
// above 1.
constexpr uint8_t kViewerRefresh = 4;

// While the party family is a party-session family, StepLeaves holds every leave except the
// viewer's.
bool IsLeaveHoldFamily(int32_t family)
{
    return IsPartySessionFamily(family);
}

// A member's character as the store keeps it (checked, levelled, equipped); the block as reported
// only while no record holds it.
void WriteBlock(CNetOutStream& out, const CPlayer& player)
{
    // The block starts as the client reported it. When the unit has a record, the record's bytes
    // overwrite the start, and any bytes past the writer's output keep their reported values.
    uint8_t block[CGamePacketFamily::kBlockSize];
    std::copy(std::begin(player.characterBlock), std::end(player.characterBlock), block);
    const CharacterRecord* record = player.unit ? player.unit->PlayerRecord() : nullptr;
    if (record) {
        plat::ByteWriter writer;
        WriteCharacterBlock(writer, *record);
        std::copy(writer.Bytes().begin(), writer.Bytes().end(), block);
    }
    // The filler bytes and the growth flag are not the record's: they go out as 0.
    block[10] = block[11] = block[86] = block[87] = 0;
    // All 88 bytes go out with no length prefix, so the receiver reads a fixed-size block.
    for (uint8_t b : block)
        out.WriteU8(b);
}

// The count byte includes the terminating zero, which is also sent: "Abe" goes out as 4, 'A', 'b',
// 'e', 0.
void WriteText(CNetOutStream& out, const char* text)
{
    size_t length = std::strlen(text);
    out.WriteI8(static_cast<int8_t>(length + 1));
    for (size_t i = 0; i <= length; ++i)
        out.WriteU8(static_cast<uint8_t>(text[i]));
}

// A count byte, then each of the first itemCount slots byte by byte.
void WriteItems(CNetOutStream& out, const CPlayer& player)
{
    out.WriteI8(static_cast<int8_t>(player.itemCount));
    for (int32_t i = 0; i < player.itemCount; ++i)
        for (uint8_t b : player.itemSlots[i])
            out.WriteU8(b);
}

// A task marked TASK_KILL counts as gone, and so does any id when there is no task list.
bool TaskAlive(uint16_t id)
{
    CTask* task = g_pGameTaskList ? g_pGameTaskList->FindTask(id) : nullptr;
    return task && task->state != TASK_KILL;
}

// A running party skill holds every leave before its announcement.
bool SkillTaskHoldsLeaves()
{
    // With no skill task, nothing holds the leaves.
    const CTaskSkill* skill = GetSkillTask();
    return skill && skill->IsPartySkillRunning();
}

// Nobody is left to take part in a party skill: its running mark, target and chosen skill go.
void ClearSkillParty()
{
    // CompleteLeave calls this only once no client is connected.
    CTaskSkill* skill = GetSkillTask();
    if (!skill)
        return;
    skill->SetPartySkillRunning(false);
    skill->SetPartySkillTarget(0);
    skill->SetPartySkillId(0);
}

} // namespace

// Joins are appended at the back. StepJoin serves a join only once it is also the front of the
// whole queue, so leaves queued earlier go first.
void CGamePacketFamily::QueueRequest(uint8_t flag, uint16_t clientId)
{
    JoinRequestRecord request;
    request.kind = kRequestJoin;
    request.flag = flag;
    request.clientId = clientId;
    m_requests.push_back(request);
}

// The pointer stays valid until this element is removed, because std::list does not move elements
// on insert or remove.
JoinRequestRecord* CGamePacketFamily::QueueLeaveRequest(uint8_t flag, uint16_t clientId)
{
    // A client queues its leave once (the hub's member mark): a leave already queued under the id
    // is an earlier holder's, whose going the members must still hear.
    JoinRequestRecord request;
    request.kind = kRequestLeave;
    request.flag = flag;
    request.clientId = clientId;
    m_requests.push_back(request);
    return &m_requests.back();
}

// Departed requests survive: they are an earlier holder's announced join, still waiting on member
// acknowledgements, and they do not belong to the new client given the id.
void CGamePacketFamily::RemoveRequests(int32_t kind, uint16_t clientId)
{
    m_requests.remove_if(
        [&](const JoinRequestRecord& r) { return r.kind == kind && r.clientId == clientId && !r.departed; });
}

// This is the first join in queue order, which may sit behind leaves. StepJoin checks that case
// separately.
JoinRequestRecord* CGamePacketFamily::FindFirstJoinRequest()
{
    for (JoinRequestRecord& r : m_requests)
        if (r.kind == kRequestJoin)
            return &r;
    return nullptr;
}

// Departed requests are skipped, so this finds only the current holder's request.
JoinRequestRecord* CGamePacketFamily::FindRequest(int32_t kind, uint16_t clientId)
{
    for (JoinRequestRecord& r : m_requests)
        if (r.kind == kind && r.clientId == clientId && !r.departed)
            return &r;
    return nullptr;
}

// Unlike FindRequest, this also returns a departed join.
JoinRequestRecord* CGamePacketFamily::FindAnnouncedJoin(uint16_t clientId)
{
    // Joins are served in order: the one announced under the id comes before any later one.
    for (JoinRequestRecord& r : m_requests)
        if (r.kind == kRequestJoin && r.clientId == clientId)
            return &r;
    return nullptr;
}

// With includeFlagged false, flag-1 requests are not counted. Leaves 5 (flag 0) and 6 (flag 1)
// count as 1. AnnounceLeaver uses this to tell whether the leave being announced is the last one.
int32_t CGamePacketFamily::CountRequests(int32_t kind, bool includeFlagged) const
{
    return static_cast<int32_t>(std::count_if(m_requests.begin(), m_requests.end(), [&](const JoinRequestRecord& r) {
        return r.kind == kind && (includeFlagged || r.flag != 1);
    }));
}

// Entries reuse the request record. lastWord is the client's wait counter, and flag becomes 1 once
// the client's join completes.
void CGamePacketFamily::AddEntry(uint16_t clientId)
{
    JoinRequestRecord entry;
    entry.kind = kRequestJoin;
    entry.flag = 0;
    entry.clientId = clientId;
    m_entries.push_back(entry);
}

JoinRequestRecord* CGamePacketFamily::FindEntry(uint16_t clientId)
{
    for (JoinRequestRecord& e : m_entries)
        if (e.clientId == clientId)
            return &e;
    return nullptr;
}

// Returns null when the client has no entry. A value of 0 restarts the counter that
// StepWaitCounters advances, and -1 stops it.
JoinRequestRecord* CGamePacketFamily::SetEntryValue(uint16_t clientId, int32_t value)
{
    JoinRequestRecord* entry = FindEntry(clientId);
    if (entry)
        entry->lastWord = value;
    return entry;
}

void CGamePacketFamily::RemoveEntries(uint16_t clientId)
{
    m_entries.remove_if([&](const JoinRequestRecord& e) { return e.clientId == clientId; });
}

void CGamePacketFamily::Clear()
{
    m_requests.clear();
    m_entries.clear();
}

// Only players present now are checked, so a slot left as kAwaited by a member who has gone no
// longer holds the request. Example: with table {127, 9, 255, 255} and a player at party index 0,
// the result is true. Slot 3 belongs to the viewer and counts only while the viewer is in game.
bool CGamePacketFamily::AnyMemberAwaited(const JoinRequestRecord& request) const
{
    CClientManager& clients = GetClientManager();
    for (int32_t slot = 0; slot < 3; ++slot) {
        CPlayer* player = clients.GetActivePlayerBySlot(slot);
        if (player && player->member.partyIndex < 4 && request.table[player->member.partyIndex] == kAwaited)
            return true;
    }
    const CViewerSlot& viewer = clients.ViewerSlot();
    return viewer.InGame() && request.table[3] == kAwaited;
}

// Called once per frame. With no join queued, the party step is ended on every call.
void CGamePacketFamily::StepJoin()
{
    JoinRequestRecord* request = FindFirstJoinRequest();
    if (!request) {
        EndPartyStep();
        return;
    }
    // A leave queued ahead of the first join holds it until StepLeaves has removed that leave.
    if (&m_requests.front() != request)
        return;
    // A departed or disconnected joiner is completed without itself once it has been announced
    // (299, 300 or 302) and no present member is awaited. Before its announcement, the request is
    // left untouched.
    CPlayer* joiner = request->departed ? nullptr : GetClientManager().FindConnectedPlayer(request->clientId);
    if (!joiner) {
        bool announced = request->stepCode == 299 || request->stepCode == 300 || request->stepCode == kCodeJoinReady;
        if (announced && !AnyMemberAwaited(*request))
            CompleteJoin(*request, nullptr);
        return;
    }
    // The joiner moves from 301 (announce it to the party) to 299 (send it the roster) to 300. At
    // 302 the join completes once every present member has acknowledged.
    switch (joiner->member.syncCode) {
    case 301:
        AnnounceJoiner(*request, *joiner);
        break;
    case kCodeAnnounceJoiner:
        SendPartyRoster(*joiner);
        joiner->member.flags |= kMemberMarkRoster;
        joiner->member.syncCode = kCodeRoster;
        request->stepCode = kCodeRoster;
        break;
    case kCodeJoinReady:
        if (!AnyMemberAwaited(*request))
            CompleteJoin(*request, joiner);
        break;
    default:
        break;
    }
}

// Each member told gets its table slot set to kAwaited, its reply mark cleared and its wait
// counter restarted at 0. Members with connectArg -1 or pendingFlags bit 0 set are skipped and are
// not awaited.
void CGamePacketFamily::AnnounceJoiner(JoinRequestRecord& request, CPlayer& joiner)
{
    CClientManager& clients = GetClientManager();
    std::vector<uint16_t> recipients;
    for (int32_t slot = 0; slot < 3; ++slot) {
        CPlayer* member = clients.GetActivePlayerBySlot(slot);
        if (!member || member == &joiner || member->connectArg == -1 || (member->pendingFlags & 1))
            continue;
        request.table[member->member.partyIndex] = kAwaited;
        member->member.replyMark = 0;
        SetEntryValue(member->member.clientId, 0);
        recipients.push_back(member->member.clientId);
    }
    // The watching viewer hears of the joiner as a member does; a viewer still joining is told
    // through its refresh once players leave.
    CViewerSlot& slot = clients.ViewerSlot();
    if (slot.InGame() && clients.ActiveCount() > 0) {
        request.table[CClientManager::kViewerSlotIndex] = kAwaited;
        slot.viewer->member.replyMark = 0;
        SetEntryValue(slot.viewer->member.clientId, 0);
        recipients.push_back(slot.viewer->member.clientId);
    } else if (slot.ConnectedState()) {
        slot.announced = true;
    }
    // The body is the code, the joiner's id and party position as bytes, its name and title as
    // counted texts, its 88-byte block, and its items.
    if (CMessageHub* hub = g_pMessageHub) {
        hub->SendBody(MSG_AD_KEEP_ALIVE, recipients, [&](CNetOutStream& out) {
            out.WriteI16(kCodeAnnounceJoiner)
                .WriteI8(static_cast<int8_t>(joiner.member.clientId))
                .WriteI8(static_cast<int8_t>(joiner.partyPosition));
            WriteText(out, joiner.playerName);
            WriteText(out, joiner.title);
            WriteBlock(out, joiner);
            WriteItems(out, joiner);
        });
    }
    // Both codes now read 299, so the next StepJoin sends the roster.
    joiner.member.flags |= kMemberMarkJoined;
    joiner.member.syncCode = kCodeAnnounceJoiner;
    request.stepCode = kCodeAnnounceJoiner;
}

// The roster goes to the joiner alone. It holds a count, then for each member its id, position,
// three position floats and heading, name, title, block and items. Unlike the announcement,
// members with pendingFlags set are listed.
void CGamePacketFamily::SendPartyRoster(CPlayer& joiner)
{
    CClientManager& clients = GetClientManager();
    std::vector<CPlayer*> members;
    for (int32_t slot = 0; slot < 3; ++slot) {
        CPlayer* member = clients.GetActivePlayerBySlot(slot);
        if (member && member != &joiner && member->connectArg != -1)
            members.push_back(member);
    }
    if (CMessageHub* hub = g_pMessageHub) {
        hub->SendBody(MSG_AD_KEEP_ALIVE, { joiner.member.clientId }, [&](CNetOutStream& out) {
            out.WriteI16(kCodeRoster).WriteI8(static_cast<int8_t>(members.size()));
            for (CPlayer* m : members) {
                out.WriteI8(static_cast<int8_t>(m->member.clientId)).WriteI8(static_cast<int8_t>(m->partyPosition));
                out.WriteF32(m->combatUnit.position[0]).WriteF32(m->combatUnit.position[1]).WriteF32(m->combatUnit.position[2]).WriteF32(m->combatUnit.heading);
                WriteText(out, m->playerName);
                WriteText(out, m->title);
                WriteBlock(out, *m);
                WriteItems(out, *m);
            }
        });
    }
}

void CGamePacketFamily::CompleteJoin(JoinRequestRecord& request, CPlayer* joiner)
{
    // Copied first, because the request is destroyed before the id is used again.
    uint16_t joinerId = request.clientId;
    std::vector<uint16_t> acknowledged;
    // The recipients are every id that acknowledged. Slots still awaited, and ids cleared by
    // ForgetClient, receive nothing.
    for (uint8_t id : request.table)
        if (id != kNothing && id != kAwaited)
            acknowledged.push_back(id);
    if (CMessageHub* hub = g_pMessageHub) {
        hub->SendBody(MSG_AD_KEEP_ALIVE, acknowledged, [&](CNetOutStream& out) {
            out.WriteI16(kCodeJoinComplete).WriteU8(static_cast<uint8_t>(joinerId));
        });
        // A joiner that went hears nothing: its id may already name another client.
        if (joiner)
            hub->SendCodeTo(MSG_AD_KEEP_ALIVE, kCodeJoinAccepted, joinerId);
    }
    m_requests.remove_if([&](const JoinRequestRecord& r) { return &r == &request; }); // `request` is gone
    // The party still receives 521 and the skill update even though nobody joins.
    if (!joiner) {
        // The joiner went mid-way: the party that stays is told its skills as after any join.
        UpdateAndSendPartySkills();
        return;
    }
    // Any other live join queued under the joiner's id is dropped, so the same client is not
    // joined twice.
    RemoveRequests(kRequestJoin, joinerId);
    GetClientManager().ActivatePlayer(joiner);
    // Flag 1 on the entry records that this client has finished joining.
    if (JoinRequestRecord* entry = FindEntry(joinerId))
        entry->flag = 1;
    if (g_pWindowSystem)
        g_pWindowSystem->MessageBeep(MB_ICONEXCLAMATION);
    HubLogEntry(kTextJoined);
    CAreaStore* store = GetAreaStore();
    if (CAreaData* area = store->GetArea()) {
        VisitorInfo visitor;
        visitor.SetName(joiner->playerName);
        visitor.typeByte = joiner->characterBlock[0];
        // Log 2 is for those who reach a goal; a join goes into log 1 alone.
        uint32_t number = area->VisitorLog1().RecordVisitNow(visitor);
        area->Milestones().AddVisitorNow(visitor, number);
        store->kifDirty = 1;
    }
    QueueWelcomeText(static_cast<uint8_t>(joinerId));
}

// Joins are marked departed, not removed, so StepJoin can still finish them for the members that
// answered.
void CGamePacketFamily::ForgetClient(uint16_t clientId)
{
    for (JoinRequestRecord& request : m_requests) {
        if (request.kind == kRequestJoin && request.clientId == clientId)
            request.departed = true;
        // Its acknowledgement stood for itself: the joiner's completion (521) is not sent to the id.
        for (uint8_t& acknowledged : request.table)
            if (acknowledged == clientId)
                acknowledged = kNothing;
    }
    // The families keep their own per-id state and each clear it here.
    if (g_pTaskGameCtrl)
        g_pTaskGameCtrl->DropTimedTexts(static_cast<uint8_t>(clientId));
    if (g_pPlayerControlHandler)
        g_pPlayerControlHandler->ForgetClient(clientId);
    if (g_pInfoHandler)
        g_pInfoHandler->ForgetClient(clientId);
    if (g_pEntryObjectHandler)
        g_pEntryObjectHandler->ForgetClient(clientId);
}

// This returns the party and the UI to normal play. StepJoin calls it when no join is queued, and
// CompleteLeave calls it when no entry or request remains.
void CGamePacketFamily::EndPartyStep()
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
}

// Only the run of leaves at the front of the queue is stepped; the first join stops the walk. A
// leave counts down, is announced, and then waits at -1 until it can complete.
void CGamePacketFamily::StepLeaves()
{
    CClientManager& clients = GetClientManager();
    for (auto it = m_requests.begin(); it != m_requests.end() && it->kind == kRequestLeave;) {
        JoinRequestRecord& request = *it;
        // The iterator moves on before the request may be removed. After a completion the walk
        // restarts from the front, so a leave now at the front can complete in the same call.
        ++it;
        if (request.countdown < 0) {
            // A flag-1 leave is never announced with 385 and completes without waiting for
            // acknowledgements.
            if (request.flag == 1 || !AnyMemberAwaited(request)) {
                uint8_t flag = request.flag;
                CompleteLeave(request); // removes the request
                HubLogEntry(flag == 1 ? (g_pTaskAreaMain ? kTextLeftUnjoinedInArea : kTextLeftUnjoined) : kTextLeft);
                it = m_requests.begin();
            }
            continue;
        }
        bool viewer = clients.ViewerSlot().IsViewer(request.clientId);
        // During a hold the viewer's leave keeps counting, but other leaves are pinned at 100.
        // When the hold ends they count a full 100 frames before being announced.
        if (IsLeaveHoldFamily(clients.partyFamily)) {
            if (viewer)
                --request.countdown;
            else
                request.countdown = 100;
        } else if (request.countdown > 0) {
            --request.countdown;
        } else if (!SkillTaskHoldsLeaves()) {
            if (request.flag != 1)
                AnnounceLeaver(request.clientId);
            request.countdown = -1;
        }
    }
}

void CGamePacketFamily::AnnounceLeaver(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCodeByte(MSG_AD_KEEP_ALIVE, kCodeLeft, static_cast<int8_t>(clientId));
    // The viewer's picture of the party is stale: it asks for a refresh.
    CViewerSlot& slot = clients.ViewerSlot();
    // True when no player is active and at most one unflagged leave (this one) is queued. In that
    // case the viewer is refreshed even if it was never told of a joiner.
    const bool lastLeaver = clients.ActiveCount() == 0 && CountRequests(kRequestLeave, false) < 2;
    if ((lastLeaver || (slot.ConnectedState() && slot.announced)) && slot.viewer && slot.state > 1) {
        slot.state = kViewerRefresh;
        slot.announced = false;
    }
}

// The leave has already been announced, or it was flag 1.
void CGamePacketFamily::CompleteLeave(const JoinRequestRecord& leave)
{
    CClientManager& clients = GetClientManager();
    // This leave alone: another under the same id is a later holder's.
    m_requests.remove_if([&](const JoinRequestRecord& r) { return &r == &leave; });
    // The leaver's entries went with its connection or its 377: one under its id now is a newcomer's.
    if (clients.ConnectedCount() == 0) {
        ClearSkillParty();
        PostCloseWaitBox();
        PostRefreshViewerCommandState(1);
        g_pEventGrpManager->Clear();
    }
    CAreaStore* store = GetAreaStore();
    // With no entry left, no client is in the game. If no request remains either and the area mode
    // kind is above 0, the area returns to kind 0 in its town. Otherwise the party step ends once
    // the queue is empty.
    if (m_entries.empty()) {
        const CAreaModeCtrl& mode = GetAreaModeCtrl();
        if (m_requests.empty() && g_pTaskAreaMain && mode.kind > 0) {
            GetAreaModeCtrl().ChangeAreaByKind(0, mode.town);
            store->announceFlag = 1;
        } else {
            store->announceFlag = 0;
            if (m_requests.empty())
                EndPartyStep();
        }
        if (g_pLobbyClient)
            g_pLobbyClient->SendAreaStatus();
        PostRefreshViewerCommandState(1);
        CViewerSlot& slot = clients.ViewerSlot();
        if (slot.viewer && slot.state > 1)
            slot.state = kViewerRefresh;
        clients.partyFamily = -1;
        clients.partyCode = -1;
        // The area session ends only in store mode 2, and only when no lobby login or keep-alive
        // task is still running.
        bool loginAlive = TaskAlive(kTaskIdLobbyLogin) || TaskAlive(kTaskIdLobbyKeepAlive);
        if (g_pTaskAreaMain && store->mode.load() == 2 && !loginAlive)
            PostEndAreaSession(0);
    }
    if (g_pLobbyClient)
        g_pLobbyClient->SendStatusPair();
}

// The counters run only while the party family is a party-step family. Each live counter rises by
// one per call, whether or not the hub exists. From 0, the 300th call sends 526, the 600th call
// sends the probe, and the 690th call stops the counter at -1 and closes the client.
void CGamePacketFamily::StepWaitCounters()
{
    int32_t family = GetClientManager().partyFamily;
    if (!IsPartyStepFamily(family))
        return;
    CMessageHub* hub = g_pMessageHub;
    // Ids are closed after the loop, not inside it, so the loop's iteration over m_entries is not
    // disturbed.
    std::vector<uint16_t> closing;
    for (JoinRequestRecord& entry : m_entries) {
        if (entry.lastWord < 0)
            continue;
        ++entry.lastWord;
        if (!hub)
            continue;
        if (entry.lastWord == kWaitProbe)
            hub->SendCodeShortTo(MSG_AD_INFO, kCodeInfoWait, kInfoWaitValue, entry.clientId);
        else if (entry.lastWord == kWaitPing)
            hub->SendCodeTo(MSG_AD_KEEP_ALIVE, kCodeProbe, entry.clientId);
        else if (entry.lastWord == kWaitClose) {
            entry.lastWord = -1;
            closing.push_back(entry.clientId);
        }
    }
    // Closing reaches the hub's closed-connection handler, which changes the entries.
    for (uint16_t id : closing)
        if (g_pNetServices)
            g_pNetServices->CloseClient(id);
}
