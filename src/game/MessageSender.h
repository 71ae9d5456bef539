#pragma once
// What game code sends to the clients at once (the few notices that do not wait for the entry
// task's batches). The network's message library implements it and installs it at start-up; without
// it nothing is sent.
#include <cstdint>
#include <vector>

// One entry of an id/value broadcast.
struct IdValue {
    uint8_t id;
    int32_t value;
};

class IGameMessageSender {
public:
    virtual ~IGameMessageSender() = default;

    // To the party: the active players and the viewer while it is in the game.
    virtual void BroadcastCode(uint16_t family, int16_t code) = 0;
    virtual void BroadcastCodeByte(uint16_t family, int16_t code, int8_t value) = 0;
    virtual void BroadcastCodeShort(uint16_t family, int16_t code, int16_t value) = 0;
    virtual void BroadcastIdValues(uint16_t family, int16_t code, const std::vector<IdValue>& values) = 0;
    // To the party except one client.
    virtual void SendCodeToOthers(uint16_t family, int16_t code, uint16_t excluded) = 0;
    virtual void SendCodeByteToOthers(uint16_t family, int16_t code, int8_t value, uint16_t excluded) = 0;
    // To one client.
    virtual void SendFamilyTo(uint16_t family, uint16_t client) = 0;
    virtual void SendCodeTo(uint16_t family, int16_t code, uint16_t client) = 0;
    virtual void SendCodeByteTo(uint16_t family, int16_t code, int8_t value, uint16_t client) = 0;
    virtual void SendCodeShortTo(uint16_t family, int16_t code, int16_t value, uint16_t client) = 0;
};

// Installed before the game thread starts and removed after it ended; used on the game thread.
inline IGameMessageSender* g_pGameMessageSender = nullptr;
