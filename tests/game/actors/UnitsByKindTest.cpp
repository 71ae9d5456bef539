// The look-ups by unit kind and by network target type find each owner's units: the actor
// manager's enemies, the boss task's boss, the placed objects of the current location, the active
// players.
#include <gtest/gtest.h>

#include <memory>

#include "game/actors/ActorManager.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/enemies/EnemyFactory.h"
#include "game/flow/ClientManager.h"
#include "game/objects/Actor.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitKind.h"
#include "game/units/UnitLookup.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"
#include "support/seams/AreaGameServicesBase.h"

namespace units_by_kind_test {
namespace {

constexpr int32_t kSymbolType = 18; // a placed object of kind 0x80000

// Builds a spawn record in location 1 of the given area; the fixture's manager is set to area 3.
ActorSpawnRecord Record(int32_t kind, int32_t type, int32_t areaId)
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.kind = kind;
    r.type = type;
    r.source = 0;
    r.groundSnap = 0;
    r.location[0] = 1;
    r.location[1] = static_cast<uint16_t>(areaId);
    r.location[2] = 0;
    r.location[3] = 0;
    return r;
}

// Returns the first enemy id whose kind has an enemy bit but not the linked-enemy bit, or -1 when
// none does.
int32_t FirstPlainEnemy()
{
    for (int32_t id = 0; id < CActorManager::kEnemyIdCount; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && (r->unitKind & kUnitKindLinkedEnemy) == 0 && (r->unitKind & kUnitKindEnemies) != 0)
            return id;
    }
    return -1;
}

// SetUp installs the world rect and the client manager as globals and gives the manager an enemy
// maker and the location (1, 3). TearDown frees the boss and the manager before the client
// manager, and clears each global.
class UnitsByKindTest : public ::testing::Test {
protected:
    ScopedAreaGameBase areaGame;
    void SetUp() override
    {
        g_pUnitWorldRect = &rect;
        clients = std::make_unique<CClientManager>();
        g_pClientManager = clients.get();
        manager = std::make_unique<CActorManager>();
        manager->SetEnemyMaker([](const ActorSpawnRecord& r) -> CActor* { return CreateEnemyFromRecord(r); });
        // Area 3 matches the records built with area 3; records built with area 4 belong to
        // another place.
        manager->SetLocation(1, 3, 0, 0);
    }
    void TearDown() override
    {
        boss.reset();
        manager.reset();
        g_pClientManager = nullptr;
        clients.reset();
        g_pUnitWorldRect = nullptr;
    }

    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    std::unique_ptr<CClientManager> clients;
    std::unique_ptr<CActorManager> manager;
    std::unique_ptr<CTaskBoss> boss;
};

TEST_F(UnitsByKindTest, EachOwnerAnswersForItsKind)
{
    CActor* enemy = manager->SpawnEnemy(Record(0, FirstPlainEnemy(), 3));
    CActor* object = manager->SpawnPlacedObject(Record(1, kSymbolType, 3));
    // Another field counts its own ids: its second object shares no id with this field's objects.
    ASSERT_NE(manager->SpawnPlacedObject(Record(1, kSymbolType, 4)), nullptr);
    CActor* elsewhere = manager->SpawnPlacedObject(Record(1, kSymbolType, 4));
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_NE(elsewhere->idByte, object->idByte);

    boss = std::make_unique<CTaskBoss>();
    boss->boss = std::make_unique<CBoss>();
    BossRecord bossRecord {};
    bossRecord.unitKind = kUnitKindBoss;
    boss->boss->SetBossRecord(bossRecord, boss->boss->statBlock);
    boss->boss->idByte = 9;

    CharacterRecord record;
    record.unitKind = 2;
    CPlayerUnit unit;
    unit.SetPlayerRecord(record);
    // Once the player is activated, key 0x4321 is the id by which both look-ups find this player's
    // unit.
    CPlayer player(1, 0, 0x4321, nullptr);
    player.unit = &unit;
    clients->ActivatePlayer(&player);

    struct Case {
        const char* owner;
        uint32_t kind;
        int32_t targetType;
        int32_t id;
        CUnit* found;
    };
    // Target type 2 covers enemies and the boss, 7 covers placed objects, and 1 covers players,
    // whose id is the key.
    const Case cases[] = {
        { "actor manager's enemy", enemy->Kind(), 2, enemy->idByte, enemy },
        { "no enemy of that id", enemy->Kind(), 2, enemy->idByte + 1, nullptr },
        { "boss task's boss", kUnitKindBoss, 2, 9, boss->boss.get() },
        { "boss of another id", kUnitKindBoss, 2, 8, nullptr },
        { "placed object here", object->Kind(), 7, object->idByte, object },
        { "placed object of another place", elsewhere->Kind(), 7, elsewhere->idByte, nullptr },
        { "active player by key", 0x02, 1, 0x4321, &unit },
        { "no player of that key", 0x02, 1, 0x4322, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        EXPECT_EQ(FindUnitByKind(c.kind, c.id), c.found);
        // Both look-ups must return the same unit, or null, for each case.
        EXPECT_EQ(FindUnitByTargetType(c.id, c.targetType), c.found);
    }

    // The boss answers only while its task holds it.
    boss.reset();
    EXPECT_EQ(FindUnitByKind(kUnitKindBoss, 9), nullptr);
    // Removes the player before the stack objects go, so the client manager holds no pointer to
    // them.
    clients->RemovePlayer(0x4321);
}

TEST_F(UnitsByKindTest, WithoutTheOwnersNothingIsFound)
{
    // Dropping the manager clears the global, and a look-up by any of these kinds then finds
    // nothing.
    manager.reset();
    EXPECT_EQ(g_pActorManager, nullptr);
    for (uint32_t kind : { uint32_t { kUnitKindEnemy }, uint32_t { kUnitKindBoss }, uint32_t { 0x80000 } })
        EXPECT_EQ(FindUnitByKind(kind, 32), nullptr) << std::hex << kind;
    EXPECT_EQ(g_pActorManager, nullptr) << "a look-up never makes the manager";
}

} // namespace
} // namespace units_by_kind_test
