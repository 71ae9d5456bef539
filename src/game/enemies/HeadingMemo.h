#pragma once
// HeadingTo's value for a difference of places, remembered for the last difference asked: an enemy
// pressed against the same neighbours or facing a target that stands still asks the same question
// frame after frame, and the answer is the arc tangent's.
#include <bit>
#include <cstdint>

#include "app/Angle.h"

class CHeadingMemo {
public:
    // HeadingTo(from, to) for to - from = (dx, dy), bit for bit.
    float Heading(float dx, float dy)
    {
        const uint32_t x = std::bit_cast<uint32_t>(dx), y = std::bit_cast<uint32_t>(dy);
        if (!m_known || x != m_dx || y != m_dy) {
            // HeadingTo subtracts the origin's zeros, which leaves every difference as it is.
            const float origin[2] = { 0.0f, 0.0f };
            const float to[2] = { dx, dy };
            m_heading = HeadingTo(origin, to);
            m_dx = x;
            m_dy = y;
            m_known = true;
        }
        return m_heading;
    }

private:
    uint32_t m_dx = 0;
    uint32_t m_dy = 0;
    float m_heading = 0.0f;
    bool m_known = false;
};
