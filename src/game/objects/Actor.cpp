#include "game/objects/Actor.h"

#include "area/ActorSnapshot.h"
#include "area/AreaStore.h"
#include "game/objects/ObjectTypes.h"

CActor::CActor()
{
    InitSpawnRecord(spawn);
}

CActor::~CActor()
{
    RemoveAreaEntry();
}

void CActor::DeliverEvent(uint16_t kind, CActor* source)
{
    m_eventKind = kind;
    m_eventSource = source;
    OnEvent(kind);
}

void CActor::OnEvent(uint16_t /*kind*/)
{
    flags |= kFlagEventPending;
}

bool CActor::TakeEvent()
{
    if ((flags & kFlagEventPending) == 0) {
        return false;
    }
    flags &= ~kFlagEventPending;
    return true;
}

void CActor::Retire(int32_t flag)
{
    if (m_retired) {
        return;
    }
    m_retired = true;
    m_retiredFlag = flag;
}

void CActor::PublishAreaEntry(int32_t list)
{
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    lists.Lock();
    if (m_snapshot != nullptr) {
        lists.Remove(m_snapshot);
    }
    m_snapshot = list == 0 ? lists.AddToList0() : list == 1 ? lists.AddToList1() : lists.AddToList2();
    m_snapshot->x = position[0];
    m_snapshot->y = position[1];
    m_snapshot->z = position[2];
    m_snapshot->id = id;
    m_snapshot->type = m_typeRecord != nullptr ? static_cast<int32_t>(m_typeRecord->typeIndex) : spawn.type;
    m_snapshot->location = spawn.location[1];
    m_snapshot->subLocation = spawn.location[2];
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
