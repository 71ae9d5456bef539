/*
 * Holds the installed look-up in an atomic function pointer, so installing and querying from
 * different threads need no lock.
 */
#include "area/ItemLevelTables.h"

#include <atomic>

namespace {
std::atomic<ItemLevelTableFn> g_lookup{nullptr};
}

void SetItemLevelTableLookup(ItemLevelTableFn fn) { g_lookup.store(fn); }

const uint32_t* GetItemLevelTable(int32_t itemCategory, int32_t tableKind)
{
    ItemLevelTableFn fn = g_lookup.load();
    return fn ? fn(itemCategory, tableKind) : nullptr;
}
