#pragma once
// A party skill (ids 304-339) plays as a timeline: at the first step of its skill instance the
// skill's step table becomes a list of timed events (step markers, hits, the end), and every later
// step carries out the events whose frame has come. Hits are dealt from the party's initiator with
// the summed stats of the whole party, which the damage rules read while a hit is applied.
// One timeline exists at a time; the SKILL task makes its state and steps it.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/records/GameRecords.h"
#include "game/skills/ActionRecord.h"

class CUnit;

inline constexpr int32_t kTimelineEventCapacity = 128;
inline constexpr int32_t kTimelineHit = '$';     // 36
inline constexpr int32_t kTimelineControl = ','; // 44
inline constexpr int32_t kTimelineEnd = '-';     // 45
inline constexpr int32_t kTimelineSpellMarker = 2;
inline constexpr int32_t kTimelineLongSpellMarker = 16;
// Frames after the last step before the timeline ends.
inline constexpr int32_t kTimelineTail = 80;

// What the timeline needs of the skill instance that plays it; the SKILL task's instance
// implements it.
class ITimelinePlayer {
public:
    virtual ~ITimelinePlayer() = default;
    virtual int32_t TimelineSkillId() const = 0;
    // The instance's frame counter (0 at its first step).
    virtual int32_t TimelineFrame() const = 0;
    virtual ActionRecord& TimelineAction() = 0;
    // The instance is done: with a user in mode 0 or 2 the hold tick goes off and the user's skill
    // id and phase are cleared; the SKILL task's party-skill running flag is cleared and its
    // pending party-skill id becomes 0.
    virtual void FinishTimeline() = 0;
    // One hit of the party skill from `initiator` with the working record, the instance's action
    // record and its bonus flag.
    virtual void ApplyTimelineHit(CUnit& initiator, const SkillRecord& working) = 0;
};

// One timed event. Markers and hits use the step fields; the rest keep their initial values.
struct TimelineEvent {
    int32_t frame = 0;
    int32_t kind = 0;
    bool consumed = false;
    int32_t value = -1;
    int32_t flags = -1;        // a hit's element bit | 2; a marker's element
    int32_t mode = -1;         // 2 or 4
    int32_t markerClass = -1;  // 1: the value is a player key; 2: the first target id
    int32_t markerValue = -1;
    int32_t power = -1;
    std::array<int32_t, 6> values{-1, -1, -1, -1, -1, -1};
    std::function<void()> control; // kind ','
};

struct TimelineState {
    float targetSize = 0.0f;
    float targetRadius = 0.0f;
    ITimelinePlayer* instance = nullptr;
    uint8_t inHit = 0;
    std::optional<SkillRecord> working;
    // Stats 0-7 (A) and 8-13 (B) summed over the active players, kept in one block so the damage
    // rules can read them as a unit's stats.
    std::array<int16_t, 16> partyStats{};
    int32_t eventCapacity = kTimelineEventCapacity;
};

// The state exists from the SKILL task's creation until its deletion.
void CreateTimelineState();
void DeleteTimelineState();
TimelineState* GetTimelineState();

void StartActionTimeline(ITimelinePlayer& instance);
void UpdateActionTimeline(ITimelinePlayer& instance);
void EndActionTimeline(ITimelinePlayer& instance);

// Append an event; a negative argument leaves its field at the initial value. Null when the table
// already holds 128 events: the event is dropped.
TimelineEvent* AddTimelineEvent(int32_t frame, int32_t kind, int32_t value);
TimelineEvent* AddTimelineStepEvent(int32_t frame, int32_t kind, int32_t element, int32_t mode);

void SetTimelineAbort(uint8_t flag);
uint8_t IsTimelineHitActive();
// Null while no timeline state exists.
const int16_t* GetPartyStatsA();
const int16_t* GetPartyStatsB();
// All 0 but the slot of the element bit (0x4 slot 0 ... 0x80 slot 5), which takes the skill
// record's value of that slot.
std::array<int32_t, 6> GetStepModifiers(int32_t skillId, int32_t elementBit);
// Frees the working record copy and every event.
void ClearTimelineEvents();

// The pending events in table order, and the frame the built events count from.
const std::vector<TimelineEvent>& GetTimelineEvents();
int32_t GetTimelineStartFrame();
