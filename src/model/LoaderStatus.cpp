/*
 * Keeps the installed loader status in one atomic pointer, stored with release and read with
 * acquire.
 */
#include "model/LoaderStatus.h"

#include <atomic>

namespace {
std::atomic<ILoaderStatus*> g_status{nullptr};
}

void SetLoaderStatus(ILoaderStatus* status) { g_status.store(status, std::memory_order_release); }

ILoaderStatus* GetLoaderStatus() { return g_status.load(std::memory_order_acquire); }
