#include "game/flow/GameCtrlTask.h"

#include "app/TaskList.h"
#include "game/flow/PartyRules.h"
#include "game/flow/TaskIds.h"
#include "game/units/DelayedEvents.h"

CTaskGameCtrl* g_pTaskGameCtrl = nullptr;

namespace {

// Each game frame: the area's per-frame rules first; the delivery of the queued texts follows them.
void StepGameCtrl(CTask*)
{
    UpdatePartyRules();
}

} // namespace

CTaskGameCtrl::CTaskGameCtrl()
{
    g_pTaskGameCtrl = this;
}

CTaskGameCtrl::~CTaskGameCtrl()
{
    if (g_pTaskGameCtrl == this)
        g_pTaskGameCtrl = nullptr;
}

void CTaskGameCtrl::OnCreate()
{
    ResetUnitRules();
    ++createCount;
}

void CTaskGameCtrl::AddAnnouncement(const AnnouncementKey& key, const char* text)
{
    immediate.push_back({ key, text ? text : "", -1, 255 });
}

void CTaskGameCtrl::ClearAll()
{
    immediate.clear();
    timed.clear();
}

CTaskGameCtrl* CreateGameCtrlTask()
{
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskGameCtrl();
    task->name = "CTaskGameCtrl";
    task->id = kTaskIdGameCtrl;
    task->order = kTaskIdGameCtrl;
    task->stateFunction = StepGameCtrl;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}
