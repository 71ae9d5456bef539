#pragma once
// The senders of the entry task's batches that are built so far: the entry-object family's records,
// removal notices and object states, the player-control family's hit and status flag batches (507,
// 508), the enemy-control family's batches and the info family's status and profile reports.
// Installed while it exists.
#include "game/flow/EntryBatches.h"

class CProgramEntryBatchSender : public IEntryBatchSender {
public:
    CProgramEntryBatchSender();
    ~CProgramEntryBatchSender() override;
    CProgramEntryBatchSender(const CProgramEntryBatchSender&) = delete;
    CProgramEntryBatchSender& operator=(const CProgramEntryBatchSender&) = delete;

    void SendActionFlagBatch(const std::vector<EntryUnit>& units) override;
    void SendStatusFlagBatch(const std::vector<EntryUnit>& units) override;

    void SendObjectRecords(const std::vector<EntryObjectRecord>& records) override;
    void SendRemovalNotices(const std::vector<EntryRemovalNotice>& notices) override;
    void SendObjectStates(const std::vector<ActorReference>& references) override;

    void SendChangedStatus(const std::vector<EntryUnit>& units) override;
    void SendUnitValues(const std::vector<EntryUnitValue>& values) override;
    void SendEnemyActions(const std::vector<EntryEnemyAction>& actions) override;
    void SendDefeatedIds(const std::vector<uint8_t>& ids) override;
    void SendEnemyStates(const std::vector<EntryEnemyState>& states) override;
    void SendNewEnemyIds(std::vector<uint8_t>& ids) override;
    void SendActorStatus(CUnit& unit) override;
    void SendActorProfile(CUnit& unit) override;
    void SendActorNotices(const std::vector<EntryUnit>& units) override;
    void SendActorNoticesAll(const std::vector<EntryUnit>& units) override;
};
