// The client-wait task of the render list: the control window goes on once the clients are gone
// or five seconds have passed.
#include "app/TaskList.h"
#include "app/services/UiServices.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "net/lobby/LobbyTasks.h"
#include "platform/Time.h"

CTaskClientWait* g_pClientWaitTask = nullptr;

namespace {

constexpr int32_t kNameText = 24;

// Counts used client slots while holding the slots' lock. With no area store it reports 0, which
// ends the wait on the next step.
uint8_t CountUsedSlots()
{
    CAreaStore* store = GetAreaStore();
    if (!store)
        return 0;
    store->clientSlots.Lock();
    uint8_t used = store->clientSlots.CountUsed();
    store->clientSlots.Unlock();
    return used;
}

} // namespace

CTaskClientWait::CTaskClientWait()
{
    g_pClientWaitTask = this;
}

CTaskClientWait::~CTaskClientWait()
{
    if (g_pClientWaitTask == this)
        g_pClientWaitTask = nullptr;
}

void CTaskClientWait::OnCreate()
{
    name = GetText(kNameText);
    SetFps(0);
    startTime = plat::timeGetTime();
}

void ClientWaitStep(CTask* base)
{
    auto& task = *static_cast<CTaskClientWait*>(base);
    uint8_t used = CountUsedSlots();
    // Returns while both conditions hold: no more than kWaitMs has passed and at least one slot is
    // used. Either an empty store or an overdue clock ends the wait.
    if (plat::Elapsed(plat::timeGetTime(), task.startTime) <= CTaskClientWait::kWaitMs && used != 0)
        return;
    // The task is marked for killing, then the control window, only if it exists, is told the wait
    // is over.
    task.state = TASK_KILL;
    IUiServices* ui = g_pUiServices;
    if (ui && ui->ControlWindowExists())
        ui->ControlWindowClientWaitOver();
}

CTaskClientWait* CreateClientWaitTask()
{
    // Without the render task list nothing is made and null is returned.
    if (!g_pRenderTaskList)
        return nullptr;
    auto* task = new CTaskClientWait();
    task->id = CTaskClientWait::kTaskId;
    task->order = CTaskClientWait::kTaskId;
    task->stateFunction = ClientWaitStep;
    task->state = TASK_RUN;
    g_pRenderTaskList->AddTask(task);
    return task;
}
