#pragma once
// The step shared by the world, area and game generators: state = state * 109 + 1021 (wrapping at
// 2^32), then the remainder by 0xFFFFFFFE; the draw is the new state modulo n.
#include <cstdint>

inline uint32_t StepRandom109(uint32_t& state, uint32_t n)
{
    state = state * 109u + 1021u;
    state %= 0xFFFFFFFEu;
    // A zero bound has no values to draw from; it yields 0 rather than divide by zero.
    return n == 0 ? 0 : state % n;
}
