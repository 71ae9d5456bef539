// The item-taking action on standing enemies: the taken enemy's loot and the child it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "PartyFixture.h"
#include "app/Random.h"
#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/actors/LootRoll.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFamilies.h"
#include "game/flow/EnemyItemTaking.h"
#include "game/players/CharacterStore.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitWorld.h"

namespace {

class EnemyItemTakingTest : public game_test::PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        SeedMtRandom(99);
        g_pUnitWorldRect = &rect;
        store = std::make_unique<CCharacterStore>();
        g_pCharacterStore = store.get();
        manager = std::make_unique<CActorManager>();
        manager->SetLocation(1, 3, 0, 0);
        ResetAreaPools();
    }
    void TearDown() override
    {
        manager.reset();
        ResetAreaPools();
        g_pCharacterStore = nullptr;
        g_pUnitWorldRect = nullptr;
        PartyTest::TearDown();
    }
    CEnemy* Spawn(int32_t id)
    {
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindEnemy;
        r.type = id;
        r.source = 0;
        r.location[0] = 1;
        r.location[1] = 3;
        r.location[2] = 0;
        r.location[3] = 0;
        return dynamic_cast<CEnemy*>(manager->SpawnGroup(r, 1));
    }

    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    std::unique_ptr<CCharacterStore> store;
    std::unique_ptr<CActorManager> manager;
};

// A non-base variant of a family (its child is the base, waking after 30 frames would be the
// linked rule) and a base variant (child waits 60).
int32_t FindEnemy(bool baseVariant)
{
    for (int32_t id = 0; id < 307; ++id) {
        const EnemyRecord* r = GetEnemyRecord(id);
        if (r != nullptr && r->unitKind != kUnitKindLinkedEnemy && IsFamilyBaseVariant(id) == baseVariant)
            return id;
    }
    return -1;
}

TEST_F(EnemyItemTakingTest, ATakenEnemyGivesAnItemOfItsDropsAndLeavesAWaitingChild)
{
    for (bool base : { true, false }) {
        SCOPED_TRACE(base);
        const int32_t id = FindEnemy(base);
        ASSERT_GE(id, 0);
        CEnemy* enemy = Spawn(id);
        ASSERT_NE(enemy, nullptr);
        const int16_t enemyId = enemy->idByte;
        const EnemyRecord* record = GetEnemyRecord(id);
        // Taken before any frame ran: the fresh enemy is already in the registry and takes event 13.
        EXPECT_TRUE(IsLiveUnit(enemy));

        // Players of keys 1 and 2 stand in party slots 0 and 1; the level goes to the taker's slot.
        const uint16_t key = base ? 1 : 2;
        const uint16_t level = base ? 7 : 40;
        const int32_t otherBefore = store->LootLevel(2 - key);
        CLootRoll roll;
        const int16_t ids[] = { enemyId, enemyId };
        ASSERT_TRUE(TakeEnemyItems(key, 2, level, ids, roll));
        EXPECT_EQ(store->LootLevel(key - 1), level);
        EXPECT_EQ(store->LootLevel(2 - key), otherBefore);
        // The second listing of the same enemy finds it taken: one source, one item.
        ASSERT_EQ(roll.entries.size(), 1u);
        EXPECT_EQ(enemy->lastEvent.kind, kEventTakeItem);
        EXPECT_EQ(enemy->lastEvent.source, &units[key - 1]);
        EXPECT_EQ(roll.itemCount, 1);
        const uint32_t item = roll.items[0];
        EXPECT_TRUE(item == record->drops[0] || item == record->drops[1] || item == record->drops[2]);
        EXPECT_EQ(roll.entries[0].sourceId, enemyId);
        EXPECT_EQ(roll.entries[0].category, (item >> 16) & 0xFF);

        auto* child = dynamic_cast<CEnemy*>(manager->FindEnemyById(roll.entries[0].child));
        ASSERT_NE(child, nullptr);
        EXPECT_TRUE(IsLiveUnit(child));
        EXPECT_NE(child, enemy);
        EXPECT_EQ(child->state, CEnemy::kStateWaiting);
        EXPECT_EQ(child->wakeCountdown, IsFamilyBaseVariant(child->spawn.type) ? 60 : 30);
        EXPECT_EQ(child->spawn.type, GetModelBaseId(id));
        // The taken enemy's next frame records the defeat and where it happened.
        modes->town = 2;
        manager->UpdateAll();
        EXPECT_EQ(manager->FindEnemyById(enemyId), nullptr);
        EXPECT_EQ(store->DefeatPlace(id)[0], 2);
        manager->ClearAll();
    }
}

TEST_F(EnemyItemTakingTest, NoStandingSourceOrNoActivePlayerTakesNothing)
{
    CEnemy* enemy = Spawn(FindEnemy(true));
    ASSERT_NE(enemy, nullptr);
    const int16_t ids[] = { enemy->idByte };
    CLootRoll byStranger;
    EXPECT_FALSE(TakeEnemyItems(7, 2, 5, ids, byStranger));
    enemy->state = CEnemy::kStateDown;
    CLootRoll onFallen;
    EXPECT_FALSE(TakeEnemyItems(1, 2, 5, ids, onFallen));
    const int16_t unknown[] = { 250 };
    EXPECT_FALSE(TakeEnemyItems(1, 2, 5, unknown, onFallen));
    EXPECT_EQ(manager->Enemies().count, 1);
    // A taking that found no source keeps no level.
    EXPECT_EQ(store->LootLevel(0), 0);
}

} // namespace
