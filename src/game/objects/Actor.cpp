/*
 * Gives every actor its shared life cycle: registration with the unit registry, event delivery,
 * retirement and its snapshot in the area store. An event reaches OnEvent either through
 * DeliverEvent or through the registry's handler, and the base OnEvent only sets the pending bit,
 * which TakeEvent consumes once. Retire and Rejoin move the actor out of and back into the
 * registry, and a set delete bit blocks both. PublishAreaEntry and RemoveAreaEntry change the
 * snapshot lists only under the store's lock.
 */
#include "game/objects/Actor.h"

#include "area/ActorSnapshot.h"
#include "area/AreaStore.h"
#include "game/objects/ObjectTypes.h"
#include "game/units/UnitRegistry.h"

CActor::CActor()
{
    InitSpawnRecord(spawn);
    referenceDistance = kNoPlayerDistance;
    // Events applied through the registry arrive here and are replayed from the stored last event
    // into OnEvent.
    eventHandler = &CActor::HandleUnitEvent;
}

CActor::~CActor()
{
    UnregisterUnit(this);
    if (ownerCallback != nullptr) {
        // The owner's callback runs after the actor has left the unit registry, while its snapshot
        // and collider still stand.
        ownerCallback(this);
    }
    // The model instances and scene nodes belong to the scene; the actor only drops its hold.
    modelInstance2 = nullptr;
    sceneNode2 = nullptr;
    RemoveAreaEntry();
    collider.Unregister();
}

bool CActor::HandleUnitEvent(CUnit& unit)
{
    auto& actor = static_cast<CActor&>(unit);
    actor.OnEvent(actor.lastEvent.kind);
    return true;
}

void CActor::DeliverEvent(int16_t kind, CUnit* source)
{
    lastEvent.kind = kind;
    lastEvent.source = source;
    OnEvent(kind);
}

void CActor::OnEvent(int16_t /*kind*/)
{
    flags |= kFlagEventPending;
}

bool CActor::TakeEvent()
{
    if ((flags & kFlagEventPending) == 0) {
        return false;
    }
    flags &= static_cast<uint8_t>(~kFlagEventPending);
    return true;
}

void CActor::Retire(int32_t deleteIt)
{
    // Retire(0) leaves the delete bit clear, so Rejoin can undo it; after Retire(1) both calls do
    // nothing.
    if ((flags & kFlagRetiredDelete) != 0) {
        return;
    }
    UnregisterUnit(this);
    m_retired = true;
    SetFlag(kFlagRetiredDelete, deleteIt != 0);
}

void CActor::Rejoin()
{
    if ((flags & kFlagRetiredDelete) != 0) {
        return;
    }
    RegisterUnit(this);
    m_retired = false;
}

void CActor::PublishAreaEntry(int32_t list)
{
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    lists.Lock();
    if (m_snapshot != nullptr) {
        // The old snapshot is removed first, so the actor keeps one entry; any list value other
        // than 0 or 1 goes to list 2.
        lists.Remove(m_snapshot);
    }
    m_snapshot = list == 0 ? lists.AddToList0() : list == 1 ? lists.AddToList1() : lists.AddToList2();
    m_snapshot->x = position[0];
    m_snapshot->y = position[1];
    m_snapshot->z = position[2];
    m_snapshot->id = idByte;
    // A set type record wins over the spawn record's type.
    m_snapshot->type = m_typeRecord != nullptr ? static_cast<int32_t>(m_typeRecord->typeIndex) : spawn.type;
    m_snapshot->location = spawn.location[1];
    m_snapshot->subLocation = spawn.location[2];
    m_snapshot->kind = spawn.kind;
    m_snapshot->parameters[0] = spawn.maskBit;
    for (int i = 0; i < 3; ++i) {
        m_snapshot->parameters[i + 1] = spawn.extra[i];
    }
    lists.Unlock();
}

void CActor::RemoveAreaEntry()
{
    if (m_snapshot == nullptr) {
        return;
    }
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    lists.Lock();
    lists.Remove(m_snapshot);
    m_snapshot = nullptr;
    lists.Unlock();
}
