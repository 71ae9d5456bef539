/*
 * Splits a byte stream into length-prefixed frames. MakeFrame puts a big-endian u16 length before
 * the payload. FrameReader collects whatever Feed gives it and hands out one whole payload per
 * Next call, keeping partial frames until more bytes arrive.
 */
#include "link/Framing.h"

namespace peers {

Bytes MakeFrame(const Bytes& payload)
{
    Bytes frame;
    frame.reserve(payload.size() + 2);
    frame.push_back(static_cast<uint8_t>(payload.size() >> 8));
    frame.push_back(static_cast<uint8_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

void FrameReader::Feed(const uint8_t* data, size_t size)
{
    m_pending.insert(m_pending.end(), data, data + size);
}

FrameReader::Result FrameReader::Next(Bytes& payload)
{
    if (m_pending.size() < 2)
        return kNeedMore;
    // Bytes 01 02 announce 258 payload bytes, so 260 must be pending before the frame comes out.
    size_t length = size_t(m_pending[0]) << 8 | m_pending[1];
    // Nothing is consumed, so every later call on this buffer returns kBroken again.
    if (length == 0 || length > m_maxFrame)
        return kBroken;
    if (m_pending.size() < length + 2)
        return kNeedMore;
    payload.assign(m_pending.begin() + 2, m_pending.begin() + 2 + static_cast<std::ptrdiff_t>(length));
    // Only this frame's bytes are dropped, and any bytes of following frames stay pending for the
    // next call.
    m_pending.erase(m_pending.begin(), m_pending.begin() + 2 + static_cast<std::ptrdiff_t>(length));
    return kFrame;
}

} // namespace peers
