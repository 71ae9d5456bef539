/*
 * Owns the snapshots in its three lists. AddTo allocates a snapshot into a list, and Remove
 * unlinks and deletes it from the first list that holds the pointer. Clear and the destructor
 * delete the rest. None of these take the lock themselves.
 */
#include "area/ActorSnapshot.h"

#include <algorithm>

CActorSnapshotLists::~CActorSnapshotLists()
{
    Clear();
}

CActorSnapshot* CActorSnapshotLists::AddTo(int list)
{
    auto* snapshot = new CActorSnapshot;
    m_lists[list].push_back(snapshot);
    return snapshot;
}

void CActorSnapshotLists::Remove(CActorSnapshot* snapshot)
{
    if (!snapshot)
        return;
    for (auto& list : m_lists) {
        auto it = std::find(list.begin(), list.end(), snapshot);
        if (it != list.end()) {
            list.erase(it);
            delete snapshot;
            return;
        }
    }
}

void CActorSnapshotLists::Clear()
{
    for (auto& list : m_lists) {
        for (CActorSnapshot* snapshot : list)
            delete snapshot;
        list.clear();
    }
}
