#include "app/services/UiServices.h"

// The interface itself is abstract; the interface lock lives here.

void CInterfaceLock::Lock()
{
    m_waiting.fetch_add(1, std::memory_order_acq_rel);
    m_lock.Lock();
    m_waiting.fetch_sub(1, std::memory_order_acq_rel);
    // Re-entered by its holder, the lock counts its depth; the held flag is set after entering.
    if (m_depth++ == 0)
        m_owner.store(std::this_thread::get_id(), std::memory_order_release);
    m_held.store(1, std::memory_order_release);
}

void CInterfaceLock::Unlock()
{
    // Unlocking what this thread does not hold (or no longer holds) does nothing.
    if (m_held.load(std::memory_order_acquire) == 0 ||
        m_owner.load(std::memory_order_acquire) != std::this_thread::get_id())
        return;
    if (--m_depth == 0) {
        m_owner.store(std::thread::id {}, std::memory_order_release);
        m_held.store(0, std::memory_order_release);
    }
    m_lock.Unlock();
}

CInterfaceLock& GetInterfaceLock()
{
    static CInterfaceLock lock;
    return lock;
}
