/*
 * Keeps the area generator's state and a draw count in two file globals; AreaRandom steps the
 * state through StepRandom109, and the setters restore state and count separately.
 */
#include "area/AreaRandom.h"

#include "area/WorldRandom.h"

namespace {

uint32_t g_state = 13;
uint32_t g_calls = 0;

} // namespace

uint32_t AreaRandom(uint32_t n)
{
    ++g_calls;
    return StepRandom109(g_state, n);
}

uint32_t GetAreaRandomState() { return g_state; }

void SeedAreaRandom(uint32_t state)
{
    g_state = state;
    g_calls = 0;
}

void SetAreaRandomState(uint32_t state) { g_state = state; }

uint32_t GetAreaRandomCalls() { return g_calls; }

void ResetAreaRandomCalls() { g_calls = 0; }

void SetAreaRandomCalls(uint32_t calls) { g_calls = calls; }
