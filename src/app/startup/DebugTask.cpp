/*
 * Builds the two frame-serving debug tasks on the render list and picks each one's step function
 * by its id. GETKEY polls the input. The FPS task counts frames and writes the count of the last
 * finished window to the frame window's title.
 */
#include "app/startup/DebugTask.h"

#include "app/Input.h"
#include "app/TaskList.h"
#include "platform/Time.h"
#include "platform/window/WindowSystem.h"

#include <cstdio>

namespace {

void GetKeyStep(CTask*)
{
    if (g_pInput != nullptr)
        g_pInput->Poll();
}

void FpsStep(CTask* base)
{
    auto* task = static_cast<CTaskDebug*>(base);
    ++task->frameCounter;
    const uint32_t now = plat::GetTickCount();
    // Once more than 1000 ms have passed since windowStart, the counted frames become the shown
    // value and counting restarts, so the title shows 0 until the first window ends.
    if (plat::Elapsed(now, task->windowStart) > 1000) {
        task->windowStart = now;
        task->shownValue = task->frameCounter;
        task->frameCounter = 0;
    }
    char title[32];
    std::snprintf(title, sizeof title, "FPS=%d", task->shownValue);
    if (g_pWindowSystem != nullptr)
        g_pWindowSystem->SetFrameWindowTitle(title);
}

} // namespace

CTaskDebug* CreateDebugTask(uint16_t id)
{
    if (g_pRenderTaskList == nullptr || (id != CTaskDebug::kGetKeyId && id != CTaskDebug::kFpsId))
        return nullptr;
    auto* task = new CTaskDebug();
    task->id = id;
    task->order = id == CTaskDebug::kGetKeyId ? 2 : 5;
    task->name = id == CTaskDebug::kGetKeyId ? "GETKEY" : "DRAW_FPS_TO_TITLEBAR";
    task->stateFunction = id == CTaskDebug::kGetKeyId ? GetKeyStep : FpsStep;
    task->state = TASK_RUN;
    task->SetFps(0);
    task->windowStart = plat::GetTickCount();
    g_pRenderTaskList->AddTask(task);
    return task;
}
