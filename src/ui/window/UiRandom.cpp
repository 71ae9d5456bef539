/*
 * Keeps one generator state per thread; Rand advances it and SeedRand overwrites it.
 */
#include "ui/window/UiRandom.h"

namespace ui {

namespace {

thread_local uint32_t t_state = 1;

} // namespace

int32_t Rand()
{
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int32_t>((t_state >> 16) & 0x7FFF);
}

void SeedRand(uint32_t seed)
{
    t_state = seed;
}

} // namespace ui
