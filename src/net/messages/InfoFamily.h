#pragma once
// The info family (0x7023): for now the probe that asks a client to acknowledge a value, the
// acknowledgement that ends a trade and the one that measures a player's round trip. The other
// codes of the family are still undefined here.
#include <cstdint>

#include "net/messages/FamilyHandler.h"

class CUnit;

class CInfoHandler : public CFamilyHandler {
public:
    static constexpr int16_t kCodeAcknowledge = 526;
    static constexpr int16_t kAcknowledgeTrade = 360;
    static constexpr int16_t kAcknowledgePing = 526; // the keep-alive's probe: the sender's round trip
    static constexpr int16_t kCodeStatus = 522;

    CInfoHandler();
    ~CInfoHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    // 526 {value} to one client, which answers 526 with the same value.
    void SendProbeTo(int16_t value, uint16_t clientId);
    // 522 {unit id, kind bits} to the unit's own client; the unit's status request is then pending.
    void NotifyActorStatus(CUnit& unit, uint16_t clientId);

private:
    void OnAcknowledge(CClientPacket& packet, uint16_t clientId);
};

extern CInfoHandler* g_pInfoHandler;
