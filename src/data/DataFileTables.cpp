/*
 * Holds the installed digest table and its count in two atomics, for readers on other threads.
 */
#include "data/DataFileTables.h"

#include <atomic>

namespace {
std::atomic<const DataFileDigest*> g_digests{nullptr};
std::atomic<size_t> g_count{0};
} // namespace

void InstallDataFileDigests(const DataFileDigest* table, size_t count)
{
    // The count is stored before the table, so a reader that sees the table also sees its count.
    g_count.store(table ? count : 0, std::memory_order_release);
    g_digests.store(table, std::memory_order_release);
}

const DataFileDigest* GetDataFileDigests(size_t* count)
{
    const DataFileDigest* table = g_digests.load(std::memory_order_acquire);
    if (count)
        *count = table ? g_count.load(std::memory_order_acquire) : 0;
    return table;
}
