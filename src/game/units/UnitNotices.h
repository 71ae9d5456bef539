#pragma once
// Where the units' status rules report a change the clients must hear of. The entry task collects
// enemy and boss notices into its outgoing batches; the info family sends a player's notices at
// once. Each installs its sink while it exists; a null pointer means there is no one to tell, and
// the rules then send nothing.
#include <cstdint>

class CUnit;

class IUnitEntryNotices {
public:
    virtual ~IUnitEntryNotices() = default;
    // A hit started the unit's stagger.
    virtual void QueueStaggerNotice(CUnit& unit) = 0;
    // The unit's stagger cooldown ran out and its gauge was refilled.
    virtual void QueueStaggerRecovery(CUnit& unit) = 0;
    // A modifier timer or a status timer is about to run out; each list keeps a unit once.
    virtual void AddModifierNotice(CUnit& unit) = 0;
    virtual void AddStatusNotice(CUnit& unit) = 0;
};

class IUnitInfoNotices {
public:
    virtual ~IUnitInfoNotices() = default;
    // The player's profile notice (a modifier ran out) and status notice (a status timer ran out);
    // the sender sets and later clears the unit's notice bit 2 or 1.
    virtual void SendProfileNotice(CUnit& unit) = 0;
    virtual void SendStatusNotice(CUnit& unit) = 0;
};

// Installed by the entry task and by the message hub's info family while they exist.
inline IUnitEntryNotices* g_pUnitEntryNotices = nullptr;
inline IUnitInfoNotices* g_pUnitInfoNotices = nullptr;
