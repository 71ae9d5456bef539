#pragma once
// The entry task (id 10014): made frozen by the first area change and re-initialised by every
// later one; it stays frozen until every active player has reported its arrival in the new area,
// so that nothing is sent to a client still loading. During a frame the simulation only appends
// its updates for the clients to the task's batches; the task sends each non-empty batch once at
// the end of its step, in a fixed order.
#include <cstdint>
#include <vector>

#include "app/Task.h"
#include "game/flow/EntryBatches.h"
#include "game/units/UnitNotices.h"

class CTaskEntry : public CTask, public IUnitEntryNotices {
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

    // The step: the per-frame batches start empty, the actors update, the batches leave.
    void Step();
    void ClearFrameBatches();
    void Flush();

    // Adders.
    void PutKeyedValue(uint8_t id, uint8_t first, uint8_t second);
    void AddUniqueByte(uint8_t id);
    void AddUnitIdOnce(uint8_t unit);
    void AddUnitValue(uint16_t unit, uint16_t value);
    void AddEnemyAction(uint16_t enemyId, const UnitActionRecord& record);
    void AddEnemyAttackAction(uint16_t enemyId, const UnitActionRecord& record);
    void AddHitUnit(const EntryUnit& unit);
    void AddStatusUnit(const EntryUnit& unit);
    void AddStatusReport(const EntryUnit& unit);
    void AddProfileReport(const EntryUnit& unit);
    void AddTargetUnit(const EntryUnit& unit);
    void AddRemovalNotice(const EntryUnit& unit, int8_t countdown);
    void AddActorNotice(int32_t id, int32_t kindBits, int8_t countdown);
    // The two actor-notice lists of the enemy-control family: 499 names the listed units that are
    // registered and not in their normal state, 500 every listed unit that is registered.
    void AddNotice499(const EntryUnit& unit);
    void AddNotice500(const EntryUnit& unit);
    void AddSpawnedActor(const ActorReference& actor);
    void RemoveSpawnedActor(const ActorReference& actor);
    void AddObjectState(const ActorReference& actor);
    void AddEnemyToAreaPool(int32_t enemy);
    // Placed-object records: the head's first byte is the record's id, its second byte the release
    // mode, which each item sets (2 for an enemy, 6 for a placed object).
    void BeginRecord(int32_t head);
    void AddRecordItem(int32_t kind, const ActorReference& actor);
    void EndRecord();
    void ClearRecordItems();
    uint8_t RecordMode() const { return static_cast<uint8_t>(recordHead >> 8); }

    // The units' notices: a stagger begun by a hit, a stagger gauge refilled, and the timers that
    // are about to run out.
    void QueueStaggerNotice(CUnit& unit) override;
    void QueueStaggerRecovery(CUnit& unit) override;
    void AddModifierNotice(CUnit& unit) override;
    void AddStatusNotice(CUnit& unit) override;

    std::vector<int32_t> enemyPool;
    int32_t recordHead = 0;
    std::vector<ActorReference> recordItems;
    std::vector<EntryObjectRecord> objectRecords;
    std::vector<ActorReference> spawnedActors;
    std::vector<EntryUnitValue> unitValues;
    std::vector<EntryEnemyAction> enemyActions;
    std::vector<uint8_t> unitIds;
    std::vector<EntryRemovalNotice> removalNotices;
    std::vector<ActorReference> objectStates;
    std::vector<EntryEnemyState> enemyStates;
    std::vector<uint8_t> newEnemyIds;
    std::vector<EntryUnit> hitUnits;
    std::vector<EntryUnit> statusUnits;
    std::vector<EntryUnit> statusReports;
    std::vector<EntryUnit> profileReports;
    std::vector<EntryUnit> targetUnits;
    std::vector<EntryUnit> notices499;
    std::vector<EntryUnit> notices500;

    uint8_t expectedArrivals = 0;
    uint8_t arrivals = 0;
    int32_t deleteCalls = 0;

private:
    void FlushRemovalNotices(IEntryBatchSender& sender);
    void FlushReports(std::vector<EntryUnit>& reports, void (IEntryBatchSender::*send)(CUnit&));
};

extern CTaskEntry* g_pTaskEntry;
// Set when the next entry keeps the record items it has (consumed by OnCreate).
extern bool g_entryKeepList;
CTaskEntry* CreateEntryTask();
