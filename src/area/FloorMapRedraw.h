#pragma once
// The editor's two floor-map views redraw when bit 0 of their state byte is set. Floors are relinked
// on whichever thread generates, loads or edits a world, so the state bytes live here as atomics:
// a view marks itself present while it exists and takes its bits when it draws.
#include <cstdint>

constexpr int32_t kFloorMapViews = 2;
constexpr uint8_t kFloorMapRedrawBit = 0x01;

// Slot 0 or 1. A view that goes away sets present to false; its bits are then dropped.
void SetFloorMapViewPresent(int32_t slot, bool present);
// Sets the redraw bit of every present view.
void RequestFloorMapRedraw();
// Returns the view's state bits and clears them.
uint8_t TakeFloorMapViewState(int32_t slot);
