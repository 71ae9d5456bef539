/*
 * Records what the message hub asks of the game and what it sends, so tests can set state and
 * check outcomes. FakeHubGame keeps three player slots and one viewer in public fields that tests
 * set directly. Each override reads or changes those fields, and several also log a "Name args"
 * string in calls. RecordingNetwork copies every sent packet's recipients, client id field, family
 * and body into sent, and notes closes and I/O runs. HubUi only adds a flag for the Browser status
 * window.
 */
#pragma once
// Doubles for the message hub's tests: a game that records what the hub asks of it, and a network
// that keeps every packet sent with its recipients.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/FakeServices.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "net/messages/HubGame.h"
#include "net/messages/HubNetwork.h"
#include "support/seams/HubGameBase.h"

class FakeHubGame : public HubGameBase {
public:
    // Slot-indexed (0 to 2) alongside isConnected and isActive; a slot counts only while
    // isConnected is set.
    HubMember connected[3];
    bool isConnected[3] = {};
    bool isActive[3] = {};
    HubMember viewer;
    bool hasViewer = false;
    uint8_t viewerState = 0;
    int32_t viewerMode = 0;
    bool viewerPlaying = false;
    bool viewerCreatable = true;
    int32_t partyFamily = -1;
    int32_t partyCode = -1;
    int32_t areaKind = 0;
    bool mainTask = false, published = false, stopping = false, clientWait = false;
    std::map<uint16_t, int32_t> entries; // client id -> state
    // Last value given per client by SetEntryValue; ClearJoinQueue leaves it in place.
    std::map<uint16_t, int32_t> entryValues;
    // Join and leave records in queue order. A deque keeps the record returned by
    // QueueLeaveRequest in place when later records are appended.
    std::deque<JoinRequestRecord> requests;
    // Calls logged as a name plus arguments, such as "AddPlayer 7", which Count matches exactly.
    std::vector<std::string> calls;

    // A connected player in the slot, active when asked.
    HubMember& Connect(int32_t slot, uint16_t clientId, bool active = true)
    {
        // Resets the member first, so a reused slot starts with default values such as its sync
        // code.
        connected[slot] = HubMember {};
        connected[slot].clientId = clientId;
        connected[slot].partyIndex = static_cast<uint8_t>(slot);
        isConnected[slot] = true;
        isActive[slot] = active;
        return connected[slot];
    }
    HubMember& PlaceViewer(uint16_t clientId, uint8_t state)
    {
        viewer = HubMember {};
        viewer.clientId = clientId;
        // Party index 3 comes right after the three player slots.
        viewer.partyIndex = 3;
        hasViewer = true;
        viewerState = state;
        return viewer;
    }
    size_t Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }

    HubMember* ActivePlayer(int32_t slot) override
    {
        // Returns null for a slot outside 0 to 2, an empty slot, or a connected but inactive one.
        return slot >= 0 && slot < 3 && isConnected[slot] && isActive[slot] ? &connected[slot] : nullptr;
    }
    HubMember* ConnectedPlayer(int32_t slot) override
    {
        return slot >= 0 && slot < 3 && isConnected[slot] ? &connected[slot] : nullptr;
    }
    // Logs the call even on failure, then fills the first free slot as connected but inactive.
    // Returns -1 when all three slots are taken.
    int32_t AddPlayer(uint16_t clientId) override
    {
        calls.push_back("AddPlayer " + std::to_string(clientId));
        for (int32_t slot = 0; slot < 3; ++slot)
            if (!isConnected[slot]) {
                Connect(slot, clientId, false);
                return slot;
            }
        return -1;
    }
    // Frees every slot holding the id; the member data stays but is no longer reachable.
    void RemovePlayer(uint16_t clientId) override
    {
        calls.push_back("RemovePlayer " + std::to_string(clientId));
        for (int32_t slot = 0; slot < 3; ++slot)
            if (isConnected[slot] && connected[slot].clientId == clientId)
                isConnected[slot] = isActive[slot] = false;
    }
    int32_t PartySyncFamily() override { return partyFamily; }
    int32_t PartySyncCode() override { return partyCode; }
    void SetPartySyncFamily(int32_t family) override { partyFamily = family; }
    // The client manager's rule: every active player at the code; the viewer in game counts too,
    // except for the vote codes while it does not take part in the party's steps.
    bool AllPlayersAtSyncCode(int32_t code) override
    {
        bool any = false;
        for (int32_t slot = 0; slot < 3; ++slot)
            if (HubMember* p = ActivePlayer(slot)) {
                any = true;
                if (p->syncCode != code)
                    return false;
            }
        bool viewerInGame = hasViewer && viewerState == 3;
        if (!any)
            return viewerInGame && viewer.syncCode == code;
        if (!viewerInGame || (viewerMode != 2 && (code == 378 || code == 476 || code == 495)))
            return true;
        return viewer.syncCode == code;
    }
    void SetAllChoices(int8_t choice) override
    {
        calls.push_back("SetAllChoices " + std::to_string(choice));
        for (int32_t slot = 0; slot < 3; ++slot)
            if (HubMember* p = ActivePlayer(slot))
                p->choice = choice;
    }
    int32_t CurrentAreaKind() override { return areaKind; }
    HubMember* Viewer() override { return hasViewer ? &viewer : nullptr; }
    uint8_t ViewerSlotState() override { return hasViewer ? viewerState : 0; }
    int32_t ViewerSlotMode() override { return viewerMode; }
    bool ViewerPlaying() override { return viewerPlaying; }
    // Logs before checking, and fails if a viewer exists or viewerCreatable is false. A new viewer
    // starts in state 1.
    bool CreateViewer(uint16_t clientId) override
    {
        calls.push_back("CreateViewer " + std::to_string(clientId));
        if (hasViewer || !viewerCreatable)
            return false;
        PlaceViewer(clientId, 1);
        return true;
    }
    int32_t EntryCount() override { return static_cast<int32_t>(entries.size()); }
    int32_t EntryState(uint16_t clientId) override
    {
        auto it = entries.find(clientId);
        return it == entries.end() ? -1 : it->second;
    }
    // Sets state 0 even for a client already listed.
    void AddEntry(uint16_t clientId) override { entries[clientId] = 0; }
    void RemoveEntries(uint16_t clientId) override
    {
        calls.push_back("RemoveEntries " + std::to_string(clientId));
        entries.erase(clientId);
    }
    void SetEntryValue(uint16_t clientId, int32_t value) override { entryValues[clientId] = value; }
    void QueueJoinRequest(uint8_t flag, uint16_t clientId) override
    {
        JoinRequestRecord r;
        r.kind = kRequestJoin;
        r.flag = flag;
        r.clientId = clientId;
        requests.push_back(r);
    }
    // Removes only records matching both kind and client; other kinds stay queued.
    void RemoveRequests(int32_t kind, uint16_t clientId) override
    {
        calls.push_back("RemoveRequests " + std::to_string(kind) + " " + std::to_string(clientId));
        std::erase_if(requests, [&](const JoinRequestRecord& r) { return r.kind == kind && r.clientId == clientId; });
    }
    JoinRequestRecord* QueueLeaveRequest(uint8_t flag, uint16_t clientId) override
    {
        // Drops the client's earlier leave records but keeps its join records, so at most one
        // leave record per client is queued.
        std::erase_if(requests, [&](const JoinRequestRecord& r) { return r.kind == kRequestLeave && r.clientId == clientId; });
        JoinRequestRecord r;
        r.kind = kRequestLeave;
        r.flag = flag;
        r.clientId = clientId;
        requests.push_back(r);
        return &requests.back();
    }
    void ClearJoinQueue() override
    {
        requests.clear();
        entries.clear();
    }
    // These steps only log, so tests see whether and how often the hub ran them.
    void StepJoin() override { calls.push_back("StepJoin"); }
    void StepLeavesAndWaits() override { calls.push_back("StepLeavesAndWaits"); }
    bool AreaMainTaskExists() override { return mainTask; }
    bool AreaPublished() override { return published; }
    bool AreaStopping() override { return stopping; }
    bool ClientWaitTaskExists() override { return clientWait; }
    void SendStatusPair() override { calls.push_back("SendStatusPair"); }
    size_t CountRequests(int32_t kind, uint16_t clientId) const
    {
        return std::count_if(requests.begin(), requests.end(),
            [&](const JoinRequestRecord& r) { return r.kind == kind && r.clientId == clientId; });
    }
};

struct SentPacket {
    std::vector<uint16_t> ids;
    uint16_t clientIdField;
    uint16_t family;
    std::vector<uint8_t> body;
};

class RecordingNetwork : public IHubNetwork {
public:
    RecordingNetwork()
    {
        pool.Init(8);
        pool.Fill(8, 512, true);
    }
    CPacketPool* PacketPool() override { return &pool; }
    // Copies the ids and body bytes at send time, so later reuse of the packet does not change
    // what was recorded.
    void SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet) override
    {
        sent.push_back({ std::vector<uint16_t>(ids, ids + count), packet.m_clientId, packet.m_family,
            std::vector<uint8_t>(packet.Body(), packet.Body() + packet.BodyLength()) });
    }
    void CloseClient(uint16_t clientId) override { closed.push_back(clientId); }
    void RunClientIo(uint16_t clientId) override { ranIo.push_back(clientId); }

    // Packets sent to the client (alone or with others) of the family.
    size_t CountTo(uint16_t clientId, uint16_t family) const
    {
        size_t n = 0;
        for (const SentPacket& p : sent)
            n += p.family == family && std::find(p.ids.begin(), p.ids.end(), clientId) != p.ids.end();
        return n;
    }
    std::vector<uint16_t> FamiliesTo(uint16_t clientId) const
    {
        // Families in send order, with repeats kept.
        std::vector<uint16_t> out;
        for (const SentPacket& p : sent)
            if (std::find(p.ids.begin(), p.ids.end(), clientId) != p.ids.end())
                out.push_back(p.family);
        return out;
    }

    CPacketPool pool;
    std::vector<SentPacket> sent;
    std::vector<uint16_t> closed;
    std::vector<uint16_t> ranIo;
};

// The operator interface with the Browser status window that the hub asks about.
class HubUi : public FakeUi {
public:
    using FakeUi::FakeUi;
    // Set by the test; the override returns it as is.
    bool browserWindow = false;
    bool BrowserStatusWindowExists() override { return browserWindow; }
};
