#pragma once
// The single record of where the party is: the area kind with the town, field, dungeon, floor and
// room numbers and a previous copy of each, the queue of mode codes the flow task interprets, the
// battle state shown to the clients and the expedition time. ChangeArea is the one way the party
// moves.
#include <cstdint>
#include <functional>

// The game side's wait on the console's area map. The interface thread shows or clears the map in
// its own frame; the flow must not go on (rebuild the place, or finish the change) before it has.
// The wait is polled once a game frame and gives up after a bound, with a log line.
class CAreaMapWait {
public:
    static constexpr int32_t kBoundFrames = 90; // about 3 s of game frames

    // Starts waiting until the map's subject is set (wantSet) or cleared. Nothing waits without an
    // interface, without the control window that holds the map, or while the game thread stops.
    void Begin(bool wantSet);
    // One look a frame: true while the wait goes on.
    bool Poll();
    bool IsWaiting() const { return m_waiting; }

    // The game thread's stop flag; replaced by tests.
    static std::function<bool()> stopRequested;

private:
    bool m_waiting = false;
    bool m_wantSet = false;
    int32_t m_frames = 0;
};

class CAreaModeCtrl {
public:
    static constexpr int32_t kQueueSlots = 4;
    static constexpr int32_t kExpeditionCap = 215999940;
    static constexpr float kBattleRadius = 2200.0f;
    // Mode codes.
    static constexpr int32_t kModeFirstEntry = 5;
    static constexpr int32_t kModeAreaChange = 6;
    static constexpr int32_t kModeLobby = 10;

    CAreaModeCtrl();
    virtual ~CAreaModeCtrl();
    CAreaModeCtrl(const CAreaModeCtrl&) = delete;
    CAreaModeCtrl& operator=(const CAreaModeCtrl&) = delete;

    // A full queue drops the code.
    void PushMode(int32_t code);
    int32_t PopMode();
    void ResetAll();
    void ResetLocation();
    // -2 or less keeps a value, -1 means none.
    void ChangeArea(int32_t kind, int32_t town, int32_t field, int32_t dungeon, int32_t floor, int32_t room);
    void ChangeAreaByKind(int32_t kind, int32_t number);
    // The flow's look, once a frame, at the wait for the map cleared by ChangeArea: true while it
    // goes on (no mode runs); when it ends the place's displays are posted.
    bool PollMapCleared();
    // Kind, town, field or dungeon differs from its previous value (floor and room do not count).
    bool IsLocationChanged() const;
    bool IsSameKind() const { return kind == prevKind; }
    bool IsSameTown() const { return town == prevTown; }
    bool IsSameField() const { return field == prevField; }
    bool IsSameDungeon() const { return dungeon == prevDungeon; }
    bool IsSameFloor() const { return floor == prevFloor; }
    // The party's step of the battle display: 501 when it engages, 502 once it has calmed.
    void UpdateBattleState(int32_t engaged);
    void ResetTicks();
    void Tick();
    // Adds current - previous tick to the counter, capped.
    void AddElapsed(int32_t& counter) const;

    int32_t phase = 0; // 0 after load and reset, 4 first entry, 5 area change
    int32_t queue[kQueueSlots] = {};
    int32_t kind = -1, prevKind = -1;
    int32_t town = -1, prevTown = -1;
    int32_t lastTown = -1, prevLastTown = -1; // the second copy of the town
    int32_t field = -1, prevField = -1;
    int32_t dungeon = -1, prevDungeon = -1;
    int32_t floor = -1, prevFloor = -1;
    int32_t room = -1, prevRoom = -1;
    int32_t battleState = 0; // 0 calm, 1 engaged, 2 calming
    int32_t battleHold = 0;
    float battleRadius = kBattleRadius;
    int32_t expeditionTime = 0;
    uint32_t currentTick = 0;
    uint32_t previousTick = 0;
    uint8_t pauseBits = 0;
    int32_t killTally = 0;
    int32_t itemBonus = 0; // read once by the next area item pick, then 0
    CAreaMapWait mapCleared;

    // Replaced by tests; the check the hosted area's data must pass before the party moves.
    static std::function<bool()> integrityCheck;
    // What happens when it fails: by default a log line and the end of the program.
    static std::function<void()> integrityFailure;
    // Empties the info family's waiting status and profile requests; installed by that family,
    // called on every area change.
    static std::function<void()> clearInfoRequests;

private:
    void PostDisplays();
};

// A controller installed in place of the program's own (tests); null for the program's.
extern CAreaModeCtrl* g_pAreaModeCtrl;

// The installed controller, else the program's one.
CAreaModeCtrl& GetAreaModeCtrl();

// The exit status of a program ended by a failed integrity check.
constexpr int kIntegrityFailureStatus = 0x7873;
