#pragma once
// Link framing: a big-endian u16 payload length (1 to the maximum), then the payload.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "link/Wire.h"

namespace peers {

// The frame for a payload; the payload must hold 1 to 65535 bytes.
Bytes MakeFrame(const Bytes& payload);

class FrameReader {
public:
    enum Result { kNeedMore, kFrame, kBroken };
    explicit FrameReader(uint16_t maxFrame = 0xFFFF) : m_maxFrame(maxFrame) {}
    void Feed(const uint8_t* data, size_t size);
    // The next whole frame's payload; kBroken for a length of 0 or above the maximum.
    Result Next(Bytes& payload);
    size_t Pending() const { return m_pending.size(); }

private:
    uint16_t m_maxFrame;
    std::deque<uint8_t> m_pending;
};

} // namespace peers
