// The entry-object family's lists: the sync gate, the chunked entry and re-entry, the arrival
// reports that wake the entry task, and the flush's object messages.
#include "messages/EntryObjectFixture.h"

#include "net/messages/PartyBody.h"

namespace {

constexpr size_t kEntryBytes = 2 + 64;

} // namespace

TEST_F(EntryObjectTest, CheckSyncAdmitsEachCodeOnlyAfterItsHandshakeStep)
{
    struct Case {
        int16_t code;
        int32_t sync;
        bool passes;
    };
    const Case cases[] = {
        { kEoEntryObjects, -1, false }, { kEoEntryObjects, kEoEntryRequest, true },
        { kEoEntryObjects, kEoEntryObjects, true }, { kEoEntryObjects, kEoReentryRequest, false },
        { kEoReentryObjects, kEoReentryRequest, true }, { kEoReentryObjects, kEoReentryObjects, true },
        { kEoReentryObjects, kEoEntryRequest, false },
        { kEoConvertItem, -1, true }, { kEoConvertItem, kEoConvertItem, true }, { kEoConvertItem, kEoHoldRequest, true },
        { kEoConvertItem, kEoHoldRelease, true }, { kEoConvertItem, kEoCode439, true },
        { kEoConvertItem, CEntryObjectHandler::kPauseSyncCode, false },
        { kEoHoldRelease, kEoEntryObjects, false }, { kEoCode439, kEoReentryObjects, false },
        { kEoHoldRelease, kEoHoldRequest, true }, { kEoCode439, -1, true },
        { kEoHoldRequest, CEntryObjectHandler::kPauseSyncCode, true }, { kEoArrival, 12345, true },
    };
    for (const Case& c : cases) {
        SetSync(1, c.sync);
        EXPECT_EQ(Handler().CheckSync(c.code, 1), c.passes) << c.code << " at " << c.sync;
    }
    // Nobody behind the id, and the viewer before it is placed, send nothing at all.
    EXPECT_FALSE(Handler().CheckSync(kEoArrival, 7));
    PlaceViewer(1);
    EXPECT_FALSE(Handler().CheckSync(kEoArrival, 9));
    PlaceViewer(2);
    EXPECT_TRUE(Handler().CheckSync(kEoArrival, 9));

    // Through the message: a conversion during a pause gets no answer.
    SetSync(1, CEntryObjectHandler::kPauseSyncCode);
    Receive(1, kEoConvertItem, Convert(1, 0));
    EXPECT_TRUE(Sent(kEoConvertItem).empty());
}

// 391 counts the list and names the enemy records; 393 ranges walk it, skipping what is gone and
// clamped to the list, with a count of what follows.
TEST_F(EntryObjectTest, ChunkedEntrySendsOnlyExistingEntriesWithATrueCount)
{
    CEnemy& a = Spawn();
    CEnemy& b = Spawn();
    CActor& chest = Place(0x8000);
    entry.spawnedActors = { RefOf(a), RefOf(b), RefOf(chest) };
    entry.enemyPool = { 40, 41 };

    Receive(1, kEoEntryObjects, Range(0, 2));
    EXPECT_TRUE(Sent(kEoEntryObjectList).empty()) << "393 before 391 is dropped";

    Receive(1, kEoEntryRequest);
    ASSERT_EQ(Sent(kEoEntryCounts).size(), 1u);
    EXPECT_EQ(Sent(kEoEntryCounts)[0].ids, Ids { 1 });
    EXPECT_EQ(Body(Sent(kEoEntryCounts)[0]), (std::vector<uint8_t> { 3, 2, 0, 40, 0, 41 }));
    EXPECT_EQ(Sync(1), kEoEntryRequest);

    manager->RemoveEnemy(&b);
    struct Case {
        int16_t first, last;
        std::vector<int16_t> ids;
    };
    const Case cases[] = {
        { 0, 0, { a.idByte } },
        { 0, 2, { a.idByte, chest.idByte } }, // the removed enemy leaves no entry
        { 1, 1, {} },
        { -5, 1, { a.idByte } },
        { 2, 300, { chest.idByte } },
        { 3, 9, {} },
        { 2, 0, {} },
    };
    for (const Case& c : cases) {
        net.sent.clear();
        Receive(1, kEoEntryObjects, Range(c.first, c.last));
        const auto sent = Sent(kEoEntryObjectList);
        ASSERT_EQ(sent.size(), 1u) << c.first << ".." << c.last << ": 393 after 393 is accepted";
        const std::vector<uint8_t> body = Body(sent[0]);
        ASSERT_EQ(body.size(), 2 + c.ids.size() * kEntryBytes) << c.first << ".." << c.last;
        EXPECT_EQ(I16At(body, 0), static_cast<int16_t>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(I16At(body, 2 + i * kEntryBytes), c.ids[i]);
        EXPECT_EQ(Sync(1), kEoEntryObjects);
    }
}

TEST_F(EntryObjectTest, AnOversizedRangeFillsOneMessageAndCountsWhatItHolds)
{
    for (int i = 0; i < 40; ++i)
        entry.spawnedActors.push_back(RefOf(Spawn()));
    SetSync(1, kEoEntryRequest);
    Receive(1, kEoEntryObjects, Range(0, 39));
    const std::vector<uint8_t> body = Body(Sent(kEoEntryObjectList).at(0));
    const size_t n = static_cast<size_t>(I16At(body, 0));
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 40u);
    EXPECT_EQ(body.size(), 2 + n * kEntryBytes);
    EXPECT_LE(body.size() + 2, MaxClientBody());
}

// The re-entry list is built from the live actors where the viewer stands; the boss field keeps its
// enemies and objects out, and without a viewer the list is empty.
TEST_F(EntryObjectTest, ReentryListsTheLiveActors)
{
    CEnemy& enemy = Spawn();
    CActor& chest = Place(0x8000);
    entry.enemyPool = { 7 };
    SetSync(1, -1);
    Receive(1, kEoReentryObjects, Range(0, 5));
    EXPECT_TRUE(Sent(kEoReentryObjectList).empty()) << "451 before 449 is dropped";

    Receive(1, kEoReentryRequest);
    EXPECT_EQ(Body(Sent(kEoReentryCounts).at(0)), (std::vector<uint8_t> { 0, 1, 0, 7 }));

    PlaceViewer(3);
    net.sent.clear();
    Receive(1, kEoReentryRequest);
    EXPECT_EQ(Body(Sent(kEoReentryCounts).at(0)), (std::vector<uint8_t> { 2, 1, 0, 7 }));
    Receive(1, kEoReentryObjects, Range(0, 9));
    const std::vector<uint8_t> body = Body(Sent(kEoReentryObjectList).at(0));
    ASSERT_EQ(body.size(), 2 + 2 * kEntryBytes);
    EXPECT_EQ(I16At(body, 2), enemy.idByte);
    EXPECT_EQ(I16At(body, 2 + kEntryBytes), chest.idByte);
    EXPECT_EQ(Sync(1), kEoReentryObjects);

    manager->SetLocation(1, CEntryObjectHandler::kBossField, 0, 0);
    net.sent.clear();
    Receive(1, kEoReentryRequest);
    EXPECT_EQ(Body(Sent(kEoReentryCounts).at(0))[0], 0);
}

TEST_F(EntryObjectTest, TheEntryTaskWakesOnlyAfterEveryActivePlayersArrival)
{
    entry.ResetArrivals();
    Receive(1, kEoArrival);
    Receive(2, kEoArrival);
    Receive(7, kEoArrival); // nobody's
    EXPECT_EQ(entry.state, TASK_FROZEN);
    Receive(3, kEoArrival);
    EXPECT_EQ(entry.state, TASK_RUN);
}

TEST_F(EntryObjectTest, MagicCirclesAndEnemyTypesGoToTheAsker)
{
    entry.enemyPool = { 300, 5 };
    // The enemy types are asked for in this family or in the enemy-control family; 457 answers
    // either in this one.
    for (uint16_t family : { MSG_AD_ENTRY_OBJECT, MSG_AD_ENEMY_CONTROL }) {
        SCOPED_TRACE(family);
        net.sent.clear();
        logs.clear();
        ReceiveIn(family, 2, kEoEnemyTypeRequest);
        const auto types = Sent(kEoEnemyTypes);
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(types[0].ids, Ids { 2 });
        EXPECT_EQ(Body(types[0]), (std::vector<uint8_t> { 2, 0x01, 0x2C, 0, 5, 255, 0 }));
        EXPECT_TRUE(logs.empty());
    }
    // A stranger asking the enemy-control family is refused with a line.
    net.sent.clear();
    ReceiveIn(MSG_AD_ENEMY_CONTROL, 4, kEoEnemyTypeRequest);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(RefusedLines(), 1u);

    Receive(2, kEoMagicCircleRequest);
    const auto circles = Sent(kEoMagicCircles);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(Body(circles[0]), (std::vector<uint8_t> { 0 }));
}

// The flush's messages count the entries that follow: actors gone since they were queued are
// left out.
TEST_F(EntryObjectTest, FlushMessagesCountOnlyTheActorsThatStillExist)
{
    CEnemy& kept = Spawn();
    CEnemy& gone = Spawn();
    CActor& chest = Place(0x8000);
    const ActorReference goneRef = RefOf(gone);
    manager->RemoveEnemy(&gone);

    EntryObjectRecord enemies { kept.idByte | 2 << 8, { RefOf(kept), goneRef } };
    EntryObjectRecord objects { 9 | 6 << 8, { RefOf(chest) } };
    batches.SendObjectRecords({ enemies, objects });
    const auto records = Sent(kEoObjectRecords);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ids, kParty);
    const std::vector<uint8_t> body = Body(records[0]);
    ASSERT_EQ(body.size(), 1 + (3 + 20) + (3 + kEntryBytes));
    EXPECT_EQ(body[0], 2);
    EXPECT_EQ((std::vector<uint8_t>(body.begin() + 1, body.begin() + 4)), (std::vector<uint8_t> { kept.idByte, 1, 2 }));
    EXPECT_EQ(body[4], kept.idByte);
    EXPECT_EQ((std::vector<uint8_t>(body.begin() + 24, body.begin() + 27)), (std::vector<uint8_t> { 9, 1, 6 }));
    EXPECT_EQ(I16At(body, 27), chest.idByte);

    net.sent.clear();
    batches.SendObjectStates({ goneRef, RefOf(chest) });
    const std::vector<uint8_t> states = Body(Sent(kEoObjectStates).at(0));
    ASSERT_EQ(states.size(), 2 + kEntryBytes);
    EXPECT_EQ(I16At(states, 0), 1);
    EXPECT_EQ(I16At(states, 2), chest.idByte);

    net.sent.clear();
    batches.SendRemovalNotices({ { 0x8000, 33, 0 } });
    EXPECT_EQ(Body(Sent(kEoKeyValues).at(0)), (std::vector<uint8_t> { 0, 1, 0, 33, 0, 0, 0x80, 0 }));
}
