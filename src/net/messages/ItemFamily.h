#pragma once
// The item family (0x701C): item gains, item uses with their effects and item consumption of the
// sender's own player, each relayed to the party.
#include <cstdint>

#include "net/messages/FamilyHandler.h"

class CClientPacket;

enum ItemCode : int16_t {
    kItemGain = 353,
    kItemUse = 370,
    kItemConsume = 464,
    kItemRefused = 535,
};

class CItemHandler : public CFamilyHandler {
public:
    // The one item use that needs a target free of events: category 12, index 0.
    static constexpr uint32_t kEventClearingItem = 0xC0000;
    static constexpr int32_t kLastCategory = 14;

    CItemHandler();
    ~CItemHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    // 535 {user type, user id, code} to the sender.
    void SendItemRefused(uint8_t userType, uint8_t userId, uint32_t code, uint16_t receiver);

private:
    void OnItemGain(CClientPacket& packet, uint16_t sender);
    void OnItemUse(CClientPacket& packet, uint16_t sender);
    void OnItemConsume(CClientPacket& packet, uint16_t sender);
};

extern CItemHandler* g_pItemHandler;
