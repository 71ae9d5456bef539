#pragma once
// A small world for enemies: flat ground in a wrapping rectangle, scripted players standing where
// the test puts them, an entry task whose batches the test reads, a recording message sender, a
// stand-in actor manager that makes enemies from spawn records, and a test clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "../QuietMessageSender.h"
#include "app/Random.h"
#include "area/ActorSpawnRecord.h"
#include "area/AreaCtrl.h"
#include "game/MessageSender.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyFactory.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/CharacterRecord.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"
#include "platform/Time.h"

namespace enemy_test {

struct SentByte {
    uint16_t family;
    int16_t code;
    int8_t value;
    bool operator==(const SentByte&) const = default;
};

class RecordingSender : public QuietMessageSender {
public:
    void BroadcastCodeByte(uint16_t family, int16_t code, int8_t value) override
    {
        bytes.push_back({ family, code, value });
    }

    std::vector<SentByte> bytes;
};

// The manager's part as the enemy sees it: enemies from records (a test may put its own record in
// place of a table row), placed objects as bare actors, ids counted up from 0.
class FakeActors : public IEnemyActors {
public:
    int32_t CountActiveEnemies() override
    {
        int32_t n = 0;
        for (const auto& a : actors) {
            if (dynamic_cast<CEnemy*>(a.get()) != nullptr && a->IsActive() && !a->IsDistant())
                ++n;
        }
        return n;
    }
    CActor* SpawnFromRecord(const ActorSpawnRecord& record) override
    {
        spawned.push_back(record);
        if (record.kind != kSpawnKindPlacedObject)
            return SpawnGroup(record, 1);
        auto actor = std::make_unique<CActor>();
        CopySpawnRecord(actor->spawn, record);
        actor->idByte = nextObjectId++;
        actors.push_back(std::move(actor));
        return actors.back().get();
    }
    CActor* SpawnGroup(const ActorSpawnRecord& record, int32_t n) override
    {
        groups.push_back({ record, n });
        CEnemy* last = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            auto it = records.find(record.type);
            CEnemy* enemy = it != records.end() ? new CEnemy(*it->second, record) : CreateEnemyFromRecord(record);
            if (enemy == nullptr)
                return last;
            enemy->idByte = nextEnemyId++;
            enemy->flags |= CActor::kFlagActive;
            RegisterUnit(enemy);
            actors.emplace_back(enemy);
            last = enemy;
        }
        return last;
    }

    std::map<int32_t, const EnemyRecord*> records;
    std::vector<std::unique_ptr<CActor>> actors;
    std::vector<ActorSpawnRecord> spawned;
    std::vector<std::pair<ActorSpawnRecord, int32_t>> groups;
    uint8_t nextEnemyId = 0;
    uint8_t nextObjectId = 32;
};

// A party member standing alone: its character record, its unit and the player that holds the key.
struct ScriptedPlayer {
    CharacterRecord record;
    CPlayerUnit unit;
    std::unique_ptr<CPlayer> member;
};

class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modes = std::make_unique<CAreaModeCtrl>();
        clients = std::make_unique<CClientManager>();
        entry = std::make_unique<CTaskEntry>();
        g_pAreaModeCtrl = modes.get();
        g_pClientManager = clients.get();
        g_pTaskEntry = entry.get();
        g_pGameMessageSender = &sender;
        g_pEnemyActors = &actors;
        g_pUnitWorldRect = &rect;
        modes->kind = 1;
        modes->field = 20;
        SeedMtRandom(1234);
    }
    void TearDown() override
    {
        actors.actors.clear();
        for (auto& p : players)
            UnregisterUnit(&p->unit);
        players.clear();
        g_pUnitWorldRect = nullptr;
        g_pEnemyActors = nullptr;
        g_pGameMessageSender = nullptr;
        g_pTaskEntry = nullptr;
        g_pClientManager = nullptr;
        g_pAreaModeCtrl = nullptr;
    }

    // A copy of the table's record for `id` with the test's AI ranges; spawns of `id` use it.
    EnemyRecord& OwnRecord(int32_t id)
    {
        auto record = std::make_unique<EnemyRecord>(*GetEnemyRecord(id));
        record->ai.territoryRadius = 100000.0f;
        record->ai.homeRadius = 100.0f;
        record->ai.sightRange = 3000.0f;
        record->ai.keepRange = 0.0f;
        record->ai.chaseRange = 300.0f;
        record->ai.engageRange = 600.0f;
        record->ai.motionSpeed = 1.0f;
        record->ai.targetMode = 0;
        actors.records[id] = record.get();
        ownRecords.push_back(std::move(record));
        return *ownRecords.back();
    }

    ActorSpawnRecord SpawnAt(int32_t type, float x, float y, float heading = 0.0f)
    {
        ActorSpawnRecord record {};
        InitSpawnRecord(record);
        record.kind = kSpawnKindEnemy;
        record.type = type;
        record.position[0] = x;
        record.position[1] = y;
        record.orientation[2] = heading;
        record.source = 0;
        record.extra[2] = 0;
        return record;
    }

    CEnemy& Spawn(int32_t type, float x, float y)
    {
        CActor* made = actors.SpawnGroup(SpawnAt(type, x, y), 1);
        EXPECT_NE(made, nullptr);
        return *static_cast<CEnemy*>(made);
    }

    // A standing player of `level` in the next party slot, its key 0x101 + slot.
    CPlayerUnit& AddPlayer(float x, float y, int16_t hp = 100, uint16_t level = 10)
    {
        auto p = std::make_unique<ScriptedPlayer>();
        const auto slot = static_cast<uint16_t>(players.size());
        p->record.unitKind = 7;
        p->record.level = level;
        p->record.maxHp = 1000;
        p->record.collisionRadius = 45.0f;
        p->unit.SetPlayerRecord(p->record);
        p->unit.hp = hp;
        p->unit.maxHp = 1000;
        p->unit.position[0] = x;
        p->unit.position[1] = y;
        p->member = std::make_unique<CPlayer>(slot, 0, static_cast<uint16_t>(0x101 + slot), nullptr);
        p->member->unit = &p->unit;
        p->unit.SetOwner(p->member.get());
        clients->ActivatePlayer(p->member.get());
        RegisterUnit(&p->unit);
        players.push_back(std::move(p));
        return players.back()->unit;
    }

    // What the manager refreshes before each update: the nearest player and the distance to it.
    static void Refresh(CEnemy& enemy)
    {
        enemy.referencePlayer = FindNearestUnit(&enemy, 0x03, kSearchAnyState, CActor::kNoPlayerDistance);
        enemy.referenceDistance = enemy.referencePlayer != nullptr
            ? enemy.GetWrappedDistance(enemy.referencePlayer->position)
            : CActor::kNoPlayerDistance;
    }

    // Runs the enemy's frame `n` times; true when it asked to be deleted.
    static bool Frames(CEnemy& enemy, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            Refresh(enemy);
            if (enemy.Update())
                return true;
        }
        return false;
    }

    WorldRect rect { 0.0f, 0.0f, 48000.0f, 48000.0f };
    std::unique_ptr<CAreaModeCtrl> modes;
    std::unique_ptr<CClientManager> clients;
    std::unique_ptr<CTaskEntry> entry;
    RecordingSender sender;
    FakeActors actors;
    plat::TestClock clock { 1000 };
    plat::ScopedClock scopedClock { &clock };
    std::vector<std::unique_ptr<EnemyRecord>> ownRecords;
    std::vector<std::unique_ptr<ScriptedPlayer>> players;
};

} // namespace enemy_test
