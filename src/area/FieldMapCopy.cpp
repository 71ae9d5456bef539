/*
 * Holds the one published map copy behind a function-local mutex. Publishing and clearing each
 * raise the version under the lock, and every reader gets a whole copy taken under the same lock.
 */
#include "area/FieldMapCopy.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

FieldMapCopy& Published()
{
    static FieldMapCopy copy;
    return copy;
}

} // namespace

void PublishFieldMapCopy(FieldMapCopy copy)
{
    std::lock_guard<std::mutex> guard(Lock());
    copy.valid = true;
    copy.version = Published().version + 1;
    Published() = std::move(copy);
}

void ClearFieldMapCopy()
{
    std::lock_guard<std::mutex> guard(Lock());
    const uint32_t version = Published().version + 1;
    Published() = FieldMapCopy{};
    Published().version = version;
}

FieldMapCopy GetFieldMapCopy()
{
    std::lock_guard<std::mutex> guard(Lock());
    return Published();
}
