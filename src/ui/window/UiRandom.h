#pragma once
// The interface thread's own random generator, with the runtime's formula (state * 214013 +
// 2531011, result (state >> 16) & 0x7FFF). Every thread starts seeded with 1, as a new thread of
// the runtime does. The interface draws noise and level bars every frame; drawing from the
// process's shared generator would shift the game's sequence with the frame rate.
#include <cstdint>

namespace ui {

// 0 .. 32767, from the calling thread's generator.
int32_t Rand();
// Seeds the calling thread's generator (tests that need a known sequence).
void SeedRand(uint32_t seed);

} // namespace ui
