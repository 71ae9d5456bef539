// Sequences of enemy-control, info and entry-object messages, flushes of the entry task's enemy
// batches and leaves from three joined players (client ids 1-3), a stranger and the ids beyond, over
// the game's client manager with four enemies of a field standing, two placed objects listed for
// the clients and one of them the area's holdable object. Each record:
//   op (u8 mod 5: 0 enemy-control message, 1 info message, 2 flush, 3 leave, 4 entry-object
//   message), client id (u8 mod 6);
//   a message then has a code (u8, an index into the family's codes, past them a raw code), a body
//   length (u8) and the body.
// The run stops the process when a message reaches anyone but the three players and the clients
// that asked for something (a status or profile request is answered to its asker).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/enemies/Enemy.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"
#include "messages/HubDoubles.h"
#include "net/link/ByteStream.h"
#include "net/messages/EntryBatchSend.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"

namespace {

constexpr int16_t kEnemyCodes[] = { 346, 347, 424, 534 };
constexpr int16_t kInfoCodes[] = { 522, 523, 524, 525, 526, 529, 532, 533, 542, 543, 547, 553, 554 };
constexpr int16_t kEntryCodes[] = { 314, 368, 369, 391, 393, 395, 434, 435, 437, 438, 439, 449, 451, 456, 545, 548 };

struct Harness {
    Harness()
    {
        tasks.SetSleepFunction([](uint32_t) {});
        tasks.Init();
        plat::SetLogSink([](std::string_view) {});
    }
    CGameTaskList tasks;
};

void Deliver(CMessageHub& hub, uint16_t family, uint16_t clientId, int16_t code, const uint8_t* body, size_t length)
{
    std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family),
        static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8), static_cast<uint8_t>(code) };
    frame.insert(frame.end(), body, body + length);
    CNetInStream in;
    in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
    CClientPacket packet;
    packet.Attach(in);
    packet.m_clientId = clientId;
    try {
        hub.FamilyHandler(family)->Dispatch(packet, clientId);
    } catch (const mtStreamInputException&) {
        // The hub's dispatch closes the sender of a short body.
    }
}

template <size_t N>
int16_t PickCode(const int16_t (&codes)[N], size_t pick)
{
    return pick < N ? codes[pick] : static_cast<int16_t>(pick * 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    GetAreaStore()->ReleaseAreas();
    GetAreaStore()->Reset();
    ResetAreaPools();
    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    g_pUnitWorldRect = &rect;
    CClientManager clients;
    CAreaModeCtrl modes;
    g_pClientManager = &clients;
    g_pAreaModeCtrl = &modes;
    {
        CAreaCtrl area;
        CProgramHubGame game;
        RecordingNetwork net;
        CMessageHub hub(game, net);
        hub.Init(5);
        g_pGameMessageSender = &hub;
        CTaskEntry entry;
        g_pTaskEntry = &entry;
        CProgramEntryBatchSender batches;
        CharacterRecord records[3];
        for (uint16_t key = 1; key <= 3; ++key) {
            CPlayer* player = clients.GetConnectedPlayerBySlot(clients.AddPlayer(-1, key));
            clients.ActivatePlayer(player);
            records[key - 1].unitKind = 7;
            player->combatUnit.SetPlayerRecord(records[key - 1]);
            player->combatUnit.idByte = static_cast<uint8_t>(key);
            player->unit = &player->combatUnit;
            RegisterUnit(player->unit);
        }
        auto manager = std::make_unique<CActorManager>();
        manager->SetLocation(1, 3, 0, 0);
        int32_t type = 0;
        while (!GetEnemyRecord(type) || GetEnemyRecord(type)->unitKind == kUnitKindLinkedEnemy)
            ++type;
        ActorSpawnRecord spawn;
        InitSpawnRecord(spawn);
        spawn.kind = kSpawnKindEnemy;
        spawn.type = type;
        spawn.source = 0;
        spawn.location[0] = 1;
        spawn.location[1] = 3;
        for (int i = 0; i < 4; ++i)
            if (auto* enemy = dynamic_cast<CEnemy*>(manager->SpawnGroup(spawn, 1)); enemy && i % 2 == 0) {
                enemy->enemyFlags |= CEnemy::kHasTarget;
                enemy->target = clients.FindActivePlayer(1)->unit;
            }
        ActorSpawnRecord placed;
        InitSpawnRecord(placed);
        placed.kind = kSpawnKindPlacedObject;
        placed.source = 0;
        placed.location[0] = 1;
        placed.location[1] = 3;
        for (int i = 0; i < 2; ++i)
            if (CActor* object = manager->SpawnPlacedObject(placed)) {
                entry.spawnedActors.push_back({ object->spawn.kind, object->spawn.type, object->idByte });
                if (i == 0)
                    area.heldObject = object;
            }
        for (CActor* a = manager->Enemies().head; a; a = a->listNext)
            entry.spawnedActors.push_back({ a->spawn.kind, a->spawn.type, a->idByte });
        std::set<uint16_t> askers = { 1, 2, 3 };
        size_t at = 0;
        while (at + 2 <= size) {
            const uint8_t op = data[at] % 5;
            const uint16_t clientId = data[at + 1] % 6;
            at += 2;
            if ((op <= 1 || op == 4) && at + 2 <= size) {
                const size_t pick = data[at];
                size_t length = data[at + 1];
                at += 2;
                if (length > size - at)
                    length = size - at;
                askers.insert(clientId);
                if (op == 0)
                    Deliver(hub, MSG_AD_ENEMY_CONTROL, clientId, PickCode(kEnemyCodes, pick), data + at, length);
                else if (op == 4)
                    Deliver(hub, MSG_AD_ENTRY_OBJECT, clientId, PickCode(kEntryCodes, pick), data + at, length);
                else
                    Deliver(hub, MSG_AD_INFO, clientId, PickCode(kInfoCodes, pick), data + at, length);
                at += length;
            } else if (op == 2) {
                batches.SendEnemyStates(entry.enemyStates);
                batches.SendNewEnemyIds(entry.newEnemyIds);
                batches.SendDefeatedIds(entry.unitIds);
                entry.unitIds.clear();
            } else if (op == 3 && clients.FindActivePlayer(clientId)) {
                for (CActor* a = manager->Enemies().head; a; a = a->listNext)
                    if (auto* enemy = dynamic_cast<CEnemy*>(a); enemy && enemy->target == clients.FindActivePlayer(clientId)->unit)
                        enemy->target = nullptr;
                UnregisterUnit(&clients.FindActivePlayer(clientId)->combatUnit);
                hub.OnClientClosed(clientId);
                clients.RemovePlayer(clientId);
            }
            for (const SentPacket& p : net.sent)
                for (uint16_t id : p.ids)
                    if (!askers.count(id))
                        std::abort();
            net.sent.clear();
        }
        manager.reset();
        for (uint16_t key = 1; key <= 3; ++key)
            if (CPlayer* player = clients.FindActivePlayer(key))
                UnregisterUnit(&player->combatUnit);
        g_pTaskEntry = nullptr;
        g_pGameMessageSender = nullptr;
        harness.tasks.DeleteAll();
    }
    ResetAreaPools();
    g_pUnitWorldRect = nullptr;
    g_pClientManager = nullptr;
    g_pAreaModeCtrl = nullptr;
    return 0;
}
