#pragma once
// A stack of pre-built packets, so that no message allocates.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/link/Packet.h"

class CPacketPool {
public:
    CPacketPool() = default;
    virtual ~CPacketPool();
    CPacketPool(const CPacketPool&) = delete;
    CPacketPool& operator=(const CPacketPool&) = delete;

    bool Init(uint16_t capacity);
    // Builds `count` packets (client packets when asked) with the given body capacity and stacks them.
    bool Fill(uint16_t count, uint32_t bodyCapacity, bool clientPackets);
    // Takes ownership; false (packet deleted) when the stack is full.
    bool Push(CPacket* packet);

    virtual CPacket* Get();
    virtual void Release(CPacket* packet);

    int32_t Top() const { return m_top; }

private:
    std::vector<CPacket*> m_stack;
    int32_t m_top = -1;
};
