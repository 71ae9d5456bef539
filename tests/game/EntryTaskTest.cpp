// The entry task's batches: what each adder keeps, the order of one flush, the removal notices'
// countdown, the arrival gate and what a deletion empties.
#include <string>
#include <vector>

#include "PartyFixture.h"
#include "game/flow/EntryTask.h"

namespace game_test {
namespace {

// Each batch it is handed, as "code:entries".
class RecordingBatchSender : public IEntryBatchSender {
public:
    void SendObjectRecords(const std::vector<EntryObjectRecord>& b) override { Add(313, b.size()); }
    // Actor notice batches are not recorded, so no code for them appears in the expected lists.
    void SendActorNotices(const std::vector<EntryUnit>&) override { }
    void SendActorNoticesAll(const std::vector<EntryUnit>&) override { }
    // Removal notices also list their ids, so a test can tell which notice left in which flush.
    void SendRemovalNotices(const std::vector<EntryRemovalNotice>& b) override
    {
        std::string ids;
        for (const EntryRemovalNotice& n : b)
            ids += " " + std::to_string(n.id);
        sent.push_back("455:" + std::to_string(b.size()) + ids);
    }
    void SendObjectStates(const std::vector<ActorReference>& b) override { Add(400, b.size()); }
    void SendChangedStatus(const std::vector<EntryUnit>& b) override { Add(527, b.size()); }
    void SendUnitValues(const std::vector<EntryUnitValue>& b) override { Add(315, b.size()); }
    void SendEnemyActions(const std::vector<EntryEnemyAction>& b) override { Add(316, b.size()); }
    void SendDefeatedIds(const std::vector<uint8_t>& b) override { Add(347, b.size()); }
    void SendEnemyStates(const std::vector<EntryEnemyState>& b) override { Add(344, b.size()); }
    void SendNewEnemyIds(std::vector<uint8_t>& b) override
    {
        Add(345, b.size());
        b.clear(); // the family's sender removes what it sent
    }
    void SendActionFlagBatch(const std::vector<EntryUnit>& b) override { Add(507, b.size()); }
    void SendStatusFlagBatch(const std::vector<EntryUnit>& b) override { Add(508, b.size()); }
    // Status and profile reports go one unit per call and are recorded with the unit's idByte, so
    // 525:2 means unit 2, not two entries.
    void SendActorStatus(CUnit& unit) override { sent.push_back("523:" + std::to_string(unit.idByte)); }
    void SendActorProfile(CUnit& unit) override { sent.push_back("525:" + std::to_string(unit.idByte)); }

    // Hands over everything recorded and empties the record, so each check sees only what was sent
    // since the last Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(sent);
        return out;
    }

private:
    void Add(int code, size_t n) { sent.push_back(std::to_string(code) + ":" + std::to_string(n)); }
    std::vector<std::string> sent;
};

class EntryTaskTest : public PartyTest {
protected:
    // The recording sender is installed before the task is created and removed again before the
    // party fixture is torn down.
    void SetUp() override
    {
        PartyTest::SetUp();
        g_pEntryBatchSender = &batches;
        entry = CreateEntryTask();
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override
    {
        g_pEntryBatchSender = nullptr;
        PartyTest::TearDown();
    }

    RecordingBatchSender batches;
    CTaskEntry* entry = nullptr;
};

TEST_F(EntryTaskTest, OneFlushSendsEveryBatchInItsOrderAndKeepsOnlyTheLastingOnes)
{
    // The first field of an EntryUnit is the key a player holds, which the status and profile
    // reports send as the idByte.
    const EntryUnit player { 1, 7 };
    const ActorReference actor { 1, 4, 4 };
    entry->BeginRecord(9);
    entry->AddRecordItem(1, actor);
    EXPECT_EQ(entry->RecordMode(), 6);
    entry->EndRecord();
    entry->AddTargetUnit({ 3, 0x20 });
    entry->AddHitUnit(player);
    entry->AddStatusUnit(player);
    entry->AddUnitValue(3, 120);
    entry->AddEnemyAction(3, UnitActionRecord {});
    entry->AddUnitIdOnce(3);
    entry->AddActorNotice(3, 0x20, 0);
    entry->PutKeyedValue(3, 1, 2);
    entry->AddUniqueByte(3);
    entry->AddObjectState(actor);
    entry->AddStatusReport(player);
    entry->AddProfileReport({ 2, 7 });
    entry->Flush();
    // One flush sends each filled batch once in this fixed order, with the per-unit status and
    // profile reports last.
    EXPECT_EQ(batches.Take(),
        (std::vector<std::string> { "313:1", "527:1", "507:1", "508:1", "315:1", "316:1", "347:1", "455:1 3",
            "344:1", "345:1", "400:1", "523:1", "525:2" }));

    // The next frame starts its own batches: nothing lasts, not even the enemies' target states (a
    // stale target entry would report an old target again once the enemy forgot its reported pair).
    entry->Step();
    EXPECT_TRUE(batches.Take().empty());

    // Without a message hub nothing leaves and nothing is emptied.
    entry->AddHitUnit(player);
    g_pNetServices = nullptr;
    entry->Flush();
    g_pNetServices = &net;
    EXPECT_TRUE(batches.Take().empty());
    EXPECT_EQ(entry->hitUnits.size(), 1u);
}

TEST_F(EntryTaskTest, HitsAreAllSentWhileReportsKeepAUnitOnce)
{
    // Every queued hit is sent, while status reports keep each unit once: the two status notices
    // for units[0] give a single 523 entry.
    g_pUnitEntryNotices->QueueStaggerNotice(units[0]);
    g_pUnitEntryNotices->QueueStaggerNotice(units[0]);
    g_pUnitEntryNotices->QueueStaggerRecovery(units[1]);
    g_pUnitEntryNotices->AddStatusNotice(units[0]);
    g_pUnitEntryNotices->AddStatusNotice(units[0]);
    g_pUnitEntryNotices->AddModifierNotice(units[1]);
    entry->AddStatusReport({ 9, 7 }); // no player holds key 9
    ASSERT_EQ(entry->hitUnits.size(), 2u);
    EXPECT_EQ(entry->hitUnits[0], (EntryUnit { 1, 7 }));
    EXPECT_EQ(entry->statusUnits, std::vector<EntryUnit> { (EntryUnit { 2, 7 }) });
    entry->Flush();
    // No 523 entry for key 9 appears, since no player holds that key.
    EXPECT_EQ(batches.Take(), (std::vector<std::string> { "507:2", "508:1", "523:1", "525:2" }));
    EXPECT_TRUE(entry->statusReports.empty());
    // The first flush emptied the reports, so a second flush sends nothing.
    entry->Flush();
    EXPECT_TRUE(batches.Take().empty());
}

TEST_F(EntryTaskTest, RemovalNoticesWaitTheirCountdownInWholeFlushes)
{
    entry->AddRemovalNotice({ 5, 0x20 }, 2);
    entry->AddRemovalNotice({ 5, 0x20 }, 0); // the same unit again: ignored
    entry->AddActorNotice(6, 0x20, 1);
    entry->AddActorNotice(7, 0x01, -3);
    entry->AddActorNotice(8, 0x20, 2);
    std::vector<std::string> flushes;
    // A notice with countdown n leaves on flush n + 1, and a negative countdown on the first. So 7
    // (-3) leaves first, 6 (1) second, and 5 and 8 (both 2) together third.
    for (int i = 0; i < 4; ++i) {
        entry->Flush();
        std::vector<std::string> sent = batches.Take();
        flushes.push_back(sent.empty() ? "-" : sent[0]);
    }
    EXPECT_EQ(flushes, (std::vector<std::string> { "455:1 7", "455:1 6", "455:2 5 8", "-" }));
}

TEST_F(EntryTaskTest, TheTaskRunsOnceEveryActivePlayerHasArrived)
{
    entry->ResetArrivals();
    // Resetting expects one arrival per active player, two in this party, and freezes the task
    // until they have come.
    EXPECT_EQ(entry->expectedArrivals, 2);
    entry->OnArrival(1);
    EXPECT_EQ(entry->state, TASK_FROZEN);
    entry->OnArrival(2);
    EXPECT_EQ(entry->state, TASK_RUN);
    // An arrival beyond the expected count is still counted, and the task keeps running.
    entry->OnArrival(2);
    EXPECT_EQ(entry->arrivals, 3);
    EXPECT_EQ(entry->state, TASK_RUN);
    entry->ResetArrivals();
    EXPECT_EQ(entry->state, TASK_FROZEN);
    EXPECT_EQ(entry->arrivals, 0);
}

TEST_F(EntryTaskTest, OnCreateKeepsTheRecordItemsOnlyWhenAsked)
{
    entry->BeginRecord(1);
    entry->AddRecordItem(0, { 0, 2, 2 });
    entry->AddActorNotice(2, 0x20, 5);
    // With the flag set, OnCreate keeps the record items and clears the flag, so the next OnCreate
    // empties them; removal notices are emptied either way.
    g_entryKeepList = true;
    entry->OnCreate();
    EXPECT_FALSE(g_entryKeepList);
    EXPECT_EQ(entry->recordItems.size(), 1u);
    EXPECT_TRUE(entry->removalNotices.empty());
    entry->OnCreate();
    EXPECT_TRUE(entry->recordItems.empty());
}

TEST_F(EntryTaskTest, DeletionDuringAChangeToTheSamePlaceKeepsTheActorSnapshots)
{
    struct Case {
        int32_t phase;
        bool moved;
        bool snapshotsKept;
    } cases[] = { { 5, false, true }, { 5, true, false }, { 4, false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " moved " << c.moved);
        CActorSnapshotLists& snapshots = GetAreaStore()->snapshots;
        snapshots.Lock();
        snapshots.AddToList0();
        snapshots.Unlock();
        modes->phase = c.phase;
        // Kind and prevKind match, so only field against prevField decides whether the change
        // stays in the same place.
        modes->kind = modes->prevKind = 1;
        modes->field = 3;
        modes->prevField = c.moved ? 4 : 3;
        entry->AddSpawnedActor({ 0, 1, 1 });
        // The repeated spawned actor is kept once.
        entry->AddSpawnedActor({ 0, 1, 1 });
        EXPECT_EQ(entry->spawnedActors.size(), 1u);
        entry->AddEnemyToAreaPool(12);
        entry->OnDelete();
        // Spawned actors and the enemy pool are emptied in every case, whatever happens to the
        // snapshots.
        EXPECT_TRUE(entry->spawnedActors.empty());
        EXPECT_TRUE(entry->enemyPool.empty());
        EXPECT_EQ(snapshots.List(0).empty(), !c.snapshotsKept);
        // Clearing here lets the next case start from empty lists.
        snapshots.Clear();
    }
}

} // namespace
} // namespace game_test
