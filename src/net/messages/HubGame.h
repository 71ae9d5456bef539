#pragma once
// What the message hub reads and writes of the game: the client manager's players and party sync
// point, the viewer slot, the join/leave queue, the area main task and the client-wait task, and
// the lobby's client count. The game flow implements it; tests record it with a double.
#include <cstdint>

#include "game/players/PartyMember.h"

class CFamilyHandler;

// A request of the join/leave queue as the hub fills it for a leave.
struct JoinRequestRecord {
    int32_t countdown = 0;
    int32_t kind = 0; // 1 join, 2 leave
    uint8_t flag = 0;
    uint16_t clientId = 0xFFFF;
    uint8_t table[4] = { 255, 255, 255, 255 };
    int32_t stepCode = -1;
    int32_t lastWord = 0;
    // A join request whose joiner went after the members were told of it: it stays until they
    // have acknowledged, but its id may meanwhile name another client, which it never concerns.
    bool departed = false;
};

enum : int32_t { kRequestJoin = 1, kRequestLeave = 2 };

class IHubGame {
public:
    virtual ~IHubGame() = default;

    // Client manager: players by slot 0-2 (null when free) and the party sync point.
    virtual HubMember* ActivePlayer(int32_t slot) = 0;
    virtual HubMember* ConnectedPlayer(int32_t slot) = 0;
    // A connected player for the client, or -1 when it is already active or no slot is free.
    virtual int32_t AddPlayer(uint16_t clientId) = 0;
    virtual void RemovePlayer(uint16_t clientId) = 0;
    virtual int32_t PartySyncFamily() = 0;
    virtual int32_t PartySyncCode() = 0;
    virtual void SetPartySyncFamily(int32_t family) = 0;
    // Every active player (and the viewer where it takes part) stands at the code.
    virtual bool AllPlayersAtSyncCode(int32_t code) = 0;
    // Every active player's choice byte, and the viewer's where it takes part.
    virtual void SetAllChoices(int8_t choice) = 0;
    // The area kind the party is in (0 town).
    virtual int32_t CurrentAreaKind() = 0;

    // Viewer slot.
    virtual HubMember* Viewer() = 0; // null when the slot holds none
    virtual uint8_t ViewerSlotState() = 0;
    virtual int32_t ViewerSlotMode() = 0;
    // The viewer's own play state is 2 (it stands in the area).
    virtual bool ViewerPlaying() = 0;
    // False when the slot already holds a viewer.
    virtual bool CreateViewer(uint16_t clientId) = 0;

    // Join/leave queue.
    virtual int32_t EntryCount() = 0;
    // State of the client's per-client entry; -1 without one.
    virtual int32_t EntryState(uint16_t clientId) = 0;
    virtual void AddEntry(uint16_t clientId) = 0;
    virtual void RemoveEntries(uint16_t clientId) = 0;
    virtual void SetEntryValue(uint16_t clientId, int32_t value) = 0;
    virtual void QueueJoinRequest(uint8_t flag, uint16_t clientId) = 0;
    virtual void RemoveRequests(int32_t kind, uint16_t clientId) = 0;
    // Replaces the client's leave requests by a new one and hands it back to be filled.
    virtual JoinRequestRecord* QueueLeaveRequest(uint8_t flag, uint16_t clientId) = 0;
    virtual void ClearJoinQueue() = 0;
    // A join or leave request waits in the queue (the party step holds a wipe back meanwhile).
    virtual bool HasQueuedJoinOrLeave() = 0;
    // The game-packet party step (while the party sync family is 0x1003).
    virtual void StepJoin() = 0;
    // The leave step and the wait counters, every frame.
    virtual void StepLeavesAndWaits() = 0;

    // Area main task and the lobby tasks.
    virtual bool AreaMainTaskExists() = 0;
    // Set once the lobby login announced the area.
    virtual bool AreaPublished() = 0;
    virtual bool AreaStopping() = 0;
    virtual bool ClientWaitTaskExists() = 0;
    // Tells the lobby the new count of clients.
    virtual void SendStatusPair() = 0;

    // The game's handler of the game-packet family, which the hub takes in place of its own; null
    // keeps the hub's.
    virtual CFamilyHandler* GamePacketHandler() = 0;
    // A client's connection closed, or it asked to leave, and the hub has queued its leave: the
    // game lets it go.
    virtual void OnClientGone(uint16_t clientId) = 0;
    // The lobby login listed the area.
    virtual void MarkAreaPublished() = 0;
};
