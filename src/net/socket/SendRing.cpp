/*
 * Frames are built behind m_write and drained from m_read by the socket, with one ring byte kept
 * free so that equal indices mean empty. Reserve hands out a view, and the caller fills it with
 * mtFramePutU16 and mtFramePutBytes. Commit then writes the length prefix and advances m_write, or
 * Cancel drops the frame. Only one reservation may be open at a time.
 */
#include "net/socket/SendRing.h"

#include <cstring>
#include <new>

#include "platform/ByteOrder.h"
#include "platform/Thread.h"

bool mtFramePutU16(mtFrameView* view, uint16_t value)
{
    if (!view || view->cursor + 2 > view->start + view->maximum)
        return false;
    plat::StoreBe16(view->cursor, value);
    view->cursor += 2;
    return true;
}

bool mtFramePutBytes(mtFrameView* view, const void* bytes, uint16_t count)
{
    if (!view || view->cursor + count > view->start + view->maximum)
        return false;
    if (count)
        std::memcpy(view->cursor, bytes, count);
    view->cursor += count;
    return true;
}

bool mtSendRing::Init(uint32_t size, uint16_t maxFrame)
{
    if (size == 0)
        return false;
    m_ring.reset(new (std::nothrow) uint8_t[size]);
    // Room for the 2-byte length prefix plus a whole payload of maxFrame bytes.
    m_bounceSize = static_cast<uint16_t>(maxFrame + 2);
    m_bounce.reset(new (std::nothrow) uint8_t[m_bounceSize]);
    if (!m_ring || !m_bounce)
        return false;
    m_size = size;
    Reset();
    return true;
}

void mtSendRing::Reset()
{
    m_read = m_write = 0;
    m_inBounce = 0;
    m_reserved = 0;
    m_view = mtFrameView{};
}

uint32_t mtSendRing::FreeSpace() const
{
    if (m_read > m_write)
        return m_read - m_write - 1;
    return m_size - 1 - m_write + m_read;
}

mtFrameView* mtSendRing::Reserve(uint16_t maxPayload)
{
    if (m_reserved || !m_ring || maxPayload > m_size || uint32_t(maxPayload) + 2 > m_bounceSize)
        return nullptr;
    uint32_t needed = uint32_t(maxPayload) + 2;
    uint32_t contiguous = m_size - m_write;
    uint8_t* payload;
    // Building in place needs the prefix and payload to fit both in free space and before the
    // ring's end: with size 16, write 12 and maxPayload 4, 6 bytes are needed but only 4 remain,
    // so the bounce buffer is used.
    if (FreeSpace() < needed || contiguous < needed) {
        // A frame is never built across the ring's end; the commit copies it in two pieces.
        m_inBounce = 1;
        payload = m_bounce.get() + 2;
    } else {
        payload = m_ring.get() + m_write + 2;
    }
    m_view.start = payload;
    m_view.cursor = payload;
    m_view.maximum = maxPayload;
    m_reserved = 1;
    return &m_view;
}

bool mtSendRing::Commit()
{
    if (!m_reserved)
        return false;
    uint16_t n = static_cast<uint16_t>(m_view.cursor - m_view.start);
    if (!m_inBounce) {
        // The 2 bytes skipped by Reserve now take the payload length actually written, not the
        // reserved maximum.
        plat::StoreBe16(m_ring.get() + m_write, n);
        m_write += uint32_t(n) + 2;
        if (m_write == m_size)
            m_write = 0;
        m_reserved = 0;
        return true;
    }
    plat::StoreBe16(m_bounce.get(), n);
    uint32_t total = uint32_t(n) + 2;
    // While the frame does not fit, the callback is asked, with attempts counted from 1, and each
    // true answer waits 1 ms. Without a callback, or once it answers false, the frame is dropped,
    // the reservation ends and Commit returns false.
    if (m_callback) {
        for (uint32_t attempt = 1; FreeSpace() < total; ++attempt) {
            if (!m_callback(&m_view, m_user, attempt))
                break;
            plat::Sleep(1);
        }
    }
    if (FreeSpace() < total) {
        m_inBounce = 0;
        m_reserved = 0;
        return false;
    }
    // Copies in at most two pieces: size 8, write 6 and total 5 put 2 bytes at 6..7 and 3 at 0..2,
    // leaving write at 3.
    uint32_t first = m_size - m_write;
    if (first > total)
        first = total;
    std::memcpy(m_ring.get() + m_write, m_bounce.get(), first);
    if (total > first)
        std::memcpy(m_ring.get(), m_bounce.get() + first, total - first);
    m_write += total;
    if (m_write >= m_size)
        m_write -= m_size;
    m_inBounce = 0;
    m_reserved = 0;
    return true;
}

const uint8_t* mtSendRing::PendingBytes(uint32_t limit, uint32_t& count) const
{
    // Only the run up to m_write or the ring's end is returned: size 8, read 6 and write 2 give 2
    // bytes, and the wrapped rest comes on the next call after Consume.
    uint32_t end = m_write >= m_read ? m_write : m_size;
    count = end - m_read;
    if (count > limit)
        count = limit;
    return m_ring.get() + m_read;
}

void mtSendRing::Consume(uint32_t count)
{
    m_read += count;
    if (m_read >= m_size)
        m_read -= m_size;
}
