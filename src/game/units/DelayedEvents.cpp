/*
 * Holds delayed heals in a fixed table of slots. QueueDelayedEvent fills the first free slot, each
 * UpdateDelayedEvents call counts a slot down and applies its heal when the count reaches zero,
 * and ClearDelayedEvents empties every slot.
 */
#include "game/units/DelayedEvents.h"

#include <algorithm>

#include "game/units/Unit.h"
#include "game/units/UnitRegistry.h"

namespace {

struct DelayedEvent {
    CUnit* unit = nullptr; // null: free
    int32_t value = 0;
    int32_t countdown = 0;
};

DelayedEvent g_delayed[kDelayedEventSlots];

} // namespace

void ClearDelayedEvents()
{
    std::fill(std::begin(g_delayed), std::end(g_delayed), DelayedEvent {});
}

void QueueDelayedEvent(CUnit* unit, int32_t value)
{
    for (DelayedEvent& slot : g_delayed) {
        if (slot.unit == nullptr) {
            slot = { unit, value, kDelayedEventFrames };
            return;
        }
    }
}

void UpdateDelayedEvents()
{
    for (DelayedEvent& slot : g_delayed) {
        if (slot.unit == nullptr)
            continue;
        // The unit may be gone by now: the registry is asked before the pointer is touched.
        if (!IsLiveUnit(slot.unit) || slot.unit->state != 0) {
            slot = {};
            continue;
        }
        // With a count of 10, the heal lands on the tenth update after it was queued.
        if (--slot.countdown > 0)
            continue;
        CUnit* unit = slot.unit;
        int16_t value = static_cast<int16_t>(std::clamp<int32_t>(slot.value, INT16_MIN, INT16_MAX));
        // The slot is freed before the heal is applied, so a queue made during ApplyEvent finds it
        // free.
        slot = {};
        unit->ApplyEvent(unit, kEventHeal, value, 0, 0);
    }
}

void ResetUnitRules()
{
    ClearDelayedEvents();
}
