#pragma once
// The info family (0x7023): any client may ask for the status or profile of a unit; a player's own
// client supplies it when the server's copy may be stale, and the answer then reaches everybody who
// asked. It also carries the acknowledgements of the server's probes, a player's busy mark, the
// viewer's small requests and a per-unit byte the clients set. The busy mark, the ping and the byte
// are the player's own (CPlayer), so they go with it.
#include <cstdint>
#include <vector>

#include "game/units/UnitNotices.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CUnit;

enum InfoCode : int16_t {
    kInfoStatusRequest = 522,
    kInfoStatusAnswer = 523,
    kInfoProfileRequest = 524,
    kInfoProfileAnswer = 525,
    kInfoAcknowledge = 526,
    kInfoAdmitted = 528,
    kInfoServerName = 529,
    kInfoBusyBegin = 532,
    kInfoBusyEnd = 533,
    kInfoRefreshCommands = 542,
    kInfoRefreshViewerCommands = 543,
    kInfoRelay = 547,
    kInfoUnitQuery = 553,
    kInfoUnitByte = 554,
};

class CInfoHandler : public CFamilyHandler, public IUnitInfoNotices {
public:
    static constexpr int16_t kCodeAcknowledge = kInfoAcknowledge;
    static constexpr int16_t kAcknowledgeTrade = 360;
    static constexpr int16_t kAcknowledgePing = 526;
    static constexpr int16_t kAcknowledgeJoin = 0x7000;
    static constexpr uint16_t kToParty = 0xFFFF;
    static constexpr size_t kStatusBytes = 36;
    static constexpr size_t kModifierBytes = 32;
    static constexpr size_t kServerNameBytes = 65;

    // A unit id and the key of a client that asked about it.
    struct Request {
        uint8_t unit;
        uint8_t requester;
        bool operator==(const Request&) const = default;
    };

    CInfoHandler();
    ~CInfoHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // 526 {value} to the party or to one client, which answers 526 with the same value. The time is
    // kept for the ping.
    void BroadcastProbe(int16_t value);
    void SendProbeTo(int16_t value, uint16_t clientId);
    // The keep-alive broadcasts the ping probe itself; the answers are timed from then.
    void NoteProbeSent(uint32_t now) { m_lastProbe = now; }
    void SendCode528To(uint16_t clientId);
    // 522 / 524 to the player's own client; its request-pending bit is set. Players only.
    void NotifyActorStatus(CUnit& unit);
    void NotifyActorProfile(CUnit& unit);
    // The status timers' notices of a player.
    void SendProfileNotice(CUnit& unit) override { NotifyActorProfile(unit); }
    void SendStatusNotice(CUnit& unit) override { NotifyActorStatus(unit); }
    // 523 / 525: to the party for kToParty, else to all but the client with `others`, else to it.
    void SendActorStatus(CUnit& unit, uint16_t clientId, bool others = false);
    void SendActorProfile(CUnit& unit, uint16_t clientId, bool others = false);

    // Called on every area change.
    void ClearRequests();
    const std::vector<Request>& StatusRequests() const { return m_statusRequests; }
    const std::vector<Request>& ProfileRequests() const { return m_profileRequests; }
    // No client joins while an active player is marked busy.
    bool AnyActivePlayerBusy() const;
    // The client went: what it asked about a unit and what others asked about its own unit are
    // answered to nobody, so that the next client given its key inherits none of it.
    void ForgetClient(uint16_t clientId);

private:
    void OnStatusRequest(CClientPacket& packet, uint16_t clientId, bool profile);
    void OnStatusAnswer(CClientPacket& packet, uint16_t clientId);
    void OnProfileAnswer(CClientPacket& packet, uint16_t clientId);
    void OnAcknowledge(CClientPacket& packet, uint16_t clientId);
    void OnServerName(CClientPacket& packet, uint16_t clientId);
    void OnBusyBegin(uint16_t clientId);
    void OnUnitQuery(CClientPacket& packet, uint16_t clientId);
    void OnUnitByte(CClientPacket& packet, uint16_t clientId);
    // Every request about the player's unit is answered and leaves the list.
    void AnswerRequests(std::vector<Request>& list, CUnit& unit, bool profile);

    std::vector<Request> m_statusRequests;
    std::vector<Request> m_profileRequests;
    uint32_t m_lastProbe = 0;
};

extern CInfoHandler* g_pInfoHandler;
