#pragma once
// A small queue of events that reach their unit some frames later (the heal of an absorbed
// element). An event is delivered only to a unit that stayed live and in state 0 the whole time;
// otherwise it is lost. Game thread only.
#include <cstdint>

class CUnit;

inline constexpr int32_t kDelayedEventSlots = 16;
inline constexpr int32_t kDelayedEventFrames = 10;

void ClearDelayedEvents();
// A heal of `value` in 10 frames; dropped when all 16 slots are taken.
void QueueDelayedEvent(CUnit* unit, int32_t value);
// Once a frame.
void UpdateDelayedEvents();
// The rules' per-area state starts again; the game-control task calls it when it starts.
void ResetUnitRules();
