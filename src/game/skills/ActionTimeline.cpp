/*
 * Builds and plays the timed event list of a party skill and keeps the shared state its hits read.
 * StartActionTimeline turns the skill's step table into markers, hits and a closing end event, all
 * counted from a start frame. UpdateActionTimeline then fires, once each, every event whose frame
 * the instance's counter has reached, and erases the fired ones. A hit event rebuilds a working
 * copy of the skill record from the event's flags, power and values and hands it to the instance
 * while the in-hit flag is raised. All functions share one static block holding the state, the
 * event table, the abort flag and the start frame, so only one timeline plays at a time.
 */
#include "game/skills/ActionTimeline.h"

#include <iterator>
#include <memory>

#include "area/StaticTables.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/skills/SkillRules.h"
#include "game/units/UnitLookup.h"

namespace {

// Party skill ids below this value build mode-2 events with entries counted from kFirstPartySkill;
// ids from this value on build mode-4 events with entries counted from here. E.g. skill 330 gets
// mode 4 and entry 8, so weapon steps; skill 335 gets entry 13, so spell steps.
constexpr int32_t kSecondHalf = 322;
// Chosen when every client slot has an active player; otherwise the short start frame applies.
constexpr int32_t kStartFrameFull = 343;
constexpr int32_t kStartFrameShort = 283;
// Offset of the B stats inside partyStats, so B covers entries 8-13, and entries 14-15 stay 0.
constexpr int32_t kStatsA = 8;
constexpr int32_t kPartyStatCount = 14;
constexpr int32_t kTargetEnemy = 2;
constexpr int32_t kMarkerPlayer = 1;
constexpr int32_t kMarkerTarget = 2;
// Extra delays of the three target markers of a mode-4 spell: start+0, start+80 and start+240.
constexpr std::array<int32_t, 3> kLongMarkerDelay{0, 80, 240};

struct TimelineData {
    std::unique_ptr<TimelineState> state;
    std::vector<TimelineEvent> events;
    uint8_t abort = 0;
    int32_t startFrame = 0;
};

// Created on first use and shared by every function here; the state inside exists only between
// CreateTimelineState and DeleteTimelineState.
TimelineData& Data()
{
    static TimelineData data;
    return data;
}

// The families that move the whole party between places; a pending one ends a party skill.
bool IsPartyMoveFamily(int32_t family)
{
    return family == 0x7012 || family == 0x7018 || family == 0x7019 || family == 0x7021 || family == 0x7022;
}

// Answers -1 when the action lists no target.
int32_t FirstTargetId(ITimelinePlayer& instance)
{
    const ActionRecord& action = instance.TimelineAction();
    return action.targetCount > 0 ? action.targetIds[0] : -1;
}

// The hit's flags are the step's element bit with bit 1 added. E.g. step index 3 gives bit 8 and
// flags 10, and GetStepModifiers then fills only slot 1 and zeroes the rest, replacing the -1
// defaults. Index 0 or 1 matches no slot, so all six values become 0.
void AddHit(int32_t frame, int32_t skillId, const SkillStep& step, int32_t mode)
{
    int32_t bit = 1 << step.index;
    if (TimelineEvent* hit = AddTimelineStepEvent(frame, kTimelineHit, bit | 2, mode)) {
        hit->power = step.value;
        auto modifiers = GetStepModifiers(skillId, bit);
        std::copy(modifiers.begin(), modifiers.end(), hit->values.begin());
    }
}

// For each step this adds one target marker at the start frame plus the step's frame offset. It
// then adds a hit at each offset that GetStepHitFrame gives for successive i, until that call
// answers negative. Answers the start frame plus the table length, and the end event is placed
// after that frame.
int32_t BuildWeaponSteps(ITimelinePlayer& instance, int32_t mode)
{
    uint16_t count = 0;
    uint16_t length = 0;
    int32_t skillId = instance.TimelineSkillId();
    const SkillStep* steps = GetSkillStepTable(skillId, &count, &length);
    int32_t start = Data().startFrame;
    for (int32_t s = 0; steps != nullptr && s < count; ++s) {
        const SkillStep& step = steps[s];
        int32_t at = start + step.frameOffset;
        // A null marker means the table is full; the step's hits are still tried and are dropped
        // the same way.
        if (TimelineEvent* marker = AddTimelineStepEvent(at, step.kind, step.index, mode)) {
            marker->markerClass = kMarkerTarget;
            marker->markerValue = FirstTargetId(instance);
        }
        for (int32_t i = 0;; ++i) {
            int32_t f = GetStepHitFrame(step.kind, step.index, mode, i);
            if (f < 0)
                break;
            AddHit(at + f, skillId, step, mode);
        }
    }
    return start + length;
}

// Three player markers are always made at the start frame, one per client slot 0-2, each carrying
// the element of the step with the same number. A slot past the end of the table leaves the
// marker's element at -1, and an empty slot gives player key -1. Mode 4 adds three target markers
// at the delays above. Each step then gets one hit at the start frame plus its frame offset.
int32_t BuildSpellSteps(ITimelinePlayer& instance, int32_t mode)
{
    uint16_t count = 0;
    uint16_t length = 0;
    int32_t skillId = instance.TimelineSkillId();
    const SkillStep* steps = GetSkillStepTable(skillId, &count, &length);
    int32_t start = Data().startFrame;
    auto element = [&](int32_t s) { return steps != nullptr && s < count ? int32_t { steps[s].index } : -1; };
    CClientManager& clients = GetClientManager();
    for (int32_t s = 0; s < 3; ++s) {
        if (TimelineEvent* marker = AddTimelineStepEvent(start, kTimelineSpellMarker, element(s), mode)) {
            CPlayer* player = clients.GetActivePlayerBySlot(s);
            marker->markerClass = kMarkerPlayer;
            marker->markerValue = player != nullptr ? int32_t { player->playerKey } : -1;
        }
    }
    if (mode == 4) {
        for (int32_t s = 0; s < 3; ++s) {
            int32_t at = start + kLongMarkerDelay[s];
            if (TimelineEvent* marker = AddTimelineStepEvent(at, kTimelineLongSpellMarker, element(s), mode)) {
                marker->markerClass = kMarkerTarget;
                marker->markerValue = FirstTargetId(instance);
            }
        }
    }
    for (int32_t s = 0; steps != nullptr && s < count; ++s)
        AddHit(start + steps[s].frameOffset, skillId, steps[s], mode);
    return start + length;
}

// Zeroes all 16 entries, then adds the first 14 effective stats of each active player whose unit
// has a player record; players without one add nothing. The cast narrows each running sum to
// int16_t.
void SumPartyStats(TimelineState& state)
{
    state.partyStats.fill(0);
    CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        const CharacterRecord* record = player != nullptr && player->unit != nullptr ? player->unit->PlayerRecord() : nullptr;
        if (record == nullptr)
            continue;
        for (int32_t k = 0; k < kPartyStatCount; ++k)
            state.partyStats[k] = static_cast<int16_t>(state.partyStats[k] + record->effectiveStats[k]);
    }
}

// Does nothing without state, a leader unit or a skill record. emplace rebuilds the working record
// from the table record on every hit, so one hit's flags, power and values never carry into the
// next. inHit is 1 only while ApplyTimelineHit runs, and that is what IsTimelineHitActive reports.
void ApplyHitEvent(ITimelinePlayer& instance, const TimelineEvent& event)
{
    TimelineState* state = GetTimelineState();
    CPlayer* leader = GetClientManager().leader;
    CUnit* initiator = leader != nullptr ? leader->unit : nullptr;
    const SkillRecord* record = GetSkillRecord(instance.TimelineSkillId());
    if (state == nullptr || initiator == nullptr || record == nullptr)
        return;
    SkillRecord& working = state->working.emplace(*record);
    working.flags = static_cast<uint32_t>(event.flags);
    working.power = static_cast<int16_t>(event.power);
    for (size_t i = 0; i < std::size(working.values); ++i)
        working.values[i] = static_cast<int16_t>(event.values[i]);
    state->inHit = 1;
    instance.ApplyTimelineHit(*initiator, working);
    state->inHit = 0;
}

} // namespace

// Repeated calls keep the existing state.
void CreateTimelineState()
{
    if (!Data().state)
        Data().state = std::make_unique<TimelineState>();
}

void DeleteTimelineState()
{
    Data().state.reset();
}

TimelineState* GetTimelineState()
{
    return Data().state.get();
}

// The event table is emptied and reserved to capacity even when no state exists; without state
// nothing else happens. For every skill this sets the working record, the target size and radius,
// the party stats, the instance pointer and the start frame, but only party skills build events.
// The end event sits kTimelineTail frames after the last built frame.
void StartActionTimeline(ITimelinePlayer& instance)
{
    TimelineData& data = Data();
    data.events.clear();
    data.events.reserve(kTimelineEventCapacity);
    TimelineState* state = data.state.get();
    if (state == nullptr)
        return;
    int32_t skillId = instance.TimelineSkillId();
    if (const SkillRecord* record = GetSkillRecord(skillId))
        state->working = *record;
    state->targetSize = 0.0f;
    state->targetRadius = 0.0f;
    if (CUnit* target = FindUnitByTargetType(FirstTargetId(instance), kTargetEnemy)) {
        const CombatRecord* type = target->EnemyType();
        if (type == nullptr)
            type = target->BossType();
        if (type != nullptr) {
            state->targetSize = type->collisionHeight;
            state->targetRadius = type->collisionRadius;
        }
    }
    SumPartyStats(*state);
    state->instance = &instance;
    data.startFrame = GetClientManager().ActiveCount() == CClientManager::kSlots ? kStartFrameFull : kStartFrameShort;
    if (skillId < kFirstPartySkill || skillId > kLastPartySkill)
        return;
    int32_t mode = skillId < kSecondHalf ? 2 : 4;
    int32_t entry = skillId - (skillId < kSecondHalf ? kFirstPartySkill : kSecondHalf);
    int32_t length = entry < 10 ? BuildWeaponSteps(instance, mode) : BuildSpellSteps(instance, mode);
    AddTimelineEvent(length + kTimelineTail, kTimelineEnd, -1);
}

// Order matters. A pending party-move family ends the timeline before anything else. Frame 0
// builds the events and clears any abort set earlier, and an abort that is still set then ends the
// timeline without firing events. Otherwise every unconsumed event whose frame is at or before the
// current frame fires in table order, and the walk stops at the end event.
void UpdateActionTimeline(ITimelinePlayer& instance)
{
    TimelineData& data = Data();
    if (IsPartyMoveFamily(GetClientManager().partyFamily)) {
        EndActionTimeline(instance);
        return;
    }
    if (instance.TimelineFrame() == 0) {
        StartActionTimeline(instance);
        data.abort = 0;
    }
    if (data.abort != 0) {
        EndActionTimeline(instance);
        data.abort = 0;
        return;
    }
    int32_t frame = instance.TimelineFrame();
    bool ended = false;
    // Index-based: a control function may append events while the table is walked.
    for (size_t i = 0; i < data.events.size() && !ended; ++i) {
        if (data.events[i].consumed || data.events[i].frame > frame)
            continue;
        // Marked before acting, so an event stays fired, and events its hit or control appends
        // with a due frame are reached later in the same walk.
        data.events[i].consumed = true;
        int32_t kind = data.events[i].kind;
        if (kind == kTimelineHit) {
            TimelineEvent hit = data.events[i];
            ApplyHitEvent(instance, hit);
        } else if (kind == kTimelineControl && data.events[i].control) {
            // The callable is copied before the call so it stays alive even if the control empties
            // the table.
            auto control = data.events[i].control;
            control();
        } else if (kind == kTimelineEnd) {
            ended = true;
        }
    }
    if (ended) {
        EndActionTimeline(instance);
        return;
    }
    // Erasing only after the walk keeps the indices stable while events fire.
    std::erase_if(data.events, [](const TimelineEvent& event) { return event.consumed; });
}

// FinishTimeline runs first; the events, the working copy, the instance link, the in-hit flag and
// the abort flag are then reset, with or without state.
void EndActionTimeline(ITimelinePlayer& instance)
{
    TimelineData& data = Data();
    instance.FinishTimeline();
    data.events.clear();
    if (data.state) {
        data.state->working.reset();
        data.state->instance = nullptr;
        data.state->inHit = 0;
    }
    data.abort = 0;
}

// A frame of -1 keeps frame 0, so the event is due at the next update. Once StartActionTimeline
// has reserved capacity, appending up to the limit does not move events already in the table.
TimelineEvent* AddTimelineEvent(int32_t frame, int32_t kind, int32_t value)
{
    TimelineData& data = Data();
    if (static_cast<int32_t>(data.events.size()) >= kTimelineEventCapacity)
        return nullptr;
    TimelineEvent& event = data.events.emplace_back();
    if (frame >= 0)
        event.frame = frame;
    if (kind >= 0)
        event.kind = kind;
    if (value >= 0)
        event.value = value;
    return &event;
}

TimelineEvent* AddTimelineStepEvent(int32_t frame, int32_t kind, int32_t element, int32_t mode)
{
    // The value field becomes 0 instead of -1; a negative element or mode keeps flags or mode at
    // -1.
    TimelineEvent* event = AddTimelineEvent(frame, kind, 0);
    if (event == nullptr)
        return nullptr;
    if (element >= 0)
        event->flags = element;
    if (mode >= 0)
        event->mode = mode;
    return event;
}

// Read only by UpdateActionTimeline, whose frame-0 start clears it.
void SetTimelineAbort(uint8_t flag)
{
    Data().abort = flag;
}

uint8_t IsTimelineHitActive()
{
    const TimelineState* state = GetTimelineState();
    return state != nullptr ? state->inHit : 0;
}

const int16_t* GetPartyStatsA()
{
    TimelineState* state = GetTimelineState();
    return state != nullptr ? state->partyStats.data() : nullptr;
}

const int16_t* GetPartyStatsB()
{
    TimelineState* state = GetTimelineState();
    // Entries 8-13 of the same block; the pointer is valid only as long as the state exists.
    return state != nullptr ? state->partyStats.data() + kStatsA : nullptr;
}

// Only a bit equal to 0x4 shifted by the slot number matches, so a combined bit such as 0xC fills
// nothing. E.g. bit 0x10 gives slot 2 the record's value of slot 2. Without a record all six stay
// 0.
std::array<int32_t, 6> GetStepModifiers(int32_t skillId, int32_t elementBit)
{
    std::array<int32_t, 6> out{};
    const SkillRecord* record = GetSkillRecord(skillId);
    for (int32_t slot = 0; slot < 6 && record != nullptr; ++slot) {
        if (elementBit == (0x4 << slot))
            out[slot] = record->values[slot];
    }
    return out;
}

// Unlike EndActionTimeline, this leaves the instance link, the in-hit flag and the abort flag as
// they are.
void ClearTimelineEvents()
{
    TimelineData& data = Data();
    data.events.clear();
    if (data.state)
        data.state->working.reset();
}

const std::vector<TimelineEvent>& GetTimelineEvents()
{
    return Data().events;
}

int32_t GetTimelineStartFrame()
{
    return Data().startFrame;
}
