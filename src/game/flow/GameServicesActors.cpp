// The area controller's calls that the actor manager answers.
#include "game/actors/ActorManager.h"
#include "game/actors/AreaPools.h"
#include "game/flow/GameServices.h"
#include "game/objects/Actor.h"

namespace {

// Only the floor and room entries of the spawn location are compared, each narrowed to int16_t.
bool InRoom(const CActor& a, int32_t floor, int32_t room)
{
    return static_cast<int16_t>(a.spawn.location[2]) == floor && static_cast<int16_t>(a.spawn.location[3]) == room;
}

} // namespace

CActor* CGameServices::SpawnFromRecord(const ActorSpawnRecord& record)
{
    return TheActorManager().SpawnFromRecord(record);
}

void CGameServices::ReleasePortal(CActor* portal, bool byChoices)
{
    // A null portal does nothing; otherwise byChoices chooses between releasing the portal's group
    // and spawning from the portal itself.
    if (portal == nullptr) {
        return;
    }
    if (byChoices) {
        TheActorManager().ReleasePortalGroup(*portal);
    } else {
        TheActorManager().SpawnFromActor(*portal);
    }
}

CActor* CGameServices::SpawnGroup(const ActorSpawnRecord& record, int32_t count)
{
    return TheActorManager().SpawnGroup(record, count);
}

CActor* CGameServices::SpawnPlacedObject(const ActorSpawnRecord& record)
{
    return TheActorManager().SpawnPlacedObject(record);
}

int32_t CGameServices::CountCirclesInRoom(int32_t floor, int32_t room)
{
    int32_t n = 0;
    // Walks the portal list through listNext and counts the circles in the given floor and room.
    for (const CActor* a = TheActorManager().Portals().head; a != nullptr; a = a->listNext) {
        n += InRoom(*a, floor, room);
    }
    return n;
}

bool CGameServices::IsRoomClear(int32_t floor, int32_t room)
{
    // A room is clear only when no enemy is in it and no circle remains there.
    for (const CActor* a = TheActorManager().Enemies().head; a != nullptr; a = a->listNext) {
        if (InRoom(*a, floor, room)) {
            return false;
        }
    }
    return CountCirclesInRoom(floor, room) == 0;
}

CActor* CGameServices::FindPlacedObjectByKind(uint32_t mask, int16_t location[4])
{
    CActor* found = TheActorManager().FindPlacedObjectByKind(mask);
    // The location is written only when an object is found and the array is given; otherwise it is
    // left as it was.
    if (found != nullptr && location != nullptr) {
        for (int i = 0; i < 4; ++i) {
            location[i] = static_cast<int16_t>(found->spawn.location[i]);
        }
    }
    return found;
}

void CGameServices::ClearSpawnBit(const ActorSpawnRecord& record)
{
    ::ClearSpawnBit(record);
}

void CGameServices::ResetAreaPools()
{
    ::ResetAreaPools();
}

void CGameServices::AddEnemyToAreaPool(int32_t enemyId)
{
    ::AddEnemyToAreaPool(enemyId);
}

void CGameServices::AddObjectTypeToArea(int32_t objectType)
{
    ::AddObjectTypeToArea(objectType);
}
