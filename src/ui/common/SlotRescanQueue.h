#pragma once
// The worker of a slot list dialog: one pass that reads slots 0..count-1 in order on its own thread,
// single slots queued by the interface thread while the pass runs, and the slots the worker read
// again handed back to the interface thread, which does everything else (selection, buttons, boxes).
//
// Locks, in this order: the owner's scan lock, then the queue lock. The worker holds the scan lock
// only to take the queue, never while it reads a slot.
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CSlotRescanQueue {
public:
    using ReadSlot = std::function<void(int32_t slot)>;

    CSlotRescanQueue(plat::RecursiveLock& scanLock, int32_t slotCount);
    ~CSlotRescanQueue() { Stop(); }
    CSlotRescanQueue(const CSlotRescanQueue&) = delete;
    CSlotRescanQueue& operator=(const CSlotRescanQueue&) = delete;

    // Starts the pass; `read` runs on the worker thread.
    void Start(ReadSlot read);
    // Asks the worker to stop after the slot it is reading and waits for it.
    void Stop();
    bool IsRunning() const { return running.load() != 0; }
    bool StopRequested() const { return stop.load() != 0; }

    // Interface thread. True when the slot was queued for the running pass; false when no pass runs
    // and the caller reads it at once.
    bool Queue(int32_t slot);
    // Worker, before it reads the slot at `position`: each queued slot below it is read again once
    // (last queued first) and handed back; the rest are read by the pass anyway.
    void Serve(int32_t position);
    // Interface thread: the slots read again since the last call.
    std::vector<int32_t> TakeRescanned();

    std::atomic<int32_t> running { 0 };
    std::atomic<int32_t> stop { 0 };
    std::mutex queueLock;
    std::vector<int32_t> refreshQueue;

private:
    void Run();
    void ReadAgain(int32_t slot);

    plat::RecursiveLock& m_scanLock;
    const int32_t m_slotCount;
    ReadSlot m_read;
    std::thread m_worker;
    std::vector<int32_t> m_rescanned;
};
