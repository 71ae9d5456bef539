#pragma once
// The entry task (id 10014): made frozen by the first area change and re-initialised by every
// later one; it stays frozen until every active player has reported its arrival in the new area,
// so that nothing is sent to a client still loading. Its batches come with the units.
#include <cstdint>

#include "app/Task.h"

class CTaskEntry : public CTask {
public:
    CTaskEntry();
    ~CTaskEntry() override;
    void OnCreate() override;
    // Called when the task goes and, directly, by every move of the party.
    void OnDelete() override;

    // Expects the active players' arrivals and freezes the task until they are in.
    void ResetArrivals();
    // One arrival report; the task runs once every expected player has reported.
    void OnArrival(uint16_t clientId);

    uint8_t expectedArrivals = 0;
    uint8_t arrivals = 0;
    int32_t deleteCalls = 0;
};

extern CTaskEntry* g_pTaskEntry;
// Set when the next entry keeps the record items it has (consumed by OnCreate).
extern bool g_entryKeepList;
CTaskEntry* CreateEntryTask();
