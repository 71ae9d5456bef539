/*
 * Keeps tasks in a doubly linked list sorted by order key between the TOP and TAIL sentinels, and
 * walks it once per pass, stepping each running task. A step may unlink its own task: Unlink then
 * records the successor in m_resume, and the walk continues from there instead of reading the
 * freed task. Killed tasks are only marked during the pass and are reaped after it. The game list
 * adds 33 ms pacing through a replaceable sleep, a frame rate measured over windows longer than
 * one second, and a shutdown that reaps task groups one frame apart.
 */
#include "app/TaskList.h"

#include "platform/Thread.h"
#include "platform/Time.h"

CTaskList* g_pRenderTaskList = nullptr;
CGameTaskList* g_pGameTaskList = nullptr;

namespace {

// The sentinel stays frozen while its OnCreate runs and only becomes runnable afterwards; its
// no-op step lets the walk pass over it harmlessly.
CTask* MakeSentinel(uint16_t id, const char* name)
{
    CTask* task = new CTask();
    task->state = TASK_FROZEN;
    task->id = id;
    task->order = id;
    task->OnCreate();
    task->stateFunction = TaskNoop;
    task->name = name;
    task->state = TASK_RUN;
    return task;
}

// A task without a state function is passed over, not called.
void RunStep(CTask* task)
{
    if (task->stateFunction != nullptr)
        task->stateFunction(task);
}

} // namespace

CTaskList::CTaskList() = default;

CTaskList::~CTaskList()
{
    DestroyAll();
}

void CTaskList::Init()
{
    // A repeated Init first destroys every existing task and calls its OnDelete.
    DestroyAll();
    m_head = MakeSentinel(0, "TOP");
    m_tail = MakeSentinel(0xFFFF, "TAIL");
    m_head->next = m_tail;
    m_tail->prev = m_head;
}

void CTaskList::DeleteAll()
{
    DestroyAll();
}

// Leaves the list empty with head and tail cleared, so nothing can reach a destroyed task.
void CTaskList::DestroyAll()
{
    CTask* task = m_head;
    m_head = nullptr;
    m_tail = nullptr;
    while (task != nullptr) {
        CTask* next = task->next;
        task->OnDelete();
        delete task;
        task = next;
    }
}

void CTaskList::AddTask(CTask* task)
{
    // A list that has never had Init called gets its sentinels on the first add.
    if (m_head == nullptr)
        Init();
    // Stop in front of TAIL as well: an order key of 0xFFFF would otherwise walk off the end.
    CTask* at = m_head;
    // The task goes after every task whose key is less than or equal to its own. With orders
    // TOP(0), 5, 5, TAIL, a new task of order 5 lands before TAIL, so equal keys keep insertion
    // order. A task of order 0 always lands after TOP.
    while (at != m_tail && at->order <= task->order)
        at = at->next;
    task->next = at;
    task->prev = at->prev;
    at->prev->next = task;
    at->prev = task;
    task->OnCreate();
}

void CTaskList::Run()
{
    if (m_head == nullptr)
        return;
    // The walk runs up to and including TAIL, whose step is the no-op.
    for (CTask* task = m_head->next; task != nullptr;) {
        if (task->state == TASK_RUN) {
            m_current = task;
            m_currentGone = false;
            if (task->intervalMs == 0) {
                RunStep(task);
            } else {
                uint32_t now = plat::timeGetTime();
                // With a 16 ms interval, a task last run at 1000 ms runs again once the clock
                // reads 1016 or later.
                if (plat::Elapsed(now, task->lastRunMs) >= task->intervalMs) {
                    RunStep(task);
                    // The timestamp is written only while the task still exists, because Unlink
                    // has already deleted it otherwise.
                    if (!m_currentGone)
                        task->lastRunMs = now;
                }
            }
            m_current = nullptr;
            if (m_currentGone) {
                task = m_resume;
                continue;
            }
        }
        task = task->next;
    }
    // Reaping waits until the pass ends, so a task killed mid-pass is still linked for the rest of
    // that pass.
    Reap();
}

void CTaskList::Reap()
{
    if (m_head == nullptr)
        return;
    for (CTask* task = m_head->next; task != nullptr;) {
        CTask* next = task->next;
        // TAIL is never reaped even when an id match marks it killed. TOP is never visited at all.
        if (task->state == TASK_KILL && task != m_tail) {
            task->OnDelete();
            // OnDelete may have changed the neighbours; read the successor again.
            next = task->next;
            Unlink(task);
        }
        task = next;
    }
}

void CTaskList::Unlink(CTask* task)
{
    // m_current is null outside a step, so the unlinks done by Reap never redirect a walk.
    if (task == m_current) {
        m_currentGone = true;
        m_resume = task->next;
    }
    if (task->prev != nullptr)
        task->prev->next = task->next;
    if (task->next != nullptr)
        task->next->prev = task->prev;
    delete task;
}

CGameTaskList::CGameTaskList()
    : m_sleep(plat::Sleep)
{
    g_pGameTaskList = this;
}

CGameTaskList::~CGameTaskList()
{
    // The base destructor runs afterwards and finds the list already empty.
    DestroyAll();
    if (g_pGameTaskList == this)
        g_pGameTaskList = nullptr;
}

void CGameTaskList::Init()
{
    CTaskList::Init();
    m_frameCounter = 0;
    m_measuredFps.store(0, std::memory_order_relaxed);
    SetRunning(false);
    m_frameNumber = 0;
    // The first frame runs at once; the pacing starts from it.
    uint32_t now = plat::timeGetTime();
    // With the clock at 5000, the last start becomes 4967, so the first RunFrame sees 33 ms
    // elapsed and does not sleep.
    m_lastFrameStart = now - kFramePeriodMs;
    m_windowStart = now;
}

void CGameTaskList::DeleteAll()
{
    DestroyAll();
}

void CGameTaskList::SetSleepFunction(std::function<void(uint32_t)> sleep)
{
    // An empty function falls back to plat::Sleep.
    m_sleep = sleep ? std::move(sleep) : std::function<void(uint32_t)>(plat::Sleep);
}

void CGameTaskList::RunFrame()
{
    uint32_t now = plat::timeGetTime();
    uint32_t since = plat::Elapsed(now, m_lastFrameStart);
    // A frame that starts 20 ms after the previous one sleeps 13 ms. A frame that starts later
    // than 33 ms does not sleep and does not catch up.
    if (since < kFramePeriodMs)
        m_sleep(kFramePeriodMs - since);
    // The start time is read again after the sleep, so the next frame is paced from when this one
    // actually began.
    m_lastFrameStart = plat::timeGetTime();

    if (m_head != nullptr) {
        for (CTask* task = m_head->next; task != nullptr;) {
            if (task->state == TASK_RUN) {
                m_current = task;
                m_currentGone = false;
                RunStep(task);
                m_current = nullptr;
                if (m_currentGone) {
                    task = m_resume;
                    continue;
                }
            }
            task = task->next;
        }
        Reap();
    }

    ++m_frameNumber;
    ++m_frameCounter;
    // The window is measured from the clock reading taken before the sleep. For example, 31 frames
    // over 1023 ms give 31 / 1023 × 1000 = 30.3, which is stored as 30.
    uint32_t window = plat::Elapsed(now, m_windowStart);
    if (window > 1000) {
        m_measuredFps.store(static_cast<int32_t>(m_frameCounter / static_cast<double>(window) * 1000.0),
            std::memory_order_relaxed);
        m_windowStart = now;
        m_frameCounter = 0;
    }
}

CTask* CGameTaskList::FindTask(uint16_t id) const
{
    if (m_head == nullptr)
        return nullptr;
    for (CTask* task = m_head->next; task != nullptr; task = task->next) {
        if (task->id == id)
            return task;
    }
    return nullptr;
}

void CGameTaskList::FreezeAll()
{
    if (m_head == nullptr)
        return;
    for (CTask* task = m_head->next; task != nullptr; task = task->next)
        task->state = TASK_FROZEN;
}

bool CGameTaskList::KillTasks(uint16_t id)
{
    if (m_head == nullptr)
        return false;
    bool any = false;
    for (CTask* task = m_head->next; task != nullptr; task = task->next) {
        if (task->id == id) {
            task->state = TASK_KILL;
            any = true;
        }
    }
    return any;
}

void CGameTaskList::DeleteTaskNow(CTask* task)
{
    // The sentinels are refused so the list keeps its bounds.
    if (task == nullptr || task == m_head || task == m_tail)
        return;
    task->OnDelete();
    Unlink(task);
}

void CGameTaskList::KillFirst(uint16_t id)
{
    if (CTask* task = FindTask(id))
        task->state = TASK_KILL;
}

void CGameTaskList::ShutDown()
{
    // Once everything is frozen, the RunFrame calls below step no task; each one only paces and
    // reaps the tasks just marked, running their OnDelete in group order.
    FreezeAll();
    // Players and the viewer first, then the area's other actors, one group per frame.
    static const uint16_t kFirstGroup[]
        = { 10016, 10018, 10017, 10019, 10015, 10013, 10014, 10020, 10021, 10022 };
    for (uint16_t id : kFirstGroup) {
        if (FindTask(id) != nullptr)
            KillTasks(id);
    }
    RunFrame();
    // The game control and flow tasks.
    for (uint16_t id : { uint16_t { 10009 }, uint16_t { 10008 } }) {
        if (FindTask(id) != nullptr)
            KillTasks(id);
    }
    RunFrame();
    // The lobby login.
    KillFirst(10005);
    RunFrame();
    // The server socket, then the main area task.
    KillFirst(10000);
    KillTasks(10007);
    RunFrame();
}
