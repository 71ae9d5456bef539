// The area code's additions to the entry task's lists, and what the interface asks of the area task.
#include "game/flow/GameServices.h"

#include "game/objects/Actor.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/EntryTask.h"

bool CGameServices::IsAreaAnnounced()
{
    return g_pTaskAreaMain != nullptr && g_pTaskAreaMain->published != 0;
}

void CGameServices::AddEntryObjectState(const ActorReference& reference)
{
    if (g_pTaskEntry != nullptr)
        g_pTaskEntry->AddObjectState(reference);
}

void CGameServices::AddSpawnedActor(CActor* actor)
{
    if (g_pTaskEntry != nullptr && actor != nullptr)
        g_pTaskEntry->AddSpawnedActor(ActorReference { actor->spawn.kind, actor->spawn.type, actor->idByte });
}

