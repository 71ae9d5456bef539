/*
 * Resets the mode record and applies requested modes, whose flag changes outlast the pass-through
 * modes.
 */
#include "model/BossModeState.h"

void CBossModeState::Clear()
{
    word = 0;
    mode = 0;
    byteValue = 0;
    flags = 0;
}

void CBossModeState::SetMode(int32_t newMode)
{
    mode = newMode;
    switch (newMode) {
    case 3:
        flags |= kFlagBit4;
        break;
    case 4:
        flags &= kFlagBit0;
        break;
    case 5:
        flags |= kFlagBit0;
        break;
    case 6:
        // Keeps bit 4 alone: flags 0x11 become 0x10.
        flags &= kFlagBit4;
        mode = 0;
        break;
    case 8:
    case 10:
        mode = 0;
        break;
    default:
        break;
    }
}
