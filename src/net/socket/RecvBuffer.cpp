/*
 * Frames arrive as a big-endian u16 length followed by that many payload bytes, held in a ring
 * where m_read == m_write means empty. The socket fills the ring through WriteArea and
 * CommitWrite. TakeFrame lends out one whole frame, and ReleaseFrame moves m_read past it; until
 * then m_frameOut blocks a second take.
 */
#include "net/socket/RecvBuffer.h"

#include <cstring>
#include <new>

#include "platform/ByteOrder.h"

bool mtRecvBuffer::Init(uint32_t size, uint16_t maxFrame)
{
    if (size == 0 || maxFrame == 0)
        return false;
    m_ring.reset(new (std::nothrow) uint8_t[size]);
    m_frameBuffer.reset(new (std::nothrow) uint8_t[maxFrame]);
    if (!m_ring || !m_frameBuffer)
        return false;
    m_size = size;
    m_maxFrame = maxFrame;
    Reset();
    return true;
}

void mtRecvBuffer::Reset()
{
    m_read = m_write = 0;
    m_payloadStart = 0;
    m_length = 0;
    m_copied = m_lengthRead = m_frameOut = 0;
    m_view = mtRecvFrame{};
}

uint8_t* mtRecvBuffer::WriteArea(uint32_t limit, uint32_t& room)
{
    // One byte stays free so a full ring never looks empty: with size 8, read 0 and write 5, room
    // is 2; with read 3 and write 5, room runs to the end and is 3.
    if (m_read > m_write)
        room = m_read - m_write - 1;
    else
        room = m_size - m_write - (m_read == 0 ? 1 : 0);
    if (room > limit)
        room = limit;
    return m_ring.get() + m_write;
}

void mtRecvBuffer::CommitWrite(uint32_t count)
{
    m_write += count;
    if (m_write >= m_size)
        m_write -= m_size;
}

mtFrameTake mtRecvBuffer::TakeFrame(mtRecvFrame*& frame)
{
    frame = nullptr;
    if (m_frameOut || !m_ring)
        return mtFrameTake::kNone;
    // The length is read once per frame. m_lengthRead keeps it across calls that return kNone,
    // because m_read already points at the payload and Buffered then counts payload bytes only.
    if (!m_lengthRead) {
        if (Buffered() < 2)
            return mtFrameTake::kNone;
        // A length split across the end: with size 8 and read 7, its bytes are ring[7] and
        // ring[0], and read moves to 1.
        if (m_read == m_size - 1) {
            m_splitLength[0] = m_ring[m_read];
            m_splitLength[1] = m_ring[0];
            m_length = plat::LoadBe16(m_splitLength);
            m_read = 1;
        } else {
            m_length = plat::LoadBe16(m_ring.get() + m_read);
            m_read += 2;
            if (m_read == m_size)
                m_read = 0;
        }
        m_payloadStart = m_read;
        m_lengthRead = 1;
    }
    // m_lengthRead stays set, so every later call returns kBroken again until Reset.
    if (m_length == 0 || m_length > m_maxFrame)
        return mtFrameTake::kBroken;
    if (Buffered() < m_length)
        return mtFrameTake::kNone;
    uint32_t first = m_size - m_payloadStart;
    if (first < m_length) {
        std::memcpy(m_frameBuffer.get(), m_ring.get() + m_payloadStart, first);
        std::memcpy(m_frameBuffer.get() + first, m_ring.get(), m_length - first);
        m_copied = 1;
        m_view.payload = m_frameBuffer.get();
    } else {
        m_view.payload = m_ring.get() + m_payloadStart;
    }
    m_view.length = m_length;
    m_frameOut = 1;
    frame = &m_view;
    return mtFrameTake::kFrame;
}

bool mtRecvBuffer::ReleaseFrame()
{
    if (!m_frameOut)
        return false;
    m_read = m_payloadStart + m_length;
    if (m_read >= m_size)
        m_read -= m_size;
    m_copied = m_lengthRead = m_frameOut = 0;
    m_view = mtRecvFrame{};
    return true;
}
