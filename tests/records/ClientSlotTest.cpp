/*
 * Tests for the client slot table and the actor snapshot lists. They check how player slots are
 * taken, released and counted, and how Clear resets a slot. They also check that updates made
 * between Lock and Unlock, on either structure, are never seen half-done by a second thread that
 * takes the same lock.
 */
#include "area/ClientSlot.h"
#include "area/ActorSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ClientSlotTable, TakesReleasesAndCountsPlayerSlotsOnly)
{
    CClientSlotTable table;
    // Player slots are handed out from index 0 upward, so the first two calls get Player(0) and
    // Player(1).
    CClientSlot* a = table.TakePlayerSlot(11);
    CClientSlot* b = table.TakePlayerSlot(12);
    ASSERT_EQ(a, &table.Player(0));
    ASSERT_EQ(b, &table.Player(1));
    EXPECT_EQ(a->inUse, 1u);
    EXPECT_EQ(a->ownerValue, 11u);
    EXPECT_NE(a->connectTime, 0u);
    table.TakeViewerSlot(99);
    // The taken viewer slot is not counted, so only the two player slots show here.
    EXPECT_EQ(table.CountUsed(), 2);
    ASSERT_NE(table.TakePlayerSlot(13), nullptr);
    // The third player slot is the last one: the fourth request gets null, and FindFreeSlot finds
    // nothing either.
    EXPECT_EQ(table.TakePlayerSlot(14), nullptr);
    EXPECT_EQ(table.FindFreeSlot(), nullptr);

    // The viewer slot or a foreign address is not released.
    CClientSlot foreign;
    foreign.inUse = 1;
    table.ReleaseSlot(&table.Viewer());
    table.ReleaseSlot(&foreign);
    table.ReleaseSlot(nullptr);
    EXPECT_EQ(table.Viewer().inUse, 1u);
    EXPECT_EQ(foreign.inUse, 1u);
    EXPECT_EQ(table.CountUsed(), 3);

    // Non-default values are set here so the checks below prove that ReleaseSlot resets playerKey
    // to -1 and flagWord to 0.
    a->playerKey = 5;
    a->flagWord = 7;
    table.ReleaseSlot(a);
    EXPECT_EQ(a->inUse, 0u);
    EXPECT_EQ(a->playerKey, -1);
    EXPECT_EQ(a->flagWord, 0u);
    EXPECT_EQ(table.CountUsed(), 2);
    // The released slot is the first free one again.
    EXPECT_EQ(table.FindFreeSlot(), a);
}

TEST(ClientSlotTable, ClearLeavesTheFieldsItDoesNotName)
{
    CClientSlot slot;
    slot.SetName("player");
    for (int i = 0; i < 4; ++i)
        slot.status[i] = i + 1;
    slot.stateWord = 5;
    slot.reserved[11] = 6;
    slot.connectTime = 7;
    slot.inUse = slot.valid = slot.reservedWord = 1;
    // Clear zeroes status[1] and status[3] but keeps status[0], status[2] and connectTime as they
    // were.
    slot.Clear();
    EXPECT_EQ(slot.name[0], '\0');
    EXPECT_EQ(slot.status[0], 1);
    EXPECT_EQ(slot.status[1], 0);
    EXPECT_EQ(slot.status[2], 3);
    EXPECT_EQ(slot.status[3], 0);
    EXPECT_EQ(slot.stateWord, 0u);
    EXPECT_EQ(slot.reserved[11], 0);
    EXPECT_EQ(slot.connectTime, 7u);
    EXPECT_EQ(slot.inUse + slot.valid + slot.reservedWord, 0u);
}

TEST(ClientSlotTable, ReaderSeesWholeUpdatesUnderTheLock)
{
    CClientSlotTable table;
    CClientSlot* slot = table.TakePlayerSlot(1);
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            table.Lock();
            slot->status[0] = i;
            slot->status[2] = -i;
            slot->position[0] = static_cast<float>(i);
            table.Unlock();
        }
        done = true;
    });
    int torn = 0;
    // The done flag is atomic because the reader tests it outside the lock while the writer sets
    // it.
    while (!done) {
        table.Lock();
        // Each whole write keeps status[0] == -status[2] and position[0] == status[0], so a break
        // in either means a half-done update was seen.
        if (slot->status[0] != -slot->status[2] || slot->position[0] != static_cast<float>(slot->status[0]))
            ++torn;
        table.Unlock();
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(ActorSnapshotLists, AddRemoveClear)
{
    CActorSnapshotLists lists;
    lists.Lock();
    CActorSnapshot* portal = lists.AddToList0();
    CActorSnapshot* enemy = lists.AddToList1();
    CActorSnapshot* other = lists.AddToList2();
    CActorSnapshot* enemy2 = lists.AddToList1();
    lists.Unlock();
    EXPECT_EQ(lists.List(1).size(), 2u);
    // Removing null changes nothing.
    lists.Remove(nullptr);
    lists.Remove(enemy);
    ASSERT_EQ(lists.List(1).size(), 1u);
    EXPECT_EQ(lists.List(1)[0], enemy2);
    // A second removal of the same snapshot finds nothing.
    lists.Remove(enemy);
    EXPECT_EQ(lists.List(0).size() + lists.List(1).size() + lists.List(2).size(), 3u);
    EXPECT_EQ(lists.List(0)[0], portal);
    EXPECT_EQ(lists.List(2)[0], other);
    lists.Clear();
    EXPECT_TRUE(lists.List(0).empty() && lists.List(1).empty() && lists.List(2).empty());
}

TEST(ActorSnapshotLists, PublishingAndWalkingFromTwoThreads)
{
    CActorSnapshotLists lists;
    std::atomic<bool> done { false };
    std::thread actors([&] {
        std::vector<CActorSnapshot*> mine;
        for (int i = 0; i < 5000; ++i) {
            lists.Lock();
            CActorSnapshot* s = lists.AddToList1();
            s->id = i;
            s->x = static_cast<float>(i);
            lists.Unlock();
            mine.push_back(s);
            // At most 20 snapshots stay live, and the oldest is removed first: 5000 adds minus
            // 4980 removals leave the 20 checked at the end.
            if (mine.size() > 20) {
                lists.Lock();
                lists.Remove(mine.front());
                lists.Unlock();
                mine.erase(mine.begin());
            }
        }
        done = true;
    });
    int bad = 0;
    while (!done) {
        lists.Lock();
        // Each snapshot's x is set from its id under the lock, so a mismatch would mean a
        // half-filled snapshot was seen.
        for (const CActorSnapshot* s : lists.List(1))
            if (s->x != static_cast<float>(s->id))
                ++bad;
        lists.Unlock();
    }
    actors.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(lists.List(1).size(), 20u);
}
