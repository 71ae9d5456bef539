#pragma once
// The three players of the player-control fixture with bound characters and registered units, an
// actor manager of a field holding enemies, the entry task and the program's batch sender, for the
// enemy-control and info families.
#include <memory>

#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/EntryTask.h"
#include "game/players/CharacterRecord.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"
#include "messages/PlayerControlFixture.h"
#include "net/messages/EntryBatchSend.h"

class EnemyInfoTest : public PlayerControlTest {
protected:
    EnemyInfoTest()
    {
        g_pUnitWorldRect = &rect;
        ResetAreaPools();
        // The fixture's own manager stands in for the program's only while the test runs; the
        // program's is made first so that it is the one put back.
        TheActorManager();
        savedManager = g_pActorManager;
        savedEnemyActors = g_pEnemyActors;
        manager = std::make_unique<CActorManager>();
        manager->SetLocation(1, 3, 0, 0);
        g_pTaskEntry = &entry;
        for (size_t i = 0; i < players.size(); ++i) {
            records[i].unitKind = 7;
            records[i].maxHp = 500;
            CPlayer& p = *players[i];
            p.combatUnit.SetPlayerRecord(records[i]);
            p.combatUnit.idByte = static_cast<uint8_t>(i + 1);
            p.unit = &p.combatUnit;
            RegisterUnit(p.unit);
        }
    }
    ~EnemyInfoTest() override
    {
        for (CPlayer* p : players)
            UnregisterUnit(&p->combatUnit);
        manager.reset();
        g_pActorManager = savedManager;
        g_pEnemyActors = savedEnemyActors;
        ResetAreaPools();
        g_pTaskEntry = nullptr;
        g_pUnitWorldRect = nullptr;
    }

    CEnemy& Spawn()
    {
        int32_t type = 0;
        while (!GetEnemyRecord(type) || GetEnemyRecord(type)->unitKind == kUnitKindLinkedEnemy)
            ++type;
        ActorSpawnRecord r;
        InitSpawnRecord(r);
        r.kind = kSpawnKindEnemy;
        r.type = type;
        r.source = 0;
        r.location[0] = 1;
        r.location[1] = 3;
        auto* enemy = dynamic_cast<CEnemy*>(manager->SpawnGroup(r, 1));
        EXPECT_NE(enemy, nullptr);
        return *enemy;
    }

    void ReceiveIn(uint16_t family, uint16_t clientId, int16_t code, const peers::Bytes& body = {})
    {
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family),
                                       static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8),
                                       static_cast<uint8_t>(code) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = clientId;
        hub.FamilyHandler(family)->Dispatch(packet, clientId);
    }
    std::vector<SentPacket> SentIn(uint16_t family, int16_t code) const
    {
        std::vector<SentPacket> out;
        for (const SentPacket& p : net.sent)
            if (p.family == family && CodeOf(p) == code)
                out.push_back(p);
        return out;
    }
    // The client of the key goes, as on its close or its leave (377), and the next client given
    // the same id becomes an active player in its place, with the fixture's record and unit id.
    CPlayer& Newcomer(uint16_t key)
    {
        const size_t i = key - 1u;
        game.OnClientGone(key);
        tasks.RunFrame(); // the old player's task is deleted
        CPlayer* p = clients.GetConnectedPlayerBySlot(clients.AddPlayer(-1, key));
        EXPECT_NE(p, nullptr);
        clients.ActivatePlayer(p);
        std::snprintf(p->playerName, sizeof p->playerName, "N%u", key);
        p->combatUnit.SetPlayerRecord(records[i]);
        p->combatUnit.idByte = static_cast<uint8_t>(key);
        p->unit = &p->combatUnit;
        RegisterUnit(p->unit);
        players[i] = p;
        return *p;
    }
    size_t RefusedLines() const
    {
        size_t n = 0;
        for (const std::string& line : logs)
            n += line.find("refused request") != std::string::npos;
        return n;
    }

    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    CharacterRecord records[3];
    CActorManager* savedManager = nullptr;
    IEnemyActors* savedEnemyActors = nullptr;
    std::unique_ptr<CActorManager> manager;
    CTaskEntry entry;
    CProgramEntryBatchSender batches;
};
