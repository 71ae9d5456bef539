#pragma once
// The interface thread's own generator with the runtime's formula, seeded 1 as a new thread's is:
// what the interface draws for its looks and waits never moves the game's shared sequence.
#include <cstdint>

namespace ui {

int32_t Rand();
void SeedRand(uint32_t seed);

} // namespace ui
