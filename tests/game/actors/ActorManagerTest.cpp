#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Random.h"
#include "area/ActorSnapshot.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/enemies/EnemyFactory.h"
#include "game/flow/EntryTask.h"
#include "game/objects/PlacedPortal.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/enemies/Enemy.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/players/CharacterRecord.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "game/units/CombatRules.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"
#include "support/seams/AreaGameServicesBase.h"

namespace {

CActor* MakeEnemy(const ActorSpawnRecord& record)
{
    return CreateEnemyFromRecord(record);
}

// An enemy with finished update: the manager removes it on its next pass.
class CFinishingEnemy : public CActor {
public:
    bool Update() override { return finished; }
    bool finished = false;
};
CActor* MakeFinishing(const ActorSpawnRecord& record)
{
    auto* e = new CFinishingEnemy;
    CopySpawnRecord(e->spawn, record);
    return e;
}

int32_t FirstEnemyOfGroupSize(uint32_t size)
{
    for (int32_t id = 0; id < 307; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->groupSize == size && (r->unitKind & kUnitKindLinkedEnemy) == 0) {
            return id;
        }
    }
    return -1;
}

ActorSpawnRecord Record(int32_t kind, int32_t type, int32_t source)
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kind;
    r.type = type;
    r.source = source;
    r.groundSnap = 0;
    r.location[0] = 1;
    r.location[1] = 3;
    r.location[2] = 0;
    r.location[3] = 0;
    return r;
}

class ActorManagerTest : public ::testing::Test {
protected:
    // Placed chests roll their contents through the area code's game seam.
    ScopedAreaGameBase areaGame;
    void SetUp() override
    {
        SeedMtRandom(1234);
        g_pUnitWorldRect = &rect;
        manager = std::make_unique<CActorManager>();
        manager->SetEnemyMaker(&MakeEnemy);
        manager->SetLocation(1, 3, 0, 0);
        ResetAreaPools();
        record.unitKind = 1;
        player.SetPlayerRecord(record);
        RegisterUnit(&player);
    }
    void TearDown() override
    {
        manager.reset();
        UnregisterUnit(&player);
        ResetAreaPools();
        g_pUnitWorldRect = nullptr;
    }
    std::vector<CActor*> List(const ActorList& list)
    {
        std::vector<CActor*> out;
        for (CActor* a = list.head; a != nullptr; a = a->listNext) {
            out.push_back(a);
        }
        return out;
    }

    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    std::unique_ptr<CActorManager> manager;
    CharacterRecord record {};
    CUnit player;
};

TEST_F(ActorManagerTest, GroupSizesFromTheRecordsMaximum)
{
    // A size-4 enemy never spawns alone; a size-1 enemy always alone; size 3 gives 1 to 3.
    struct Case {
        uint32_t size;
        int32_t min, max;
    };
    for (const Case c : { Case { 1, 1, 1 }, Case { 3, 1, 3 }, Case { 4, 2, 4 } }) {
        SCOPED_TRACE(c.size);
        const int32_t id = FirstEnemyOfGroupSize(c.size);
        ASSERT_GE(id, 0);
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < 200; ++i) {
            const int32_t before = manager->Enemies().count;
            manager->SpawnFromRecord(Record(0, id, 0));
            const int32_t n = manager->Enemies().count - before;
            EXPECT_GE(n, c.min);
            EXPECT_LE(n, c.max);
            seen.push_back(n);
            manager->ClearAll();
        }
        EXPECT_NE(std::find(seen.begin(), seen.end(), c.max), seen.end());
    }
}

TEST_F(ActorManagerTest, GroupOfThreeStandsOnTheRing)
{
    const int32_t id = FirstEnemyOfGroupSize(3);
    ActorSpawnRecord r = Record(0, id, 0);
    r.position[0] = 1000.0f;
    r.position[1] = 2000.0f;
    const float heading = 0.5f;
    r.orientation[2] = heading;
    manager->SpawnGroup(r, 3);
    const std::vector<CActor*> members = List(manager->Enemies());
    ASSERT_EQ(members.size(), 3u);
    const float degrees[3] = { 60.0f, 180.0f, 300.0f };
    for (size_t i = 0; i < 3; ++i) {
        const float dx = members[i]->spawn.position[0] - 1000.0f;
        const float dy = members[i]->spawn.position[1] - 2000.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 300.0f, 0.01f);
        const float expected = heading - 1.5707964f + degrees[i] * 3.1415927f / 180.0f;
        EXPECT_NEAR(std::remainder(std::atan2(dy, dx) - expected, 6.2831855f), 0.0f, 0.001f);
        EXPECT_EQ(members[i]->spawn.extra[2], static_cast<int32_t>(i));
        // The member faces a quarter turn on from its place on the ring.
        EXPECT_NEAR(std::remainder(members[i]->spawn.orientation[2] - std::atan2(dy, dx) - 1.5707964f, 6.2831855f),
            0.0f, 0.001f);
    }
    // A group of one stands on the record's position.
    manager->ClearAll();
    manager->SpawnGroup(r, 1);
    ASSERT_EQ(manager->Enemies().count, 1);
    EXPECT_EQ(manager->Enemies().head->spawn.position[0], 1000.0f);
    EXPECT_EQ(manager->Enemies().head->spawn.position[1], 2000.0f);
}

TEST_F(ActorManagerTest, RecordsOutsideTheTablesSpawnNothing)
{
    for (const ActorSpawnRecord& r : { Record(0, 307, 0), Record(0, -5, 0), Record(1, 46, 0), Record(1, -2, 0),
             Record(2, 0, 0) }) {
        EXPECT_EQ(manager->SpawnFromRecord(r), nullptr);
    }
    EXPECT_EQ(manager->Enemies().count + manager->PlacedObjects().count + manager->Portals().count, 0);
    // A random spawn from an empty pool makes nothing.
    EXPECT_EQ(RandomPoolEnemy(), -1);
    EXPECT_EQ(manager->SpawnFromRecord(Record(0, -1, 1)), nullptr);
}

TEST_F(ActorManagerTest, IdsPerSourceAndFreeIdsRecycled)
{
    // Area spawns count from 32 per area; pooled ones take the free ids, which come back on removal.
    CActor* a = manager->SpawnPlacedObject(Record(1, 24, 0));
    CActor* b = manager->SpawnPlacedObject(Record(1, 24, -1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->idByte, 32);
    EXPECT_EQ(b->idByte, 33);
    EXPECT_EQ(manager->AreaCounter(3), 34);
    CActor* p0 = manager->SpawnPlacedObject(Record(1, 24, 1));
    CActor* p1 = manager->SpawnPlacedObject(Record(1, 24, 2));
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p0->idByte, 0);
    EXPECT_EQ(p1->idByte, 1);
    manager->RemovePlacedObject(p0);
    EXPECT_EQ(manager->FreeIds().back(), 0);
    // With every pooled id taken, a pooled object is refused.
    while (!manager->FreeIds().empty()) {
        ASSERT_NE(manager->SpawnPlacedObject(Record(1, 24, 1)), nullptr);
    }
    EXPECT_EQ(manager->SpawnPlacedObject(Record(1, 24, 1)), nullptr);
}

// The 17 counters serve every area id by its remainder: a world's field (19) shares counter 2 with
// fields 2 and 36, so none of its objects is refused; a counter past 255 starts again at 32, above
// the pooled ids.
TEST_F(ActorManagerTest, AreaIdsPastTheCountersShareACounterAndNothingIsRefused)
{
    struct Case {
        int32_t area;
        int32_t id;
    };
    for (const Case c : { Case { 19, 32 }, Case { 2, 33 }, Case { 36, 34 }, Case { -15, 35 }, Case { 5, 32 } }) {
        ActorSpawnRecord r = Record(1, 24, 0);
        r.location[1] = static_cast<uint16_t>(c.area);
        CActor* object = manager->SpawnPlacedObject(r);
        ASSERT_NE(object, nullptr) << c.area;
        EXPECT_EQ(object->idByte, c.id) << c.area;
    }
    ActorSpawnRecord r = Record(1, 24, -1);
    r.location[1] = 7;
    for (int32_t id = 32; id <= 255; ++id) {
        ASSERT_EQ(manager->SpawnPlacedObject(r)->idByte, id);
    }
    EXPECT_EQ(manager->SpawnPlacedObject(r)->idByte, 32);
}

// Every placed object is the unit kind of its type's row, so lookups by kind find it; the gate is
// always the chaos gate's kind.
TEST_F(ActorManagerTest, PlacedObjectsTakeTheirUnitKindFromTheTypeRow)
{
    struct Case {
        int32_t type;
        uint32_t kind;
    };
    const Case cases[] = {
        { 0, 0x8000 }, { 1, 0x10000 }, { 3, 0x40000 }, { 6, 0x100000 }, { 12, 0x20000 }, { 15, 0 },
        { 16, 0x4000 }, { 18, 0x80000 }, { 20, 0x800000 }, { 30, 0x1000000 }, { 38, 0x200000 }, { 44, 0x400000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CActor* object = manager->SpawnPlacedObject(Record(1, c.type, 0));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Kind(), c.kind);
        if (c.kind != 0) {
            EXPECT_EQ(FindRegisteredUnit(c.kind, object->idByte), object);
        }
        manager->RemovePlacedObject(object);
    }
}

TEST_F(ActorManagerTest, EnemyIdsSkipLiveOnesAndRefuseWhenAllAreTaken)
{
    const int32_t id = FirstEnemyOfGroupSize(1);
    manager->SetNextEnemyId(255);
    CActor* first = manager->SpawnEnemy(Record(0, id, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->idByte, 255);
    manager->SetNextEnemyId(255);
    CActor* second = manager->SpawnEnemy(Record(0, id, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->idByte, 0); // wrapped past the live 255
    for (int32_t i = 0; i < 254; ++i) {
        ASSERT_NE(manager->SpawnEnemy(Record(0, id, 0)), nullptr);
    }
    EXPECT_EQ(manager->SpawnEnemy(Record(0, id, 0)), nullptr);
    EXPECT_EQ(manager->Enemies().count, 256);
}

// The look-up by id answers what a walk of the enemy list answers, through joins at the id edges,
// leaves from the head, middle and tail, removals in the frame pass and the clears.
TEST_F(ActorManagerTest, EnemyLookUpByIdMatchesTheListWalk)
{
    manager->SetEnemyMaker(&MakeFinishing);
    auto walk = [this](int32_t id) -> CActor* {
        for (CActor* a = manager->Enemies().head; a != nullptr; a = a->listNext) {
            if (a->idByte == id) {
                return a;
            }
        }
        return nullptr;
    };
    auto expectSame = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int32_t id = -2; id <= 257; ++id) {
            ASSERT_EQ(manager->FindEnemyById(id), walk(id)) << "id " << id;
        }
    };
    auto spawn = [this](int32_t nextId, int32_t source) {
        manager->SetNextEnemyId(static_cast<uint8_t>(nextId));
        return static_cast<CFinishingEnemy*>(manager->SpawnEnemy(Record(0, FirstEnemyOfGroupSize(1), source)));
    };
    expectSame("empty");
    CFinishingEnemy* last = spawn(255, 0);
    CFinishingEnemy* first = spawn(0, 1);
    CFinishingEnemy* wrapped = spawn(255, 0); // 255 and 0 are taken: it gets 1
    ASSERT_TRUE(last != nullptr && first != nullptr && wrapped != nullptr);
    EXPECT_EQ(wrapped->idByte, 1);
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_NE(spawn(100 + 2 * i, i % 2), nullptr);
    }
    expectSame("joins");
    manager->RemoveEnemy(last); // the head
    expectSame("head left");
    manager->RemoveEnemy(manager->FindEnemyById(104)); // the middle
    expectSame("middle left");
    ASSERT_NE(spawn(104, 0), nullptr); // the id comes back on a new enemy at the tail
    expectSame("id reused");
    manager->RemoveEnemy(static_cast<CActor*>(manager->Enemies().tail));
    expectSame("tail left");
    // Moved to another location: kept in the list, so still found.
    manager->SetLocation(1, 4, 0, 0);
    manager->AssignLocation(*first);
    manager->SetLocation(1, 3, 0, 0);
    expectSame("retired");
    static_cast<CFinishingEnemy*>(manager->FindEnemyById(102))->finished = true;
    wrapped->finished = true;
    manager->UpdateAll();
    expectSame("finished in the frame pass");
    manager->ClearDynamic();
    expectSame("dynamic cleared");
    EXPECT_GT(manager->Enemies().count, 0);
    manager->ClearAll();
    expectSame("all cleared");
    for (int32_t i = 0; i < 256; ++i) {
        ASSERT_NE(spawn(i, 0), nullptr);
    }
    expectSame("every id");
}

TEST_F(ActorManagerTest, UsedSpawnsAreRefusedEmptiedOrUsed)
{
    CAreaModeCtrl modes;
    modes.field = 3;
    g_pAreaModeCtrl = &modes;
    CCharacterStore store;
    g_pCharacterStore = &store;
    store.SpawnMask(3)[0] = 0xFFFFFFFFu;
    store.MarkSpawnUsed(5);
    struct Case {
        int32_t type, source, bit;
        bool done;
        int32_t contents, parameter;
    };
    const Case cases[] = {
        { 6, 0, 5, true, 7, 1 }, // used crystal: refused
        { 6, 0, 4, false, 7, 1 }, // fresh crystal
        { 6, 1, 5, false, 7, 1 }, // a pooled record has no spawn bit to check
        { 0, 0, 5, false, -1, 1 }, // used chest: empty
        { 0, 0, 4, false, 7, 1 },
        { 40, 0, 5, false, 7, 0 }, // used idol: used
        { 40, 0, -1, false, 7, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.bit);
        ActorSpawnRecord r = Record(1, c.type, c.source);
        r.maskBit = c.bit;
        r.extra[0] = 7;
        r.extra[1] = 1;
        EXPECT_EQ(manager->PreSpawnCheck(r), c.done);
        EXPECT_EQ(r.extra[0], c.contents);
        EXPECT_EQ(r.extra[1], c.parameter);
    }
    ClearSpawnBit(Record(1, 0, 0)); // no bit: nothing changes
    ActorSpawnRecord used = Record(1, 0, 0);
    used.maskBit = 4;
    ClearSpawnBit(used);
    EXPECT_FALSE(IsSpawnFresh(used));
    g_pCharacterStore = nullptr;
    g_pAreaModeCtrl = nullptr;
}

TEST_F(ActorManagerTest, DistantActorsLeaveTheRegistryAndDynamicOnesAreDeleted)
{
    manager->SetEnemyMaker(&MakeFinishing);
    ActorSpawnRecord area = Record(0, FirstEnemyOfGroupSize(1), 0);
    ActorSpawnRecord dynamic = Record(0, FirstEnemyOfGroupSize(1), 1);
    CActor* a = manager->SpawnEnemy(area);
    CActor* d = manager->SpawnEnemy(dynamic);
    ASSERT_TRUE(a != nullptr && d != nullptr);
    EXPECT_TRUE(a->IsActive());
    manager->UpdateAll();
    EXPECT_TRUE(IsLiveUnit(a));
    EXPECT_TRUE((a->flags & CActor::kFlagNear) != 0);
    // The player walks 10001 away: both leave the registry, the dynamic one for good.
    player.position[0] = 10001.0f;
    manager->UpdateAll();
    EXPECT_FALSE(IsLiveUnit(a));
    EXPECT_FALSE(IsLiveUnit(d));
    EXPECT_TRUE(a->IsDistant());
    EXPECT_EQ(a->RetiredFlag(), 0);
    EXPECT_EQ(d->RetiredFlag(), 1);
    player.position[0] = 9000.0f;
    manager->UpdateAll();
    EXPECT_TRUE(IsLiveUnit(a));
    EXPECT_FALSE(IsLiveUnit(d));
    EXPECT_FALSE((a->flags & CActor::kFlagNear) != 0);
    // An actor of another location is kept in its list but leaves the registry.
    manager->SetLocation(1, 4, 0, 0);
    manager->AssignLocation(*a);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(IsLiveUnit(a));
    EXPECT_EQ(manager->Enemies().count, 2);
}

TEST_F(ActorManagerTest, ClearsKeepAreaActorsOnlyWhenAsked)
{
    manager->SpawnPlacedObject(Record(1, 24, 0));
    manager->SpawnPlacedObject(Record(1, 24, 1));
    manager->SpawnEnemy(Record(0, FirstEnemyOfGroupSize(1), 0));
    manager->SpawnEnemy(Record(0, FirstEnemyOfGroupSize(1), 2));
    manager->ClearDynamic();
    EXPECT_EQ(manager->PlacedObjects().count, 1);
    EXPECT_EQ(manager->Enemies().count, 1);
    EXPECT_TRUE(manager->FreeIds().empty());
    // An area change to another place removes everything, snapshots included.
    CAreaModeCtrl modes;
    modes.field = 3;
    modes.prevField = 4;
    g_pAreaModeCtrl = &modes;
    manager->ClearOnAreaChange();
    g_pAreaModeCtrl = nullptr;
    EXPECT_EQ(manager->PlacedObjects().count + manager->Enemies().count, 0);
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    lists.Lock();
    EXPECT_TRUE(lists.List(0).empty() && lists.List(1).empty() && lists.List(2).empty());
    lists.Unlock();
}

TEST_F(ActorManagerTest, PoolsAndModels)
{
    // Ids 207 to 210 all load the model of 207; the pool holds each id once.
    for (int32_t id : { 208, 210, 208 }) {
        AddEnemyToAreaPool(id);
    }
    const AreaPools& p = TheAreaPools();
    EXPECT_EQ(SpawnPoolCount(), 2);
    EXPECT_EQ(p.modelList[0], 207);
    EXPECT_EQ(p.modelList[1], -1);
    EXPECT_EQ(AddObjectTypeToArea(24), 0);
    EXPECT_EQ(AddObjectTypeToArea(6), 1);
    EXPECT_EQ(AddObjectTypeToArea(24), 0);
    EXPECT_EQ(AddObjectTypeToArea(46), -1);
    // A random spawn draws from the pool only.
    for (int32_t i = 0; i < 20; ++i) {
        const int32_t id = RandomPoolEnemy();
        EXPECT_TRUE(id == 208 || id == 210);
    }
    // A linked record marks its linked enemy's base and its own family's base.
    for (int32_t id = 0; id < 307; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r == nullptr || (r->unitKind & kUnitKindLinkedEnemy) == 0) {
            continue;
        }
        ResetAreaPools();
        AddEnemyToAreaPool(id);
        EXPECT_EQ(p.modelList[0], GetModelBaseId(r->linkedEnemyId));
        EXPECT_EQ(p.enemyInUse[static_cast<size_t>(GetModelBaseId(id))], 1);
        break;
    }
    // A type the area did not load keeps no model of an earlier area, which may be gone by now.
    AreaPools& pools = TheAreaPools();
    pools.objectModels[20] = reinterpret_cast<CModelFile*>(&pools);
    ResetAreaPools();
    AddObjectTypeToArea(0);
    ResolveAreaModels();
    EXPECT_EQ(pools.objectModels[20], nullptr);
}

} // namespace

namespace {

// A finished enemy is announced for removal with the countdown of how it ended: a distant one at
// once (0), a dead one after its fade (30); one that merely finished without either is not announced.
TEST_F(ActorManagerTest, FinishedEnemiesAreAnnouncedWithTheirRemovalCountdown)
{
    CTaskEntry entry;
    manager->SetEnemyMaker(&MakeFinishing);
    struct Case {
        float playerX;
        int16_t state;
        bool announced;
        int8_t countdown;
    };
    for (const Case& c : { Case { 0.0f, 3, true, 30 }, Case { 10001.0f, 0, true, 0 }, Case { 0.0f, 0, false, 0 } }) {
        SCOPED_TRACE(c.playerX + static_cast<float>(c.state));
        entry.removalNotices.clear();
        player.position[0] = c.playerX;
        auto* e = static_cast<CFinishingEnemy*>(manager->SpawnEnemy(Record(0, FirstEnemyOfGroupSize(1), 0)));
        ASSERT_NE(e, nullptr);
        const int32_t id = e->idByte;
        const auto kind = static_cast<int32_t>(e->Kind());
        e->state = c.state;
        e->finished = true;
        manager->UpdateAll();
        EXPECT_EQ(manager->Enemies().count, 0);
        ASSERT_EQ(entry.removalNotices.size(), c.announced ? 1u : 0u);
        if (c.announced) {
            EXPECT_EQ(entry.removalNotices[0].id, id);
            EXPECT_EQ(entry.removalNotices[0].kindBits, kind);
            EXPECT_EQ(entry.removalNotices[0].countdown, c.countdown);
        }
    }
    player.position[0] = 0.0f;
}

} // namespace

namespace {

// A real enemy's entry in the enemy list of the snapshots carries its record's place and parameters.
TEST_F(ActorManagerTest, AnEnemyPublishesItsRecordInTheEnemySnapshotList)
{
    ActorSpawnRecord r = Record(0, FirstEnemyOfGroupSize(1), 0);
    r.position[0] = 120.0f;
    r.position[1] = -40.0f;
    r.maskBit = 5;
    r.extra[0] = 7;
    r.extra[1] = 8;
    r.extra[2] = 0;
    CActor* e = manager->SpawnEnemy(r);
    ASSERT_NE(e, nullptr);
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    lists.Lock();
    ASSERT_EQ(lists.List(1).size(), 1u);
    const CActorSnapshot s = *lists.List(1)[0];
    const bool othersEmpty = lists.List(0).empty() && lists.List(2).empty();
    lists.Unlock();
    EXPECT_TRUE(othersEmpty);
    EXPECT_EQ(s.x, 120.0f);
    EXPECT_EQ(s.y, -40.0f);
    EXPECT_EQ(s.kind, kSpawnKindEnemy);
    EXPECT_EQ(s.type, r.type);
    EXPECT_EQ(s.location, 3);
    EXPECT_EQ(s.subLocation, 0);
    const int32_t parameters[4] = { 5, 7, 8, 0 };
    EXPECT_TRUE(std::equal(std::begin(parameters), std::end(parameters), std::begin(s.parameters)));
    manager->ClearAll();
    lists.Lock();
    EXPECT_TRUE(lists.List(1).empty());
    lists.Unlock();
}

} // namespace

namespace {

// While the manager exists the unit rules read the enemies through it: an enemy whose engagement
// byte shares bit 0x20 or 0x40 with its kind counts as near in any state; the family table answers
// the base-variant question.
TEST_F(ActorManagerTest, TheUnitRulesReadEngagementAndBaseVariantsThroughTheManager)
{
    auto* e = dynamic_cast<CEnemy*>(manager->SpawnEnemy(Record(0, FirstEnemyOfGroupSize(1), 0)));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(IsLiveUnit(e));
    e->state = CEnemy::kStateDown;
    const uint32_t kind = e->Kind() & kUnitKindEnemies;
    ASSERT_NE(kind, 0u);
    const uint16_t other = static_cast<uint16_t>(kUnitKindEnemies & ~kind);
    struct Case {
        uint16_t flags;
        bool engaged;
    };
    for (const Case& c : { Case { 0, false }, Case { static_cast<uint16_t>(kind), true }, Case { other, false } }) {
        SCOPED_TRACE(c.flags);
        e->enemyFlags = c.flags;
        EXPECT_EQ(IsEnemyEngaged(*e), c.engaged);
        // Not in state 0, yet found by the state-0 search when engaged.
        EXPECT_EQ(AnyUnitNear(&player, kUnitKindEnemies, kSearchStateNormal, -1.0f), c.engaged);
    }
    e->enemyFlags = 0;
    ASSERT_NE(g_pIsFamilyBaseVariant, nullptr);
    for (int32_t id : { 0, FirstEnemyOfGroupSize(1), 200, 306 }) {
        EXPECT_EQ(g_pIsFamilyBaseVariant(id), IsFamilyBaseVariant(id)) << id;
    }
    manager.reset();
    EXPECT_EQ(g_pIsFamilyBaseVariant, nullptr);
    EXPECT_FALSE(IsEnemyEngaged(player));
}

} // namespace

namespace {

// A player just across the world's edge is 1000 away, not 95000: the actor stays near and registered.
TEST_F(ActorManagerTest, ThePlayerOffsetWrapsAcrossTheWorldEdge)
{
    manager->SetEnemyMaker(&MakeFinishing);
    ActorSpawnRecord r = Record(0, FirstEnemyOfGroupSize(1), 0);
    r.position[0] = 47500.0f;
    CActor* a = manager->SpawnEnemy(r);
    ASSERT_NE(a, nullptr);
    a->position[0] = 47500.0f;
    a->position[1] = 0.0f;
    player.position[0] = -47500.0f;
    player.position[1] = 0.0f;
    manager->UpdateAll();
    EXPECT_FLOAT_EQ(a->playerOffset[0], -1000.0f);
    EXPECT_FLOAT_EQ(a->referenceDistance, 1000.0f);
    EXPECT_FALSE(a->IsDistant());
    EXPECT_TRUE(IsLiveUnit(a));
    EXPECT_TRUE((a->flags & CActor::kFlagNear) != 0);
    player.position[0] = 0.0f;
}

} // namespace

namespace {

// A portal's fixed group: its chosen indices into the entry task's enemy pool, on the ring around it,
// member i with group index i; an index outside the pool makes no member.
TEST_F(ActorManagerTest, APortalReleasesItsChosenGroupFromTheEnemyPool)
{
    CTaskEntry entry;
    const int32_t first = FirstEnemyOfGroupSize(1), second = FirstEnemyOfGroupSize(3);
    entry.enemyPool = { second, 0, first };
    ActorSpawnRecord r = Record(1, 15, 0);
    r.position[0] = 1000.0f;
    r.position[1] = 2000.0f;
    r.extra[0] = -1;
    r.extra[1] = -1;
    r.extra[2] = -1;
    CPlacedPortal portal(r);
    const uint8_t choices[] = { 2, 7, 0 };
    portal.SetEnemyChoices(choices, 3);
    ASSERT_NE(manager->ReleasePortalGroup(portal), nullptr);
    const std::vector<CActor*> made = List(manager->Enemies());
    ASSERT_EQ(made.size(), 2u);
    const int32_t types[] = { first, second };
    const int32_t groups[] = { 0, 2 };
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->spawn.type, types[i]);
        EXPECT_EQ(made[i]->spawn.extra[2], groups[i]);
        // An area portal's enemies stay area enemies.
        EXPECT_EQ(made[i]->spawn.source, 0);
        const float dx = made[i]->spawn.position[0] - 1000.0f, dy = made[i]->spawn.position[1] - 2000.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), CActorManager::kRingRadius, 0.01f);
    }
    // Without choices nothing is released.
    portal.SetEnemyChoices(nullptr, 0);
    EXPECT_EQ(manager->ReleasePortalGroup(portal), nullptr);
    EXPECT_EQ(manager->Enemies().count, 2);
}

TEST(LinkedEnemyIdTest, OnlyLinkedRecordsNameAnEnemy)
{
    int32_t linked = -1;
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount && linked < 0; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->unitKind == kUnitKindLinkedEnemy && r->linkedEnemyId > 0)
            linked = id;
    }
    ASSERT_GE(linked, 0);
    EXPECT_EQ(GetLinkedEnemyId(linked), GetEnemyRecord(linked)->linkedEnemyId);
    EXPECT_EQ(GetLinkedEnemyId(FirstEnemyOfGroupSize(1)), -1);
    EXPECT_EQ(GetLinkedEnemyId(-1), -1);
    EXPECT_EQ(GetLinkedEnemyId(CActorManager::kEnemyIdCount), -1);
}

} // namespace
