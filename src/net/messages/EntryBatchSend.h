#pragma once
// The senders of the entry task's batches that are built so far: the player-control family's hit
// and status flag batches (507, 508), the enemy-control family's batches and the info family's
// status and profile reports. The other families' batches keep the interface's defaults until
// those families are built. Installed while it exists.
#include "game/flow/EntryBatches.h"

class CProgramEntryBatchSender : public IEntryBatchSender {
public:
    CProgramEntryBatchSender();
    ~CProgramEntryBatchSender() override;
    CProgramEntryBatchSender(const CProgramEntryBatchSender&) = delete;
    CProgramEntryBatchSender& operator=(const CProgramEntryBatchSender&) = delete;

    void SendActionFlagBatch(const std::vector<EntryUnit>& units) override;
    void SendStatusFlagBatch(const std::vector<EntryUnit>& units) override;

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
