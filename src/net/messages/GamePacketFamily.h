#pragma once
// The game-packet family (0x1003) and its join/leave queue: the steps by which an admitted client
// becomes a party member, the steps by which the others learn that a member joined or left, the
// wait counters of clients that owe an answer, and the word-list and client-value requests. The
// server's answers go out in family 0x1001.
#include <cstdint>
#include <list>

#include "net/messages/FamilyHandler.h"
#include "net/messages/HubGame.h"

class CPlayer;
class CNetOutStream;

class CGamePacketFamily : public CFamilyHandler {
public:
    // Limits that keep the announcement (299) and the roster (300) within one message.
    static constexpr int32_t kMaxNameBytes = 19;
    static constexpr int32_t kMaxTitleBytes = 31;
    static constexpr int32_t kMaxItems = 40;
    static constexpr int32_t kBlockSize = 88;
    static constexpr int32_t kWaitProbe = 300;
    static constexpr int32_t kWaitPing = 600;
    static constexpr int32_t kWaitClose = 690;
    // Trade locks a leaver gives up, at most.
    static constexpr int32_t kLockRounds = 9;

    CGamePacketFamily();
    ~CGamePacketFamily() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // The queue.
    void QueueRequest(uint8_t flag, uint16_t clientId);
    JoinRequestRecord* QueueLeaveRequest(uint8_t flag, uint16_t clientId);
    // The client's own requests: a departed joiner's request is not the next holder's of its id.
    void RemoveRequests(int32_t kind, uint16_t clientId);
    JoinRequestRecord* FindFirstJoinRequest();
    JoinRequestRecord* FindRequest(int32_t kind, uint16_t clientId);
    // The join the members were told of under the id, its joiner there or departed.
    JoinRequestRecord* FindAnnouncedJoin(uint16_t clientId);
    int32_t CountRequests(int32_t kind, bool includeFlagged) const;
    void AddEntry(uint16_t clientId);
    JoinRequestRecord* FindEntry(uint16_t clientId);
    JoinRequestRecord* SetEntryValue(uint16_t clientId, int32_t value);
    void RemoveEntries(uint16_t clientId);
    int32_t EntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    void Clear();

    // The hub's per-frame calls.
    void StepJoin();
    void StepLeaves();
    void StepWaitCounters();
    // A client left the game (code 377, or its connection closed); nothing meant for it or kept
    // under its id stays for the next client given the id.
    void OnLeaveGame(uint16_t clientId);

    const std::list<JoinRequestRecord>& Requests() const { return m_requests; }

private:
    void OnCharacterReport(CClientPacket& packet, uint16_t clientId);
    void OnJoinReady(uint16_t clientId);
    void OnWordCountRequest(uint16_t clientId);
    void OnWordListRequest(CClientPacket& packet, uint16_t clientId);
    void OnJoinAcknowledge(CClientPacket& packet, uint16_t clientId);
    void OnLeaveAcknowledge(CClientPacket& packet, uint16_t clientId);
    void OnClientValues(CClientPacket& packet, uint16_t clientId);

    void AnnounceJoiner(JoinRequestRecord& request, CPlayer& joiner);
    void SendPartyRoster(CPlayer& joiner);
    void CompleteJoin(JoinRequestRecord& request, CPlayer* joiner);
    // 385 to the party; the viewer asks for a refresh when the last player went or it was told
    // of a joiner only by its flag.
    void AnnounceLeaver(uint16_t clientId);
    void CompleteLeave(const JoinRequestRecord& leave);
    // The leaver's partner hears 356 {leaver, 1} and its trade closes.
    void LeaveTrade(uint16_t clientId);
    // The leaver held the world selection: the others hear 349 and, while others stay, the lobby
    // hears that the selection is free.
    void LeaveWorldSelection(uint16_t clientId);
    // Up to nine trade locks of the leaver go; a direct message it never answered is answered
    // "not delivered" to its sender.
    void LeaveTradeLocks(uint16_t clientId);
    // What the game keeps under the id of a client that went: its timed texts, its announced join
    // (kept for the members' acknowledgements, but marked departed), its acknowledgements in the
    // requests, and what the families hold for it.
    void ForgetClient(uint16_t clientId);
    void EndPartyStep();
    bool AnyMemberAwaited(const JoinRequestRecord& request) const;

    std::list<JoinRequestRecord> m_requests;
    std::list<JoinRequestRecord> m_entries;
};

extern CGamePacketFamily* g_pGamePacketFamily;

// The texts of a word list answer: list, first and last as answered (clamped to the list and to
// one message), for tests and the fuzz harness.
struct WordListRange {
    int8_t list;
    int16_t first, last;
};
WordListRange ClampWordListRange(int8_t list, int16_t first, int16_t last);
