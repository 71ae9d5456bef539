#pragma once
// What the entry task collects during a frame and the senders its flush hands each batch to. The
// senders belong to the message families that own the messages; the network's message library
// implements them and installs the sender while the message hub exists; without a sender the
// flush sends nothing. Each sender splits a batch that does not fit one message into several,
// each carrying its own count.
#include <cstdint>
#include <vector>

#include "area/AreaGameServices.h"
#include "game/units/Unit.h"

// A unit named by its id byte and kind bits.
struct EntryUnit {
    uint8_t id = 0;
    int32_t kindBits = 0;
    bool operator==(const EntryUnit&) const = default;
};

// A unit that left: the clients remove it once the countdown (in flushes) has run out.
struct EntryRemovalNotice {
    int32_t kindBits = 0;
    int32_t id = 0;
    int8_t countdown = 0;
};

// One placed-object record: its head word (id byte, then the release mode byte) and its actors.
struct EntryObjectRecord {
    int32_t head = 0;
    std::vector<ActorReference> items;
};

struct EntryUnitValue {
    uint16_t unit = 0;
    uint16_t value = 0;
};

struct EntryEnemyAction {
    uint16_t enemyId = 0;
    UnitActionRecord record;
};

// An enemy's target state as last queued; the sender sends only what changed since it last sent.
struct EntryEnemyState {
    uint8_t id = 0;
    uint8_t first = 0;
    uint8_t second = 0;
};

class IEntryBatchSender {
public:
    virtual ~IEntryBatchSender() = default;
    // Entry-object family.
    virtual void SendObjectRecords(const std::vector<EntryObjectRecord>&) = 0; // 313
    virtual void SendRemovalNotices(const std::vector<EntryRemovalNotice>&) = 0; // 455, to all clients
    virtual void SendObjectStates(const std::vector<ActorReference>&) = 0; // 400
    // Enemy-control family.
    virtual void SendChangedStatus(const std::vector<EntryUnit>&) = 0; // 527
    virtual void SendUnitValues(const std::vector<EntryUnitValue>&) = 0; // 315
    virtual void SendEnemyActions(const std::vector<EntryEnemyAction>&) = 0; // 316
    virtual void SendDefeatedIds(const std::vector<uint8_t>&) = 0; // 347
    // Sends the entries whose states changed since the enemy last sent them and remembers them.
    virtual void SendEnemyStates(const std::vector<EntryEnemyState>&) = 0; // 344
    // Removes the ids it sent.
    virtual void SendNewEnemyIds(std::vector<uint8_t>&) = 0; // 345
    // The actor-notice lists: the sender picks the units that qualify.
    virtual void SendActorNotices(const std::vector<EntryUnit>&) = 0; // 499
    virtual void SendActorNoticesAll(const std::vector<EntryUnit>&) = 0; // 500
    // Player-control family, to the party.
    virtual void SendActionFlagBatch(const std::vector<EntryUnit>& units) = 0; // 507
    virtual void SendStatusFlagBatch(const std::vector<EntryUnit>& units) = 0; // 508
    // Info family: one unit's status (523) or profile (525) to all clients.
    virtual void SendActorStatus(CUnit&) = 0;
    virtual void SendActorProfile(CUnit&) = 0;
};

inline IEntryBatchSender* g_pEntryBatchSender = nullptr;
