/*
 * Thread stores the body's exit code, then raises an ended flag under a mutex and notifies, so
 * Join can wait with a timeout and Start can reuse the object. ManualResetEvent keeps a flag
 * behind a mutex and wakes every waiter.
 */
#include "platform/Thread.h"

#include <chrono>

namespace plat {

void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void YieldThread() { std::this_thread::yield(); }

Thread::~Thread()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool Thread::Start(std::function<uint32_t()> body)
{
    if (m_thread.joinable()) {
        // A finished thread is joined here so that the object can start again; a running one is
        // refused.
        if (!m_ended.load(std::memory_order_acquire))
            return false;
        m_thread.join();
    }
    m_ended.store(false, std::memory_order_release);
    m_exitCode.store(0, std::memory_order_release);
    try {
        m_thread = std::thread([this, body = std::move(body)] {
            uint32_t code = body();
            m_exitCode.store(code, std::memory_order_release);
            {
                // Setting the flag under the mutex keeps Join from missing the notify between its
                // check and its wait.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_ended.store(true, std::memory_order_release);
            }
            m_cond.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool Thread::Join(uint32_t timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    // UINT32_MAX skips the wait and joins directly; after a timeout the thread stays joinable for
    // a later Join.
    if (timeoutMs != UINT32_MAX) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return m_ended.load(std::memory_order_acquire); }))
            return false;
    }
    m_thread.join();
    return true;
}

void ManualResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_cond.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool ManualResetEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeoutMs == UINT32_MAX) {
        m_cond.wait(lock, [this] { return m_set; });
        return true;
    }
    // The predicate is checked again at the deadline, so a Set that arrives just then still
    // returns true.
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
}

} // namespace plat
