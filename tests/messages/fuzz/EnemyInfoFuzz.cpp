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
#include <memory>
#include <set>

#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/enemies/Enemy.h"
#include "game/flow/EntryTask.h"
#include "game/records/GameRecords.h"
#include "game/units/UnitWorld.h"
#include "messages/fuzz/FamilyFuzzHost.h"
#include "net/messages/EntryBatchSend.h"
#include "net/messages/MessageFamilies.h"
#include "support/seams/AreaGameServicesBase.h"

namespace {

constexpr int16_t kEnemyCodes[] = { 346, 347, 424, 534 };
constexpr int16_t kInfoCodes[] = { 522, 523, 524, 525, 526, 529, 532, 533, 542, 543, 547, 553, 554 };
constexpr int16_t kEntryCodes[] = { 314, 368, 369, 391, 393, 395, 434, 435, 437, 438, 439, 449, 451, 456, 545, 548 };

// Four enemies of the field, every other one targeting player 1, and two placed objects listed for
// the clients, the first the area's holdable object.
void Populate(CActorManager& manager, CTaskEntry& entry, familyfuzz::Host& host)
{
    manager.SetLocation(1, 3, 0, 0);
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
        if (auto* enemy = dynamic_cast<CEnemy*>(manager.SpawnGroup(spawn, 1)); enemy && i % 2 == 0) {
            enemy->enemyFlags |= CEnemy::kHasTarget;
            enemy->target = host.clients.FindActivePlayer(1)->unit;
        }
    ActorSpawnRecord placed;
    InitSpawnRecord(placed);
    placed.kind = kSpawnKindPlacedObject;
    placed.source = 0;
    placed.location[0] = 1;
    placed.location[1] = 3;
    for (int i = 0; i < 2; ++i)
        if (CActor* object = manager.SpawnPlacedObject(placed)) {
            entry.spawnedActors.push_back({ object->spawn.kind, object->spawn.type, object->idByte });
            if (i == 0)
                host.Area().heldObject = object;
        }
    for (CActor* a = manager.Enemies().head; a; a = a->listNext)
        entry.spawnedActors.push_back({ a->spawn.kind, a->spawn.type, a->idByte });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Placed chests roll their contents through the area code's game seam.
    static ScopedAreaGameBase game;
    ResetAreaPools();
    WorldRect rect { -48000.0f, -48000.0f, 48000.0f, 48000.0f };
    g_pUnitWorldRect = &rect;
    {
        familyfuzz::Host host({ .areaCtrl = true });
        CTaskEntry entry;
        g_pTaskEntry = &entry;
        CProgramEntryBatchSender batches;
        CharacterRecord records[3];
        for (uint16_t key = 1; key <= 3; ++key) {
            records[key - 1].unitKind = 7;
            host.Join(key, true, &records[key - 1]);
        }
        auto manager = std::make_unique<CActorManager>();
        Populate(*manager, entry, host);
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
                    host.Deliver(MSG_AD_ENEMY_CONTROL, clientId, familyfuzz::PickCode(kEnemyCodes, pick), data + at,
                                 length);
                else if (op == 4)
                    host.Deliver(MSG_AD_ENTRY_OBJECT, clientId, familyfuzz::PickCode(kEntryCodes, pick), data + at,
                                 length);
                else
                    host.Deliver(MSG_AD_INFO, clientId, familyfuzz::PickCode(kInfoCodes, pick), data + at, length);
                at += length;
            } else if (op == 2) {
                batches.SendEnemyStates(entry.enemyStates);
                batches.SendNewEnemyIds(entry.newEnemyIds);
                batches.SendDefeatedIds(entry.unitIds);
                entry.unitIds.clear();
            } else if (op == 3 && host.clients.FindActivePlayer(clientId)) {
                // The enemies forget a leaving target first.
                for (CActor* a = manager->Enemies().head; a; a = a->listNext)
                    if (auto* enemy = dynamic_cast<CEnemy*>(a);
                        enemy && enemy->target == host.clients.FindActivePlayer(clientId)->unit)
                        enemy->target = nullptr;
                host.Leave(clientId);
            }
            host.DropSent([&](uint16_t id) { return askers.count(id) != 0; });
        }
        manager.reset();
        g_pTaskEntry = nullptr;
    }
    ResetAreaPools();
    g_pUnitWorldRect = nullptr;
    return 0;
}
