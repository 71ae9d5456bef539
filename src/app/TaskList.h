#pragma once
// The two task lists: the render list, run by whichever thread draws a frame, and the game list,
// run by the game thread at a fixed 33 ms frame. Both keep their tasks sorted by order key between
// the sentinels "TOP" (order 0) and "TAIL" (order 0xFFFF) and own them.
#include "app/Task.h"

#include <atomic>
#include <cstdint>
#include <functional>

class CTaskList {
public:
    CTaskList();
    virtual ~CTaskList();
    CTaskList(const CTaskList&) = delete;
    CTaskList& operator=(const CTaskList&) = delete;

    // Calls every task's OnDelete and destroys it, sentinels included; the list is empty after.
    virtual void DeleteAll();
    // Makes the sentinels.
    virtual void Init();

    // Links the task after every task of an order key <= its own, then calls its OnCreate. The
    // creator sets id, order, state function and initial state first.
    void AddTask(CTask* task);
    // One render pass: every running task whose interval has passed, then the reaping of killed tasks.
    void Run();

    CTask* Head() const { return m_head; }
    CTask* Tail() const { return m_tail; }

protected:
    // Calls OnDelete on, unlinks and destroys every task in the kill state.
    void Reap();
    // Unlinks and destroys one task, keeping a pass that is walking the list valid.
    void Unlink(CTask* task);
    void DestroyAll();

    CTask* m_head = nullptr;
    CTask* m_tail = nullptr;
    // The task whose state function runs now, and where the pass goes on if that task is unlinked.
    CTask* m_current = nullptr;
    CTask* m_resume = nullptr;
    bool m_currentGone = false;
};

class CGameTaskList : public CTaskList {
public:
    static constexpr uint32_t kFramePeriodMs = 33;

    CGameTaskList();
    ~CGameTaskList() override;

    void Init() override;
    void DeleteAll() override;

    // One game frame, paced to 33 ms by the clock; intervals are ignored on this list.
    void RunFrame();
    // The fixed stop order: freeze everything, then kill the area's tasks group by group, one
    // frame apart, so their OnDelete hooks run in a known order.
    void ShutDown();

    // The first task after TOP with this id (TAIL included in the scan), or null.
    CTask* FindTask(uint16_t id) const;
    void FreezeAll();
    // Marks every task with this id for killing; true when any matched.
    bool KillTasks(uint16_t id);
    // Ends a task at once (OnDelete, unlink, destroy), even from inside its own state function.
    void DeleteTaskNow(CTask* task);

    int32_t GetMeasuredFps() const { return m_measuredFps.load(std::memory_order_relaxed); }
    // Frames run since Init; lets tests and replays step the list frame by frame.
    uint32_t GetFrameNumber() const { return m_frameNumber; }
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    void SetRunning(bool running) { m_running.store(running, std::memory_order_release); }

    // The pause between frames; tests replace it so that a stepped clock can stand in for time.
    void SetSleepFunction(std::function<void(uint32_t)> sleep);

private:
    void KillFirst(uint16_t id);

    int32_t m_frameCounter = 0;
    std::atomic<int32_t> m_measuredFps { 0 };
    std::atomic<bool> m_running { false };
    uint32_t m_frameNumber = 0;
    uint32_t m_lastFrameStart = 0;
    uint32_t m_windowStart = 0;
    std::function<void(uint32_t)> m_sleep;
};

// The render list is registered by the core; the game list registers itself while it exists.
extern CTaskList* g_pRenderTaskList;
extern CGameTaskList* g_pGameTaskList;
