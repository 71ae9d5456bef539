#pragma once
// The party-move family (0x7012): the party votes to move, one player asks for an exit, every
// player gets ready in the new place and arrives, and the step ends. Each step is a sync code that
// every active player must reach before the host goes on; the party sync point (0x7012, code) makes
// the hub run the matching per-frame step. The family also answers the dungeon floor rows and the
// clear times of the current world.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CNetOutStream;
class CPlayer;
class CViewPlayer;
struct DungeonRoomRow;
struct EditedPlacedObject;
struct ViewerRecord;

enum SessionCode : int16_t {
    kSessionFloorInfo = 317,
    kSessionFloorBlock = 318,
    kSessionFloorRows = 319,
    kSessionFloorRowsAnswer = 320,
    kSessionAck = 321,
    kSessionExit = 323,
    kSessionExitGo = 324,
    kSessionArrived = 325,
    kSessionEnd = 326,
    kSessionLeave = 334,
    kSessionLeaveAnswer = 335,
    kSessionAllReady = 364,
    kSessionReady = 367,
    kSessionVote = 378,
    kSessionVotePassed = 379,
    kSessionVoteFailed = 380,
    kSessionWithdraw = 381,
    kSessionWithdrawn = 382,
    kSessionBestTime = 425,
    kSessionBestTimeAnswer = 426,
    kSessionRanking = 427,
    kSessionRankingAnswer = 428,
};

// Sync codes the party passes through outside this family's table.
inline constexpr int32_t kSyncStatusReported = 374; // the client's final status after 373 {254}
inline constexpr int32_t kSyncViewerMoved = 473;

struct StepOrder {
    int16_t code;
    int16_t order;
};

// order(code) - order(current); 0 when either code is not in the table.
int32_t CompareStepOrder(std::span<const StepOrder> table, int32_t code, int32_t current);

// A leave of the area may start now: no trade busy, every player free, no party step, the holdable
// object held by nobody, no player marked busy, and no join waiting at the head of the queue.
bool CanLeaveArea();
// The arrival notices of a party step: each active player's one-time 373 {254}; the party sync
// code becomes 374.
void NotifyPartyArrived();
// A request refused by the sender checks: one log line with the family, the code and the sender.
void LogRefusedRequest(uint16_t family, int32_t code, uint16_t clientId);
// A body as large as one message may carry, to one client; nothing is sent when it does not fit.
void SendLargeBodyTo(uint16_t family, uint16_t clientId, const std::function<void(CNetOutStream&)>& write);
// The viewer in slot state 2 or 3 is still arriving in a field or dungeon: party steps wait for it.
bool WaitingForViewer();

class CSessionHandler : public CFamilyHandler {
public:
    static constexpr int16_t kRowValues = 16;
    using FloorRow = std::array<int16_t, kRowValues>;
    static constexpr int32_t kFloorBlockValues = 7;

    CSessionHandler();
    ~CSessionHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    void PartyStep() override;
    void ProceedVote(int32_t code) override;
    void CancelVote(int32_t code) override;

    // 326 to the party and the party back to play.
    void EndStep();
    // 364 to the party; the party sync point becomes (0x7012, 325).
    void SendAllReady();

    int16_t Requester() const { return m_requester; }
    const float* ExitPosition() const { return m_exit; }
    void SetExitPosition(float x, float z);
    const std::vector<FloorRow>& FloorRows() const { return m_rows; }
    void SetFloorRows(std::vector<FloorRow> rows) { m_rows = std::move(rows); }

private:
    // Each handler returns whether the step was taken (the sender's sync code becomes the code).
    bool OnFloorInfo(CClientPacket& packet, CPlayer& sender);
    // The floor block and rows of the dungeon the party plays; false without one.
    bool BuildFloorInfo();
    // The same of the edited floor the previewing viewer stands on, whose objects become the
    // viewer's records and whose texts its keyed texts; false without that floor.
    bool BuildPreviewFloorInfo();
    // The vote of the previewing viewer: without an exit under it the vote fails at once (the
    // choice becomes -1). False when no viewer previews.
    bool PreviewVote(CPlayer& sender, int8_t& choice);
    void PreviewExit(float x, float z);
    void PreviewArrived(CPlayer& viewer);
    bool OnFloorRows(CClientPacket& packet, CPlayer& sender);
    bool OnExitRequest(CClientPacket& packet, CPlayer& sender);
    bool OnArrived(CClientPacket& packet, CPlayer& sender);
    bool OnLeaveRequest(CClientPacket& packet, CPlayer& sender);
    bool OnReady(CClientPacket& packet, CPlayer& sender);
    bool OnVote(CClientPacket& packet, CPlayer& sender);
    bool OnWithdraw(CClientPacket& packet, CPlayer& sender);
    bool OnBestTime(CClientPacket& packet, CPlayer& sender);
    bool OnRanking(CClientPacket& packet, CPlayer& sender);

    void StepExit();
    void StepLeave();
    void StepReady();
    void StepArrived();
    void StepFinish();
    // The party is gone while the area's actors stand placed: the step ends without a message.
    void EndIfEmpty();
    void SendExitGo(float x, float z);

    int16_t m_requester = -1;
    std::vector<FloorRow> m_rows;
    float m_exit[4] = {};
    int16_t m_block[kFloorBlockValues] = {};
};

extern CSessionHandler* g_pSessionHandler;

// The shared end of a party step, without its closing message: players resumed, sync points
// cleared, placement state 0, command state 1, wait box and status closed, the game-control task
// running, reply marks cancelled; then a viewer waiting at 447 is let in.
void ResumePartyAfterStep();
// The holdable object goes when a player reported mode 0 while the object exists; then every
// player's mode bits are cleared.
void RemoveHoldableIfLeftBehind();
// The viewer previewing the area being edited (viewer mode 2, slot state 2 or 3); null otherwise.
CViewPlayer* PreviewViewer();
// The preview record of an object placed on floor `floor` of edited dungeon `dungeon`.
ViewerRecord PreviewRecordOf(const EditedPlacedObject& object, int32_t dungeon, int32_t floor);
// 19-word room rows as the clients' 16-value map rows: words 6-8 and 18 are not sent, 12 and 13
// trade places.
std::vector<CSessionHandler::FloorRow> RowsOf(std::span<const DungeonRoomRow> rooms);

// The entry task runs again with its record items and object-state references emptied, and
// flushes.
void RestartEntryTask();
