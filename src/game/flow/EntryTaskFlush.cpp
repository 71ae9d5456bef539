// The entry task's frame: the per-frame batches start empty, the actors fill them, and the flush
// sends them in the order the clients expect the messages of one frame.
#include "game/actors/ActorManager.h"
#include "app/services/NetServices.h"
#include "game/flow/EntryTask.h"
#include "game/units/UnitLookup.h"

void CTaskEntry::Step()
{
    ClearFrameBatches();
    TheActorManager().UpdateAll();
    Flush();
}

void CTaskEntry::ClearFrameBatches()
{
    objectRecords.clear();
    unitValues.clear();
    enemyActions.clear();
    unitIds.clear();
}

void CTaskEntry::Flush()
{
    IEntryBatchSender* sender = g_pEntryBatchSender;
    if (!sender || !g_pNetServices || !g_pNetServices->HasMessageHub())
        return;
    if (!objectRecords.empty())
        sender->SendObjectRecords(objectRecords);
    if (!targetUnits.empty())
        sender->SendChangedStatus(targetUnits);
    targetUnits.clear();
    if (!hitUnits.empty())
        sender->SendActionFlagBatch(hitUnits);
    hitUnits.clear();
    if (!statusUnits.empty())
        sender->SendStatusFlagBatch(statusUnits);
    statusUnits.clear();
    if (!unitValues.empty())
        sender->SendUnitValues(unitValues);
    if (!enemyActions.empty())
        sender->SendEnemyActions(enemyActions);
    if (!unitIds.empty())
        sender->SendDefeatedIds(unitIds);
    FlushRemovalNotices(*sender);
    // Emptied once sent: an entry left behind would report an old target again after the enemy lost
    // it and its reported pair was forgotten.
    if (!enemyStates.empty())
        sender->SendEnemyStates(enemyStates);
    enemyStates.clear();
    if (!newEnemyIds.empty())
        sender->SendNewEnemyIds(newEnemyIds);
    if (!objectStates.empty())
        sender->SendObjectStates(objectStates);
    objectStates.clear();
    recordItems.clear();
    FlushReports(statusReports, &IEntryBatchSender::SendActorStatus);
    FlushReports(profileReports, &IEntryBatchSender::SendActorProfile);
    if (!notices499.empty())
        sender->SendActorNotices(notices499);
    notices499.clear();
    if (!notices500.empty())
        sender->SendActorNoticesAll(notices500);
    notices500.clear();
}

// A notice with time left waits another flush; the due ones leave together, the rest keep their
// order.
void CTaskEntry::FlushRemovalNotices(IEntryBatchSender& sender)
{
    std::vector<EntryRemovalNotice> due;
    std::vector<EntryRemovalNotice> waiting;
    for (EntryRemovalNotice notice : removalNotices) {
        if (notice.countdown > 0) {
            --notice.countdown;
            waiting.push_back(notice);
        } else {
            due.push_back(notice);
        }
    }
    removalNotices = std::move(waiting);
    if (!due.empty())
        sender.SendRemovalNotices(due);
}

// A unit gone since it was reported has nothing left to tell.
void CTaskEntry::FlushReports(std::vector<EntryUnit>& reports, void (IEntryBatchSender::*send)(CUnit&))
{
    std::vector<EntryUnit> taken;
    taken.swap(reports);
    for (const EntryUnit& report : taken)
        if (CUnit* unit = FindUnitByKind(static_cast<uint32_t>(report.kindBits), report.id))
            (g_pEntryBatchSender->*send)(*unit);
}
