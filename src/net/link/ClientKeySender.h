#pragma once
// What the client cipher table needs of the network hub to hand a new send key to the clients.
#include <cstdint>

class CClientPacket;
class CPacketPool;

class IClientKeySender {
public:
    virtual ~IClientKeySender() = default;
    // The pool the hub's senders take their client packets from.
    virtual CPacketPool& ClientPacketPool() = 0;
    // The ids whose connection is established with the cipher on, in id order (at most `count`).
    virtual void GetEncipheredClients(uint16_t* ids, uint16_t& count) = 0;
    virtual void SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet) = 0;
};
