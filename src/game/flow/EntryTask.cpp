#include "game/flow/EntryTask.h"

#include "app/TaskList.h"
#include "game/flow/ClientManager.h"
#include "game/flow/TaskIds.h"

CTaskEntry* g_pTaskEntry = nullptr;
bool g_entryKeepList = false;

CTaskEntry::CTaskEntry()
{
    g_pTaskEntry = this;
}

CTaskEntry::~CTaskEntry()
{
    if (g_pTaskEntry == this)
        g_pTaskEntry = nullptr;
}

void CTaskEntry::OnCreate()
{
    name = "ENTRY";
    g_entryKeepList = false;
    SetFps(30);
    ResetArrivals();
}

void CTaskEntry::OnDelete()
{
    ++deleteCalls;
}

void CTaskEntry::ResetArrivals()
{
    expectedArrivals = static_cast<uint8_t>(GetClientManager().ActiveCount());
    arrivals = 0;
    state = TASK_FROZEN;
}

void CTaskEntry::OnArrival(uint16_t)
{
    ++arrivals;
    if (arrivals >= expectedArrivals)
        state = TASK_RUN;
}

CTaskEntry* CreateEntryTask()
{
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskEntry();
    task->stateFunction = TaskNoop;
    task->id = kTaskIdEntry;
    task->order = kTaskIdEntry;
    task->state = TASK_FROZEN;
    g_pGameTaskList->AddTask(task);
    return task;
}
