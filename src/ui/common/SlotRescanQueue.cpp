/*
 * Runs one reading pass over all slots on a worker thread. Before each slot it reads again the
 * queued slots the pass has already passed; at the end it drains what is still queued. The slots
 * read again are collected for TakeRescanned. Once running drops to 0 under the queue lock, Queue
 * returns false and the caller reads the slot itself.
 */
#include "ui/common/SlotRescanQueue.h"

#include <algorithm>

CSlotRescanQueue::CSlotRescanQueue(plat::RecursiveLock& scanLock, int32_t slotCount)
    : m_scanLock(scanLock)
    , m_slotCount(slotCount)
{
}

void CSlotRescanQueue::Start(ReadSlot read)
{
    m_read = std::move(read);
    // Stop is cleared and running set before the thread starts, so Queue already succeeds when
    // Start returns.
    stop.store(0);
    running.store(1);
    m_worker = std::thread([this] { Run(); });
}

void CSlotRescanQueue::Stop()
{
    stop.store(1);
    if (m_worker.joinable())
        m_worker.join();
}

void CSlotRescanQueue::Run()
{
    // A stop request ends the pass before the next slot; the drain below then stops at once.
    for (int32_t slot = 0; slot < m_slotCount && stop.load() == 0; ++slot) {
        Serve(slot);
        m_read(slot);
    }
    // The last drain and the end of the pass under one queue lock: a refresh queued meanwhile is
    // either taken here or read by the interface thread at once, never lost in between.
    std::vector<int32_t> left;
    {
        std::lock_guard<std::mutex> queue(queueLock);
        left.swap(refreshQueue);
        running.store(0);
    }
    std::sort(left.begin(), left.end());
    // Duplicates collapse: a queue of 5, 2, 5 reads 2, then 5, once each.
    left.erase(std::unique(left.begin(), left.end()), left.end());
    for (int32_t slot : left) {
        if (stop.load() != 0)
            break;
        ReadAgain(slot);
    }
}

void CSlotRescanQueue::Serve(int32_t position)
{
    std::vector<int32_t> queued;
    {
        // The scan lock comes before the queue lock, in the declared order, and both are released
        // before any slot is read.
        plat::LockGuard scan(m_scanLock);
        std::lock_guard<std::mutex> queue(queueLock);
        queued.swap(refreshQueue);
    }
    std::vector<int32_t> again;
    // Example at position 2 with the queue 0, 2, 0: only 0 is read again, since slot 2 is the
    // pass's next read.
    for (auto it = queued.rbegin(); it != queued.rend(); ++it)
        if (*it < position && std::find(again.begin(), again.end(), *it) == again.end())
            again.push_back(*it);
    for (int32_t slot : again)
        ReadAgain(slot);
}

void CSlotRescanQueue::ReadAgain(int32_t slot)
{
    // The slot is read with no lock held; only recording the slot takes the queue lock.
    m_read(slot);
    std::lock_guard<std::mutex> queue(queueLock);
    m_rescanned.push_back(slot);
}

bool CSlotRescanQueue::Queue(int32_t slot)
{
    std::lock_guard<std::mutex> queue(queueLock);
    // Checked under the queue lock, so Queue either adds to a queue that Run still drains or
    // returns false.
    if (running.load() == 0)
        return false;
    refreshQueue.push_back(slot);
    return true;
}

std::vector<int32_t> CSlotRescanQueue::TakeRescanned()
{
    std::vector<int32_t> rows;
    std::lock_guard<std::mutex> queue(queueLock);
    rows.swap(m_rescanned);
    return rows;
}
