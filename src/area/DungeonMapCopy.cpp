/*
 * Holds one process-wide published map copy guarded by one mutex. Every function takes the lock
 * for its whole body, and readers receive their own copy by value. Both statics are
 * function-local, so they are built on first use.
 */
#include "area/DungeonMapCopy.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

DungeonMapCopy& Published()
{
    static DungeonMapCopy copy;
    return copy;
}

} // namespace

void PublishDungeonMapCopy(DungeonMapCopy copy)
{
    std::lock_guard<std::mutex> guard(Lock());
    copy.valid = true;
    // The version continues from the previous copy, so readers see each publication as a change.
    copy.version = Published().version + 1;
    Published() = std::move(copy);
}

void ClearDungeonMapCopy(const void* owner)
{
    std::lock_guard<std::mutex> guard(Lock());
    if (Published().owner != owner)
        return;
    // Clearing also advances the version, so a reader comparing versions notices that the floor
    // went away.
    const uint32_t version = Published().version + 1;
    Published() = DungeonMapCopy {};
    Published().version = version;
}

DungeonMapCopy GetDungeonMapCopy(bool withGround)
{
    std::lock_guard<std::mutex> guard(Lock());
    const DungeonMapCopy& p = Published();
    // Without the ground, only the header fields are copied, which spares copying the 256 x 256
    // byte map while the lock is held.
    if (withGround)
        return p;
    DungeonMapCopy head;
    head.valid = p.valid;
    head.version = p.version;
    head.owner = p.owner;
    head.kind = p.kind;
    head.floor = p.floor;
    head.pointA[0] = p.pointA[0];
    head.pointA[1] = p.pointA[1];
    head.pointB[0] = p.pointB[0];
    head.pointB[1] = p.pointB[1];
    head.roomA = p.roomA;
    head.roomB = p.roomB;
    return head;
}
