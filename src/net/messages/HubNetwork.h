#pragma once
// What the message hub asks of the network hub: packets from its pool, sends to lists of clients,
// closing a client and one more socket step for a blocked client.
#include <cstdint>

class CClientPacket;
class CPacketPool;

class IHubNetwork {
public:
    virtual ~IHubNetwork() = default;
    // None while the network hub does not exist.
    virtual CPacketPool* PacketPool() = 0;
    virtual void SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet) = 0;
    virtual void CloseClient(uint16_t clientId) = 0;
    virtual void RunClientIo(uint16_t clientId) = 0;
};

// The program's network: the process-wide network hub, whenever it exists.
IHubNetwork& ProcessNetwork();
