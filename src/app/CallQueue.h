#pragma once
// Work that must run on another thread is handed over as a queued call: a handler and a copy of
// its argument bytes, run in posting order by the thread that owns the queue.
#include "platform/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kCallArgBytes = 256;

struct CallRecord;
using CallHandler = void (*)(CallRecord* record);

struct CallRecord {
    CallHandler handler;
    uint8_t args[kCallArgBytes];
    // A text that goes whole beside the block: a line the program built itself (a long host name
    // or path in it) would lose its end in the block.
    std::string wholeText;
};

class CCallQueue {
public:
    CCallQueue() = default;
    virtual ~CCallQueue();
    CCallQueue(const CCallQueue&) = delete;
    CCallQueue& operator=(const CCallQueue&) = delete;

    // Copies the handler and `length` argument bytes into a new record, with `wholeText` beside
    // them, and appends it. A block larger than a record is refused (false) rather than cut, since
    // its reader expects all of it.
    bool Post(CallHandler handler, const void* args, int32_t length, std::string wholeText = {});
    // Runs every queued record in order, including records that the handlers post to this queue.
    // Handlers run outside the queue's lock, so a thread that posts here while draining its own
    // queue never waits on this one.
    void Drain();
    // Frees every record without running it (shut-down).
    void Discard();
    // Empties the queue (right after construction).
    void Clear();
    size_t Count();

private:
    plat::RecursiveLock m_lock;
    std::vector<CallRecord*> m_records;
};

// Drained first by the rendering thread; carries the quit request.
class CFrameCallQueue : public CCallQueue {
public:
    CFrameCallQueue();
    ~CFrameCallQueue() override;

    bool IsQuitRequested() const { return m_quit.load(std::memory_order_acquire) != 0; }
    void RequestQuit() { m_quit.store(1, std::memory_order_release); }
    // The program's exit status once it quits; a quit after a failure makes it non-zero.
    int32_t GetExitStatus() const { return m_exitStatus.load(std::memory_order_acquire); }
    void SetExitStatus(int32_t status) { m_exitStatus.store(status, std::memory_order_release); }

private:
    std::atomic<int32_t> m_quit { 0 };
    std::atomic<int32_t> m_exitStatus { 0 };
};

// Drained second by the rendering thread: window and text updates.
class CUiCallQueue : public CCallQueue {
public:
    CUiCallQueue();
    ~CUiCallQueue() override;
};

// Drained by the game thread before every game frame.
class CGameCallQueue : public CCallQueue {
public:
    CGameCallQueue();
    ~CGameCallQueue() override;
};

// Each queue registers itself while it exists. Posting threads read these, so they are atomic.
extern std::atomic<CFrameCallQueue*> g_pFrameCallQueue;
extern std::atomic<CUiCallQueue*> g_pUiCallQueue;
extern std::atomic<CGameCallQueue*> g_pGameCallQueue;
