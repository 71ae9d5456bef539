// Where a new actor stands and who hears of it: the entry task's spawned-actor list after the party
// moved (or did not), the ground under actors that ask for it, the colliders and map snapshots of
// placed objects, and the removal countdown of a finished placed object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/Random.h"
#include "area/ActorSnapshot.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "game/objects/ObjectTypes.h"
#include "game/players/CharacterRecord.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"
#include "model/Collision.h"
#include "support/seams/AreaGameServicesBase.h"

namespace {

constexpr float kGround = 40.0f;

// Flat terrain at kGround everywhere.
class CFlatGround : public IGroundHook {
public:
    plat::Vec4 WrapWorldPosition(const plat::Vec4& p) const override { return p; }
    bool UsesTerrainFallback() const override { return true; }
    float TerrainHeight(float, float) const override { return kGround; }
    uint32_t TerrainAttribute() const override { return 0; }
};

class CTestActor : public CActor {
public:
    explicit CTestActor(const ActorSpawnRecord& record)
    {
        CopySpawnRecord(spawn, record);
        for (int i = 0; i < 4; ++i) {
            position[i] = record.position[i];
        }
    }
    bool Update() override { return finished; }
    bool finished = false;
};

CActor* MakeTestEnemy(const ActorSpawnRecord& record)
{
    return new CTestActor(record);
}

CActor* MakeTestObject(const PlacedObjectRequest& request)
{
    return new CTestActor(*request.record);
}

ActorSpawnRecord Record(int32_t kind, int32_t type, int32_t source, const int16_t (&location)[4])
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kind;
    r.type = type;
    r.source = source;
    r.groundSnap = 0;
    for (int i = 0; i < 4; ++i) {
        r.location[i] = static_cast<uint16_t>(location[i]);
    }
    r.position[0] = 300.0f;
    r.position[1] = -200.0f;
    r.position[2] = 500.0f;
    return r;
}

class ActorLocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedMtRandom(99);
        g_pUnitWorldRect = &rect;
        g_pAreaModeCtrl = &modes;
        SetGroundHook(&ground);
        manager = std::make_unique<CActorManager>();
        manager->SetEnemyMaker(&MakeTestEnemy);
        ResetAreaPools();
        record.unitKind = 1;
        player.SetPlayerRecord(record);
        RegisterUnit(&player);
        entry = std::make_unique<CTaskEntry>();
    }
    void TearDown() override
    {
        entry.reset();
        manager.reset();
        UnregisterUnit(&player);
        ResetAreaPools();
        SetGroundHook(nullptr);
        g_pAreaModeCtrl = nullptr;
        g_pUnitWorldRect = nullptr;
    }
    bool Told(const CActor& actor) const
    {
        return std::any_of(entry->spawnedActors.begin(), entry->spawnedActors.end(), [&](const ActorReference& r) {
            return r.kind == actor.spawn.kind && r.id == actor.spawn.type && r.actorId == actor.idByte;
        });
    }

    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    CAreaModeCtrl modes;
    CFlatGround ground;
    std::unique_ptr<CActorManager> manager;
    std::unique_ptr<CTaskEntry> entry;
    CharacterRecord record {};
    CUnit player;
};

TEST_F(ActorLocationTest, TheEntryTaskHearsOfNewActorsByHowThePartyMoved)
{
    // The party's place now and before (kind, place, floor, previous place, previous floor), the
    // actor's source and area id, and whether the entry task is told of it as newly spawned.
    struct Case {
        const char* what;
        int32_t kind, place, floor, prevPlace, prevFloor;
        int32_t source;
        int16_t areaId;
        bool told;
    };
    const Case cases[] = {
        { "field entered: area actor", 1, 3, 0, 4, 0, 0, 3, true },
        { "field entered: area actor of source -1", 1, 3, 0, 4, 0, -1, 3, true },
        { "field entered: event actor", 1, 3, 0, 4, 0, 3, 3, true }, // told as spawned in its place
        { "same field: area actor", 1, 3, 0, 3, 0, 0, 3, false },
        { "same field: dynamic actor", 1, 3, 0, 3, 0, 1, 3, true },
        { "dungeon entered: area id is the floor word", 2, 2, 2, -1, -1, 0, 2, true },
        { "dungeon entered: area id is not the floor word", 2, 5, 2, -1, -1, 0, 5, false },
        { "other floor: area id is the floor word", 2, 1, 1, 1, 0, 0, 1, true },
        { "other floor: area id is not the floor word", 2, 4, 1, 4, 0, 0, 4, false },
        { "same dungeon and floor: area actor", 2, 4, 1, 4, 1, 0, 4, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry->spawnedActors.clear();
        modes.kind = modes.prevKind = c.kind;
        int32_t& place = c.kind == 1 ? modes.field : modes.dungeon;
        int32_t& prevPlace = c.kind == 1 ? modes.prevField : modes.prevDungeon;
        place = c.place;
        prevPlace = c.prevPlace;
        modes.floor = c.floor;
        modes.prevFloor = c.prevFloor;
        const int16_t location[4] = { static_cast<int16_t>(c.kind), c.areaId, static_cast<int16_t>(c.floor), 0 };
        manager->SetLocation(c.kind, c.areaId, c.floor, 0);
        CActor* a = manager->SpawnEnemy(Record(0, 1, c.source, location));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->IsActive());
        EXPECT_EQ(Told(*a), c.told);
        manager->ClearAll();
    }
}

TEST_F(ActorLocationTest, AnActorOfAnotherPlaceIsNotReportedAsSpawned)
{
    // Party in field 3, previously there too: a dynamic actor made for field 4 is kept but inactive.
    modes.kind = modes.prevKind = 1;
    modes.field = modes.prevField = 3;
    manager->SetLocation(1, 3, 0, 0);
    CActor* a = manager->SpawnEnemy(Record(0, 1, 1, { 1, 4, 0, 0 }));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(Told(*a));
    EXPECT_FALSE(IsLiveUnit(a));
}

TEST_F(ActorLocationTest, ActorsThatAskForItStandOnTheGround)
{
    // An enemy and a portal with and without the ground snap, in and out of the current place.
    struct Case {
        const char* what;
        int32_t kind, type, groundSnap;
        int16_t areaId;
        float height;
    };
    const Case cases[] = {
        { "enemy on the ground", 0, 1, -1, 3, kGround },
        { "enemy left where placed", 0, 1, 0, 3, 500.0f },
        { "enemy of another place", 0, 1, -1, 4, 500.0f },
        { "portal above the ground", 1, 15, -1, 3, kGround + CActorManager::kPortalLift },
    };
    modes.kind = modes.prevKind = 1;
    modes.field = modes.prevField = 3;
    manager->SetLocation(1, 3, 0, 0);
    player.position[0] = 100.0f;
    player.position[1] = 50.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorSpawnRecord r = Record(c.kind, c.type, 0, { 1, c.areaId, 0, 0 });
        r.groundSnap = c.groundSnap;
        CActor* a = c.kind == 0 ? manager->SpawnEnemy(r) : manager->CreatePortal(r);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->position[2], c.height);
        EXPECT_FLOAT_EQ(a->spawn.position[2], c.height);
        if (c.groundSnap == -1 && c.areaId == 3) {
            // The offset to the player is taken from where the actor now stands.
            EXPECT_FLOAT_EQ(a->playerOffset[0], 200.0f);
            EXPECT_FLOAT_EQ(a->playerOffset[1], -250.0f);
            EXPECT_FLOAT_EQ(a->playerOffset[2], c.height);
        }
        manager->ClearAll();
    }
}

TEST_F(ActorLocationTest, PlacedObjectsStandInTheirCollidersAndPublishTheirIds)
{
    // The kinds' own factories: a barrel, food, both symbols and a magic circle.
    ScopedAreaGameBase game;
    modes.kind = modes.prevKind = 1;
    modes.field = modes.prevField = 3;
    manager->SetLocation(1, 3, 0, 0);
    struct Case {
        int32_t type;
        bool collides;
    };
    for (const Case c : { Case { 4, true }, Case { 22, true }, Case { 17, true }, Case { 18, false },
             Case { 15, false } }) {
        SCOPED_TRACE(c.type);
        ActorSpawnRecord r = Record(1, c.type, 0, { 1, 3, 0, 0 });
        r.groundSnap = -1;
        CActor* a = c.type == 15 ? manager->CreatePortal(r) : manager->SpawnPlacedObject(r);
        ASSERT_NE(a, nullptr);
        const ObjectTypeRecord& row = *a->TypeRecord();

        // A unit's collider stepping 10 into the object's radius is pushed back out by 10, away
        // from it, and hears whose groups pushed it.
        CCollider probe;
        probe.meshMask = 0;
        probe.radius = 30.0f;
        probe.position = { a->position[0] + row.radius + 20.0f, a->position[1], a->position[2], 1.0f };
        probe.Register();
        const uint32_t result = probe.Resolve();
        if (c.collides) {
            EXPECT_EQ(a->collider.groupBits, row.unitKind);
            EXPECT_EQ(a->collider.height, row.height / 2);
            EXPECT_FLOAT_EQ(a->collider.position.z, a->position[2]) << "on the ground with the object";
            EXPECT_EQ(result, 1u);
            EXPECT_NEAR(probe.pushOut.x, 10.0f, 1e-3f);
            EXPECT_NEAR(probe.pushOut.y, 0.0f, 1e-3f);
            EXPECT_EQ(ColliderHitMask(), row.unitKind);
        } else {
            EXPECT_EQ(result, 0u) << "nothing to stop at";
        }
        probe.Unregister();

        // The map's snapshot names the object by the id the manager gave it.
        CActorSnapshotLists& lists = GetAreaStore()->snapshots;
        lists.Lock();
        ASSERT_NE(a->AreaEntry(), nullptr);
        EXPECT_EQ(a->AreaEntry()->id, a->idByte);
        EXPECT_NE(a->AreaEntry()->id, 255);
        EXPECT_FLOAT_EQ(a->AreaEntry()->z, a->position[2]);
        lists.Unlock();
        manager->ClearAll();
    }

    // An object of another place keeps its collider out of the list until the party comes.
    CActor* away = manager->SpawnPlacedObject(Record(1, 4, 0, { 1, 4, 0, 0 }));
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->collider.registered, 0u);
    manager->ClearAll();
}

TEST_F(ActorLocationTest, AFinishedPlacedObjectIsAnnouncedWithCountdown75)
{
    ObjectTypeRecord* row = GetObjectTypeRecord(24);
    ASSERT_NE(row, nullptr);
    const PlacedObjectFactory saved = row->factory;
    row->factory = &MakeTestObject;
    modes.kind = modes.prevKind = 1;
    modes.field = modes.prevField = 3;
    manager->SetLocation(1, 3, 0, 0);
    auto* here = static_cast<CTestActor*>(manager->SpawnPlacedObject(Record(1, 24, 1, { 1, 3, 0, 0 })));
    auto* away = static_cast<CTestActor*>(manager->SpawnPlacedObject(Record(1, 24, 1, { 1, 4, 0, 0 })));
    row->factory = saved;
    ASSERT_TRUE(here != nullptr && away != nullptr);
    const uint8_t id = here->idByte;
    const auto kind = static_cast<int32_t>(here->Kind());
    // Nothing is announced while no object has finished.
    manager->UpdateAll();
    EXPECT_TRUE(entry->removalNotices.empty());
    // The object of another place is not run, so its finishing goes unnoticed.
    here->finished = true;
    away->finished = true;
    manager->UpdateAll();
    ASSERT_EQ(entry->removalNotices.size(), 1u);
    EXPECT_EQ(entry->removalNotices[0].id, id);
    EXPECT_EQ(entry->removalNotices[0].kindBits, kind);
    EXPECT_EQ(entry->removalNotices[0].countdown, 75);
    EXPECT_EQ(manager->PlacedObjects().count, 1);
    EXPECT_EQ(manager->PlacedObjects().head, away);
    // Its pooled id is free again.
    EXPECT_EQ(manager->FreeIds().back(), id);
}

} // namespace
