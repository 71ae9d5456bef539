/*
 * Keeps one state word that GameRandom steps through StepRandom109, and that callers can seed and
 * read back.
 */
#include "game/units/GameRandom.h"

#include "area/WorldRandom.h"

namespace {

uint32_t g_gameRandomState = 0;

} // namespace

uint32_t GameRandom(uint32_t n)
{
    return StepRandom109(g_gameRandomState, n);
}

void SeedGameRandom(uint32_t state)
{
    g_gameRandomState = state;
}

uint32_t GetGameRandomState()
{
    return g_gameRandomState;
}
