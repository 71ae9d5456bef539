#pragma once
// What actors publish for the map screens of other threads: three lists of snapshots (0 portals,
// 1 enemies, 2 other placed objects) under one lock. The actor creates and fills its snapshot with
// the lock held, and removes it under the lock when it dies; readers hold the lock while walking.
#include "platform/Thread.h"

#include <cstdint>
#include <vector>

class CActorSnapshot {
public:
    virtual ~CActorSnapshot() = default;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t id = 0;
    int32_t type = 0;
    int32_t location = 0;    // area id
    int32_t subLocation = 0; // floor
    int32_t kind = 0;
    // The spawn record's four parameters: spawn-mask bit, contents, parameter and group index.
    int32_t parameters[4] = {};
};

class CActorSnapshotLists {
public:
    static constexpr int kListCount = 3;

    CActorSnapshotLists() = default;
    virtual ~CActorSnapshotLists();
    CActorSnapshotLists(const CActorSnapshotLists&) = delete;
    CActorSnapshotLists& operator=(const CActorSnapshotLists&) = delete;

    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }

    // A new snapshot appended to that list; the caller holds the lock and fills it.
    CActorSnapshot* AddToList0() { return AddTo(0); }
    CActorSnapshot* AddToList1() { return AddTo(1); }
    CActorSnapshot* AddToList2() { return AddTo(2); }
    // Removes and deletes the snapshot from whichever list holds it; null does nothing.
    void Remove(CActorSnapshot* snapshot);
    // Deletes every snapshot of the three lists.
    void Clear();

    // Read with the lock held.
    const std::vector<CActorSnapshot*>& List(int i) const { return m_lists[i]; }

private:
    CActorSnapshot* AddTo(int list);

    std::vector<CActorSnapshot*> m_lists[kListCount];
    plat::RecursiveLock m_lock;
};
