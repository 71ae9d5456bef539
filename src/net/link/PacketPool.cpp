/*
 * Keeps a stack of packets that the pool owns. Init sizes the stack, Fill builds packets and
 * pushes them, Get pops the top one and Release resets a packet and pushes it back. m_top indexes
 * the last filled slot and is -1 when the stack is empty.
 */
#include "net/link/PacketPool.h"

#include <new>

CPacketPool::~CPacketPool()
{
    // Only slots 0..m_top hold packets, so packets handed out by Get and not returned are not
    // freed here.
    for (int32_t i = 0; i <= m_top; ++i)
        delete m_stack[i];
}

bool CPacketPool::Init(uint16_t capacity)
{
    if (capacity == 0)
        return false;
    m_stack.assign(capacity, nullptr);
    m_top = -1;
    return true;
}

bool CPacketPool::Fill(uint16_t count, uint32_t bodyCapacity, bool clientPackets)
{
    for (uint16_t i = 0; i < count; ++i) {
        CPacket* packet = clientPackets ? new (std::nothrow) CClientPacket : new (std::nothrow) CPacket;
        if (!packet)
            return false;
        packet->Reset();
        if (!packet->SetBodyCapacity(bodyCapacity)) {
            delete packet;
            return false;
        }
        if (!Push(packet))
            return false;
    }
    return true;
}

bool CPacketPool::Push(CPacket* packet)
{
    if (!packet)
        return false;
    // With capacity 4 and m_top 3, 3 + 1 >= 4 means the stack is full, so the packet is deleted
    // rather than kept.
    if (m_top + 1 >= static_cast<int32_t>(m_stack.size())) {
        delete packet;
        return false;
    }
    m_stack[++m_top] = packet;
    return true;
}

CPacket* CPacketPool::Get()
{
    if (m_top < 0)
        return nullptr;
    return m_stack[m_top--];
}

void CPacketPool::Release(CPacket* packet)
{
    if (!packet)
        return;
    packet->Reset();
    // A packet that finds no room is deleted: the pool owns whatever comes back to it.
    if (m_top + 1 < static_cast<int32_t>(m_stack.size()))
        m_stack[++m_top] = packet;
    else
        delete packet;
}
