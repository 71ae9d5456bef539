#pragma once
// The game's own generator for damage, special chances and resistance rolls: one word on the game
// thread, stepped like the world and area generators. The skill and boss code seed it with a
// target's own state before a roll and read the state back after, so each target draws from a
// stream of its own.
#include <cstdint>

// The next value in 0..n-1 (0 for n = 0).
uint32_t GameRandom(uint32_t n);
void SeedGameRandom(uint32_t state);
uint32_t GetGameRandomState();
