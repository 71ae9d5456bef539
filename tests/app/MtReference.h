#pragma once
// A second, deliberately plain MT19937 written straight from the published algorithm, so the
// program's generator is checked against something that shares no code with it.
#include <cstdint>

namespace mtref {

struct State {
    uint32_t mt[624];
    int index = 624;
};

// The seeding first published with the generator: high and low halves from x -> 69069x + 1.
inline void SeedFirstPublished(State& s, uint32_t seed)
{
    for (int i = 0; i < 624; ++i) {
        s.mt[i] = seed & 0xffff0000u;
        seed = 69069u * seed + 1u;
        s.mt[i] |= (seed & 0xffff0000u) >> 16;
        seed = 69069u * seed + 1u;
    }
    s.index = 624;
}

// The seeding of the earliest integer listing: x -> 69069x, one word per step.
inline void SeedPlain69069(State& s, uint32_t seed)
{
    s.mt[0] = seed;
    for (int i = 1; i < 624; ++i)
        s.mt[i] = 69069u * s.mt[i - 1];
    s.index = 624;
}

// The later seeding (init_genrand), used by the standard library's mt19937.
inline void SeedKnuth(State& s, uint32_t seed)
{
    s.mt[0] = seed;
    for (uint32_t i = 1; i < 624; ++i)
        s.mt[i] = 1812433253u * (s.mt[i - 1] ^ (s.mt[i - 1] >> 30)) + i;
    s.index = 624;
}

// init_by_array, the seeding of the 2002 reference listing.
inline void SeedByArray(State& s, const uint32_t* key, int length)
{
    SeedKnuth(s, 19650218u);
    int i = 1, j = 0;
    for (int k = (624 > length ? 624 : length); k; --k) {
        s.mt[i] = (s.mt[i] ^ ((s.mt[i - 1] ^ (s.mt[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= 624) {
            s.mt[0] = s.mt[623];
            i = 1;
        }
        if (j >= length)
            j = 0;
    }
    for (int k = 623; k; --k) {
        s.mt[i] = (s.mt[i] ^ ((s.mt[i - 1] ^ (s.mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= 624) {
            s.mt[0] = s.mt[623];
            i = 1;
        }
    }
    s.mt[0] = 0x80000000u;
    s.index = 624;
}

inline uint32_t Next(State& s)
{
    static const uint32_t mag01[2] = {0x0u, 0x9908b0dfu};
    uint32_t y;
    if (s.index >= 624) {
        int kk;
        for (kk = 0; kk < 624 - 397; ++kk) {
            y = (s.mt[kk] & 0x80000000u) | (s.mt[kk + 1] & 0x7fffffffu);
            s.mt[kk] = s.mt[kk + 397] ^ (y >> 1) ^ mag01[y & 0x1];
        }
        for (; kk < 623; ++kk) {
            y = (s.mt[kk] & 0x80000000u) | (s.mt[kk + 1] & 0x7fffffffu);
            s.mt[kk] = s.mt[kk + (397 - 624)] ^ (y >> 1) ^ mag01[y & 0x1];
        }
        y = (s.mt[623] & 0x80000000u) | (s.mt[0] & 0x7fffffffu);
        s.mt[623] = s.mt[396] ^ (y >> 1) ^ mag01[y & 0x1];
        s.index = 0;
    }
    y = s.mt[s.index++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
}

} // namespace mtref
