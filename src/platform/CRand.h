#pragma once
// The C runtime's rand/srand with the original runtime's formula, so seeded sequences match:
// state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF. One generator for the whole
// process, shared by its users under a lock.
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr int kRandMax = 32767;

int rand();
void srand(uint32_t seed);
// The one seeding rule of the program: whoever seeds the shared generator at start-up seeds it from
// the operating system's random source, so no two runs draw the same loot, variants or layouts.
// Tests and replays that need a known sequence call srand themselves afterwards.
// Returns false only when the source fails (the state is then left as it was).
bool SeedRandFromSystem();

// Fills `size` bytes from the operating system's random source, for keys and secrets.
// Returns false only when the source fails.
bool SecureRandom(void* buffer, size_t size);

} // namespace plat
