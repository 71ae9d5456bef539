/*
 * Computes the reflected CRC-32 with lookup tables built at compile time. Table 0 is the usual
 * byte-at-a-time table, and table k gives a byte's effect when k more bytes follow it. The main
 * loop can therefore fold eight input bytes per step, and a byte loop finishes the rest.
 */
#include "loader/Crc32.h"

#include <array>

namespace {

// Eight tables let the loop take eight bytes per step instead of one.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeTables()
{
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Table k extends table k-1's entry by one more byte: its low byte is shifted out and folded
    // through table 0.
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables kTables = MakeTables();

} // namespace

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t size)
{
    // Inverting on entry and exit lets a caller pass a previous result to continue it; 0 starts a
    // fresh sum.
    uint32_t c = ~crc;
    while (size >= 8) {
        const uint32_t lo = c ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                 uint32_t(data[3]) << 24);
        const uint32_t hi =
            uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
        // The oldest byte has seven bytes after it and so uses table 7; the newest uses table 0.
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
            kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
            kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        data += 8;
        size -= 8;
    }
    while (size--)
        c = kTables[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
    return ~c;
}
