#pragma once
// The senders of the entry task's batches that are built so far: the player-control family's hit
// and status flag batches (507, 508). The other families' batches keep the interface's defaults
// until those families are built. Installed while it exists.
#include "game/flow/EntryBatches.h"

class CProgramEntryBatchSender : public IEntryBatchSender {
public:
    CProgramEntryBatchSender();
    ~CProgramEntryBatchSender() override;
    CProgramEntryBatchSender(const CProgramEntryBatchSender&) = delete;
    CProgramEntryBatchSender& operator=(const CProgramEntryBatchSender&) = delete;

    void SendActionFlagBatch(const std::vector<EntryUnit>& units) override;
    void SendStatusFlagBatch(const std::vector<EntryUnit>& units) override;
};
