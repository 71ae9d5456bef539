#pragma once
// Events placed on the worlds of an area. Saving the area in the editor may roll an event onto a
// world (at most one roll every two minutes, at most one hit an hour); at start-up two passes over
// each saved area move events off worlds of field type 11 and now and then to another world of the
// same level class. An event is the world's 32-byte block of four (event id, value) pairs.
#include <cstdint>
#include <functional>
#include <string>

class CAreaData;
class CWorldData;

// The timed-event state of the process (interface thread only).
struct WorldEventState {
    uint32_t lastRoll = 0;
    uint32_t lastHit = 0;
    bool paused = false;
};
WorldEventState& TheWorldEventState();
// The millisecond clock of the rolls; the system clock unless replaced (null restores it).
void SetWorldEventClock(std::function<uint32_t()> clock);

constexpr int32_t kWeightSlots = 100;
struct WeightTable {
    int32_t slot[kWeightSlots];
};
void ClearWeightTable(WeightTable& table);
// Places `value` count times, each at a random slot or, when that one is taken, the first free one.
void AddWeightedValue(WeightTable& table, int32_t value, int32_t count);

bool IsEventCandidate(const CWorldData& world);
bool IsLowLevelEventWorld(const CWorldData& world);
bool IsHighLevelEventWorld(const CWorldData& world);
bool HasType11Event(const CWorldData& world);

// The editor's save: the index of the world that received an event, or -1.
int32_t RollWorldEvent(CAreaData& area);
void FillWorldEventBlock(CWorldData& world);

// The start-up passes. Each posts its operator notices to the UI queue.
// True when a world of field type 11 held an event.
bool MigrateType11Events(CAreaData& area);
// True when an event moved.
bool MoveRandomWorldEvent(CAreaData& area);

// The world's display name: text 615 over its three word texts, bounded; empty when a word is
// missing.
std::string FormatEventWorldName(const CAreaData& area, const CWorldData& world);
