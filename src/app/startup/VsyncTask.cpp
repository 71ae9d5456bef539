/*
 * Keeps the one frame-step ticker. The constructor registers it in g_pVsyncTask, and the
 * destructor clears that pointer only if it still points here. Each render-list pass turns the
 * time since the last step into a whole step count, and the free functions hand that count to the
 * animated tasks.
 */
#include "app/startup/VsyncTask.h"

#include "app/TaskList.h"
#include "platform/Time.h"

CTaskVsync* g_pVsyncTask = nullptr;

namespace {

void VsyncStep(CTask* task)
{
    static_cast<CTaskVsync*>(task)->Update();
}

} // namespace

CTaskVsync::CTaskVsync()
{
    g_pVsyncTask = this;
}

CTaskVsync::~CTaskVsync()
{
    if (g_pVsyncTask == this)
        g_pVsyncTask = nullptr;
}

void CTaskVsync::OnCreate()
{
    name = "VSYNC";
    SetFps(0);
    SetRate(60);
    lastTime = plat::timeGetTime();
}

void CTaskVsync::SetRate(uint8_t newRate)
{
    if (newRate == 0)
        return;
    rate = newRate;
    // Integer division: at 60 the period is 16 ms, so a second holds about 62 steps rather than
    // 60.
    period = 1000 / newRate;
}

void CTaskVsync::ResetStep()
{
    lastTime = plat::timeGetTime();
    step = 0.0f;
    stepCount = 0;
}

void CTaskVsync::Update()
{
    const uint32_t now = plat::timeGetTime();
    // The clock wraps: only the unsigned difference means anything.
    const uint32_t elapsed = plat::Elapsed(now, lastTime);
    // lastTime stays where it is while less than a period has passed, so short frames add up until
    // a step is due.
    if (elapsed < static_cast<uint32_t>(period)) {
        step = 0.0f;
        stepCount = 0;
        return;
    }
    // With a period of 16, 40 ms elapsed gives step 2.5 and stepCount 2; lastTime then jumps to
    // now, so the leftover half step is not carried over.
    step = static_cast<float>(elapsed) / static_cast<float>(period);
    stepCount = static_cast<int32_t>(step);
    lastTime = now;
}

CTaskVsync* CreateVsyncTask()
{
    if (g_pRenderTaskList == nullptr)
        return nullptr;
    auto* task = new CTaskVsync();
    task->id = CTaskVsync::kTaskId;
    task->order = CTaskVsync::kOrder;
    task->stateFunction = VsyncStep;
    task->state = TASK_RUN;
    g_pRenderTaskList->AddTask(task);
    return task;
}

int32_t GetVsyncStepCount()
{
    return g_pVsyncTask != nullptr ? g_pVsyncTask->stepCount : 0;
}

void ResetVsyncStep()
{
    if (g_pVsyncTask != nullptr)
        g_pVsyncTask->ResetStep();
}
