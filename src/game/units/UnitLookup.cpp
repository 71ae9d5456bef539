/*
 * Turns ids and target types from the network into unit pointers and back, and reads element
 * affinities. Enemies are looked for in the registry, then among the actor manager's enemies, then
 * as the boss. Players are found through the client manager's active players, and placed objects
 * through the actor manager. GetDominantElement picks the largest of six element stats from the
 * unit's record, and TakePartyOutOfPlay withdraws every active player unit.
 */
#include "game/units/UnitLookup.h"

#include "game/actors/ActorManager.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/flow/ClientManager.h"
#include "game/objects/Actor.h"
#include "game/players/CharacterRecord.h"
#include "game/players/Player.h"
#include "game/units/PlayerUnit.h"
#include "game/units/UnitRegistry.h"

namespace {

// Element stats are the six record stats from index 8; element ids are numbered from 2, so stat 8
// is element 2 and stat 13 is element 7.
constexpr int kElementStatFirst = 8;
constexpr int kElementCount = 6;
constexpr int32_t kFirstElement = 2;

// The owners are looked for only when they exist: a look-up never makes the actor manager.
CUnit* FindActorEnemy(int32_t id)
{
    return g_pActorManager != nullptr ? g_pActorManager->FindEnemyById(id) : nullptr;
}

CUnit* FindBossUnit(int32_t id)
{
    CBoss* boss = g_pTaskBoss != nullptr ? g_pTaskBoss->boss.get() : nullptr;
    return boss != nullptr && boss->idByte == id ? boss : nullptr;
}

// Only the objects of the current location answer.
CUnit* FindPlacedObject(int32_t id)
{
    return g_pActorManager != nullptr ? g_pActorManager->FindPlacedObjectById(id) : nullptr;
}

const int16_t* ElementStats(const CUnit& unit)
{
    // Only a unit with the kUnitKindPlayerC bit reads its player record here; other player units
    // give null and so no element.
    if ((unit.Kind() & kUnitKindPlayerC) != 0 && unit.PlayerRecord() != nullptr)
        return unit.PlayerRecord()->baseStats + kElementStatFirst;
    if ((unit.Kind() & kUnitKindEnemies) != 0 && unit.EnemyType() != nullptr)
        return unit.EnemyType()->stats + kElementStatFirst;
    if ((unit.Kind() & kUnitKindBoss) != 0 && unit.BossType() != nullptr)
        return unit.BossType()->stats + kElementStatFirst;
    return nullptr;
}

// Pairs 2 with 5, 3 with 4 and 6 with 7; any other value, -1 included, comes back as it is.
int32_t OppositeElement(int32_t element)
{
    switch (element) {
    case 2:
        return 5;
    case 5:
        return 2;
    case 3:
        return 4;
    case 4:
        return 3;
    case 6:
        return 7;
    case 7:
        return 6;
    default:
        return element;
    }
}

} // namespace

CPlayerUnit* FindActivePlayerUnit(int32_t key)
{
    // The key must fit the 16-bit id the client manager takes; any other value finds nobody.
    if (key < 0 || key > 0xFFFF)
        return nullptr;
    CPlayer* player = GetClientManager().FindActivePlayer(static_cast<uint16_t>(key));
    return player != nullptr ? player->unit : nullptr;
}

CUnit* FindUnitByTargetType(int32_t id, int32_t type)
{
    switch (type) {
    case kTargetTypeEnemy:
        if (CUnit* unit = FindRegisteredUnit(kUnitKindEnemiesAndBoss, id))
            return unit;
        if (CUnit* unit = FindActorEnemy(id))
            return unit;
        return FindBossUnit(id);
    case kTargetTypeObject:
        return FindPlacedObject(id);
    case kTargetTypePlayer:
        return FindActivePlayerUnit(id);
    default:
        return nullptr;
    }
}

uint32_t TargetTypeToKindMask(int32_t type)
{
    switch (type) {
    case kTargetTypePlayer:
        return kUnitKindTargetPlayers;
    case kTargetTypeObject:
        return kUnitKindTargetObjects;
    case kTargetTypeEnemy:
        return kUnitKindEnemiesAndBoss;
    default:
        // Any other type is passed through as a kind mask.
        return static_cast<uint32_t>(type);
    }
}

int32_t KindToTargetType(uint32_t kind)
{
    // Enemy bits are tested first, so a kind that matches several groups counts as an enemy.
    if (kind & kUnitKindEnemiesAndBoss)
        return kTargetTypeEnemy;
    if (kind & kUnitKindTargetObjects)
        return kTargetTypeObject;
    if (kind & kUnitKindTargetPlayers)
        return kTargetTypePlayer;
    return static_cast<int32_t>(kind);
}

CUnit* FindUnitByKind(uint32_t kind, int32_t id)
{
    if (kind & kUnitKindEnemies)
        return FindActorEnemy(id);
    if (kind & kUnitKindBoss)
        return FindBossUnit(id);
    if (kind & kUnitKindPlayers)
        return FindActivePlayerUnit(id);
    if (kind != 0)
        return FindPlacedObject(id);
    return nullptr;
}

int32_t GetDominantElement(const CUnit* unit, bool opposite)
{
    const int16_t* values = unit != nullptr ? ElementStats(*unit) : nullptr;
    if (values == nullptr)
        return -1;
    // A tie with the best so far gives -1 until a larger value follows: {5,5,9,0,0,0} gives
    // element 4, but {3,7,7,1,0,2} gives -1.
    int32_t best = values[0];
    int32_t result = kFirstElement;
    for (int i = 1; i < kElementCount; ++i) {
        if (values[i] > best) {
            best = values[i];
            result = kFirstElement + i;
        } else if (values[i] == best) {
            result = -1;
        }
    }
    return opposite ? OppositeElement(result) : result;
}

void TakePartyOutOfPlay()
{
    CClientManager& clients = GetClientManager();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* player = clients.GetActivePlayerBySlot(i);
        if (player == nullptr || player->unit == nullptr)
            continue;
        CPlayerUnit& unit = *player->unit;
        // The flag is set before unregistering. Status and modifiers are then cleared, or only the
        // status when no record is bound.
        unit.flagByte |= CPlayerUnit::kFlagOutOfPlay;
        UnregisterUnit(&unit);
        if (unit.PlayerRecord() != nullptr)
            unit.ClearPlayerStatus(*unit.PlayerRecord());
        else
            unit.ResetStatus();
    }
}
