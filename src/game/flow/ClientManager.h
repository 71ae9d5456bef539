#pragma once
// Who takes part in the game of the open area: up to three player clients, each first connected
// (a client slot and a frozen player task) and then active (a party member), and the viewer slot.
// The party-wide steps of the message families are coordinated through each member's sync point
// and the manager's pending party action.
#include <atomic>
#include <cstdint>
#include <vector>

#include "area/ActorSpawnRecord.h"

class CPlayer;
class CViewPlayer;
class CUnit;

// One object the viewer is shown: its id and its 64-byte state block.
struct ViewerRecord {
    int16_t id = 0;
    ActorSpawnRecord block {};
};

class CViewerSlot {
public:
    CViewerSlot();
    virtual ~CViewerSlot();

    // Makes the viewer task for the key (slot state 1); false when a viewer exists or no game task
    // list runs.
    bool CreateViewer(uint16_t key);
    // The viewer as its own task; null when the slot holds none.
    CViewPlayer* ViewPlayer() const;
    bool IsViewer(uint16_t key) const;
    bool InGame() const { return viewer != nullptr && state == 3; }
    bool ConnectedState() const { return viewer != nullptr && (state == 2 || state == 3); }
    // What the viewer was still to be told of objects (454) and of actors that went (455), and the
    // previewed place's objects, are forgotten: the viewer starts its next stay clean.
    void ClearRecords();

    int32_t mode = 0; // 0, 1, 2 (2: the viewer takes part in every party step)
    CPlayer* viewer = nullptr;
    uint8_t state = 0; // 0 none, 1 connected, 2 placed, 3 in game, 4 refresh requested
    bool announced = false;
    // The objects of the place the viewer previews, and the mirror: the 76-byte object records
    // waiting to reach the viewer, which go with the viewer that they were meant for.
    std::vector<ViewerRecord> previewRecords;
    std::vector<std::vector<uint8_t>> objectRecords;
};

class CClientManager {
public:
    static constexpr int32_t kSlots = 3;
    static constexpr uint8_t kViewerSlotIndex = 3;

    CClientManager();
    virtual ~CClientManager();
    CClientManager(const CClientManager&) = delete;
    CClientManager& operator=(const CClientManager&) = delete;

    // Slot 0-2, or -1 when the key is held by a connected player or the viewer, or no client slot
    // is free.
    int32_t AddPlayer(int32_t characterNumber, uint16_t key);
    bool TryAddPlayer(uint16_t key) { return AddPlayer(-1, key) >= 0; }
    void ActivatePlayer(CPlayer* player);
    void RemovePlayer(uint16_t key);

    CPlayer* FindActivePlayer(uint16_t key, int32_t* index = nullptr) const;
    CPlayer* FindConnectedPlayer(uint16_t key) const;
    CPlayer* FindActivePlayerOrViewer(uint16_t key) const;
    CPlayer* FindConnectedOrViewerInGame(uint16_t key) const;
    CPlayer* FindConnectedOrViewer(uint16_t key) const;
    CPlayer* GetActivePlayerBySlot(int32_t index) const;
    CPlayer* GetConnectedPlayerBySlot(int32_t index) const;
    // The n-th connected player by connect time; the order holds across the clock's wrap.
    CPlayer* GetPlayerByOrder(int32_t n) const;
    void AssignPartyPositions();

    void Reset();
    void FreezePlayers();
    void ResumePlayers();
    void SetAllPlayersAreaKind(int32_t kind);
    void PlaceAllPlayers();
    // The per-player state of the party that a move of the party clears.
    void ClearPartyState();

    // The party's units (ClientManagerUnits.cpp).
    // Every active player back to full HP and SP with a clean status, as a town visit starts.
    void ResetPlayersForTown();
    // Active players whose unit is not in state 0, 2 or 5 / in state 0.
    int32_t CountBusyPlayers() const;
    int32_t CountIdlePlayers() const;
    // At least one active player, and none in state 0, 2 or 5.
    bool AreAllPlayersDown() const;
    // A level for players above level 2, else half their EXP.
    void ApplyDefeatPenalty();
    // The active player's unit nearest to the point, wrapped; null when none.
    CUnit* FindNearestPlayerUnit(const float* point) const;
    CUnit* GetFirstActivePlayerUnit() const;
    // The reference of the spawn layout's leader-relative slots: the position of the first active
    // player's unit, zero when there is none.
    void GetLeaderPosition(float out[4]) const;

    void SetPlayerSyncPoint(int32_t family, int32_t code, uint16_t key);
    void SetAllSyncPoints(int32_t family, int32_t code);
    int32_t GetPlayerSyncFamily(uint16_t key) const;
    int32_t GetPlayerSyncCode(uint16_t key) const;
    void SetPlayerSyncCode(int32_t code, uint16_t key);
    void SetAllSyncCodes(int32_t code);
    int32_t CountPlayersAtSyncFamily(int32_t family) const;
    int32_t CountPlayersAtSyncCode(int32_t code) const;
    bool AllPlayersAtSyncCode(int32_t code) const;

    void SetAllChoices(int8_t choice);
    // The 2-bit mode an active player reported on arriving somewhere new.
    void SetPlayerModeBits(uint16_t key, uint8_t mode);
    void ClearAllModeBits();
    bool AllPlayersSameChoice() const;
    void SetPlayerReplyMark(uint16_t key, int32_t value);
    void SetAllReplyMarks(int32_t value);
    // Every member stops waiting for a reply, and the game-packet family's entry of each too.
    void CancelReplyMarks();

    // Loot shares (ClientManagerShares.cpp).
    // The player of the key took loot: its count starts again, every other active player's grows.
    void AddShareCount(uint16_t key, int32_t amount);
    // Each active player's share in percent from the counts and the area's grade.
    void ComputeShares();
    // The shares as one chat line from the system to every client.
    void AnnounceShares();

    // The ready mark: set while no party-wide step runs, so that the operator's commands to the
    // viewer wait for the party's step to end.
    bool IsReady() const { return partyFamily == -1; }

    int32_t ConnectedCount() const { return m_connectedCount; }
    int32_t ActiveCount() const { return m_activeCount; }
    CViewerSlot& ViewerSlot() { return m_viewerSlot; }
    const CViewerSlot& ViewerSlot() const { return m_viewerSlot; }

    int32_t partyFamily = -1;
    int32_t partyCode = -1;
    int32_t pauseFlag = 0;
    int32_t partyGauge = 0;
    int32_t lastGaugeSent = 0;
    int32_t firstRequestTime = 0;
    CPlayer* leader = nullptr;
    // The party skills the members may start together, refilled by the skill rules.
    std::vector<int16_t> partySkills;
    // The party skills (304-339) the equipment of all three active players grants, ascending, into
    // partySkills; an empty list sets the gauge to 0 (ClientManagerSkills.cpp).
    void UpdatePartySkills();

private:
    void SetTaskStates(uint8_t state, uint32_t inGame);

    CViewerSlot m_viewerSlot;
    CPlayer* m_connected[kSlots] = {};
    // Read by the interface thread's status panel while the game thread changes it.
    std::atomic<int32_t> m_connectedCount = 0;
    CPlayer* m_active[kSlots] = {};
    int32_t m_activeCount = 0;
};

// A manager installed in place of the program's own (tests); null for the program's.
extern CClientManager* g_pClientManager;
// The installed client manager, else the program's one.
CClientManager& GetClientManager();
