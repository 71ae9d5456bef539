#pragma once
// The area generator: every play-time layout (field objects, dungeon rooms, spawn positions,
// weather) draws from it in a fixed order, so the same world gives the same area. Game thread only.
#include <cstdint>

// The next value in 0..n-1 (0 for n = 0); counts the call.
uint32_t AreaRandom(uint32_t n);
uint32_t GetAreaRandomState();
// Sets the state and zeroes the call counter.
void SeedAreaRandom(uint32_t state);
// Sets the state without touching the call counter (world selection does this).
void SetAreaRandomState(uint32_t state);
uint32_t GetAreaRandomCalls();
void ResetAreaRandomCalls();
void SetAreaRandomCalls(uint32_t calls);
