#pragma once
// A boss's mode record: the mode it last asked for and two flag bits (bit 0 and bit 4) that
// outlast the modes which only pass through.
#include <cstdint>

class CBossModeState {
public:
    static constexpr uint8_t kFlagBit0 = 0x01;
    static constexpr uint8_t kFlagBit4 = 0x10;

    void Clear();
    // Stores the mode and updates the flags: 3 sets bit 4, 4 keeps only bit 0, 5 sets bit 0,
    // 6 keeps only bit 4; 6, 8 and 10 leave the mode at 0 again.
    void SetMode(int32_t mode);

    int32_t word = 0;
    int32_t mode = 0;
    uint8_t byteValue = 0;
    uint8_t flags = 0;
};
