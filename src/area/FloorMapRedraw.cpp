/*
 * Keeps a presence flag and a state byte for each floor-map view as atomics: a request sets the
 * redraw bit only on present views, and a view swaps its bits out for zero when it draws.
 */
#include "area/FloorMapRedraw.h"

#include <atomic>

namespace {

std::atomic<bool> g_present[kFloorMapViews];
std::atomic<uint8_t> g_state[kFloorMapViews];

} // namespace

void SetFloorMapViewPresent(int32_t slot, bool present)
{
    if (slot < 0 || slot >= kFloorMapViews)
        return;
    g_present[slot].store(present);
    if (!present)
        g_state[slot].store(0);
}

void RequestFloorMapRedraw()
{
    for (int32_t i = 0; i < kFloorMapViews; ++i)
        if (g_present[i].load())
            g_state[i].fetch_or(kFloorMapRedrawBit);
}

uint8_t TakeFloorMapViewState(int32_t slot)
{
    if (slot < 0 || slot >= kFloorMapViews)
        return 0;
    return g_state[slot].exchange(0);
}
