/*
 * Holds a thread's pending calls as heap records that the queue owns until they run or are
 * discarded, with each queue kind registered in its process-wide pointer. Post builds and fills a
 * record outside the lock and only appends it under the lock. Drain and Discard swap the whole
 * list out under the lock and work on it afterwards, so handlers and deletions never run while the
 * lock is held.
 */
#include "app/CallQueue.h"

#include <cstring>
#include <memory>
#include <utility>

std::atomic<CFrameCallQueue*> g_pFrameCallQueue { nullptr };
std::atomic<CUiCallQueue*> g_pUiCallQueue { nullptr };
std::atomic<CGameCallQueue*> g_pGameCallQueue { nullptr };

CCallQueue::~CCallQueue()
{
    Discard();
}

bool CCallQueue::Post(CallHandler handler, const void* args, int32_t length, std::string wholeText)
{
    if (handler == nullptr || length > static_cast<int32_t>(kCallArgBytes))
        return false;
    auto record = std::make_unique<CallRecord>();
    record->handler = handler;
    // The block is zeroed first, so a reader that reads past the posted length gets zeros.
    std::memset(record->args, 0, sizeof record->args);
    if (length > 0 && args != nullptr)
        std::memcpy(record->args, args, static_cast<size_t>(length));
    record->wholeText = std::move(wholeText);
    plat::LockGuard lock(m_lock);
    m_records.push_back(record.release());
    return true;
}

void CCallQueue::Drain()
{
    // Take the queued records out under the lock and run them without it; records posted while
    // they run are picked up by the next round, so they still run in this drain, in order.
    std::vector<CallRecord*> batch;
    for (;;) {
        {
            plat::LockGuard lock(m_lock);
            if (m_records.empty())
                return;
            // Swapping hands the cleared batch vector back to the queue, so its capacity is reused
            // each round instead of being reallocated.
            batch.swap(m_records);
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            std::unique_ptr<CallRecord> record(batch[i]);
            batch[i] = nullptr;
            record->handler(record.get());
        }
        batch.clear();
    }
}

void CCallQueue::Discard()
{
    std::vector<CallRecord*> records;
    {
        plat::LockGuard lock(m_lock);
        records.swap(m_records);
    }
    for (CallRecord* record : records)
        delete record;
}

void CCallQueue::Clear()
{
    Discard();
}

size_t CCallQueue::Count()
{
    plat::LockGuard lock(m_lock);
    return m_records.size();
}

CFrameCallQueue::CFrameCallQueue()
{
    g_pFrameCallQueue.store(this, std::memory_order_release);
}

CFrameCallQueue::~CFrameCallQueue()
{
    CFrameCallQueue* self = this;
    // Clears the registration only if it still points at this queue, so a queue registered later
    // is not unregistered.
    g_pFrameCallQueue.compare_exchange_strong(self, nullptr);
}

CUiCallQueue::CUiCallQueue()
{
    g_pUiCallQueue.store(this, std::memory_order_release);
}

CUiCallQueue::~CUiCallQueue()
{
    CUiCallQueue* self = this;
    g_pUiCallQueue.compare_exchange_strong(self, nullptr);
}

CGameCallQueue::CGameCallQueue()
{
    g_pGameCallQueue.store(this, std::memory_order_release);
}

CGameCallQueue::~CGameCallQueue()
{
    CGameCallQueue* self = this;
    g_pGameCallQueue.compare_exchange_strong(self, nullptr);
}
