/*
 * Runs the area's main task and the short stop-notice task. Creating the main task registers it
 * globally, and its OnCreate starts the mother task and publishes the area's name, average level
 * and password flag. BeginStop swaps in a chain of state functions, one step per run: save
 * records, kill the play tasks, kill game control and the mother task, mark lobby login and then
 * the server socket for killing, and finally refresh the command state and end. Deleting the main
 * task resets the store, the event manager and the clients, and posts the stop notice, which stays
 * on the render list until its hold time has passed.
 */
#include "game/flow/AreaMainTask.h"

#include "app/FrameCalls.h"
#include "app/GameCalls.h"
#include "app/ServerCore.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "app/services/EditorServices.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "game/events/EventManager.h"
#include "game/flow/ClientManager.h"
#include "game/flow/MotherTask.h"
#include "game/flow/TaskIds.h"
#include "platform/Time.h"

CTaskAreaMain* g_pTaskAreaMain = nullptr;
CTaskStopNotice* g_pTaskStopNotice = nullptr;
// Set by the constructor and cleared only by the destructor of the registered instance.
std::atomic<bool> g_areaMainTaskAlive { false };

namespace {

constexpr int32_t kTextSaveFailed = 62;
constexpr int32_t kTextStopNotice = 560;

// The area's play tasks: players, the ids never made, boss, entry, skill, boss effect, and last
// the lobby keep-alive.
constexpr uint16_t kPlayTasks[] = {
    kTaskIdPlayer, kTaskIdUnused17, kTaskIdUnused19, kTaskIdUnused15, kTaskIdBoss,
    kTaskIdEntry, kTaskIdSkill, kTaskIdUnused21, kTaskIdBossEffect, kTaskIdLobbyKeepAlive,
};

// Kills by id only when a task with that id exists.
void Kill(uint16_t id)
{
    if (g_pGameTaskList && g_pGameTaskList->FindTask(id))
        g_pGameTaskList->KillTasks(id);
}

// Marks only the first task found with the id, so the task list removes it in its own pass.
void Mark(uint16_t id)
{
    if (!g_pGameTaskList)
        return;
    if (CTask* task = g_pGameTaskList->FindTask(id))
        task->state = TASK_KILL;
}

void StopFinish(CTask* task)
{
    PostRefreshCommandState(2);
    task->state = TASK_KILL;
}

void StopEndServerSocket(CTask* task)
{
    // With the editor open the listener stays for the viewer.
    if (!(g_pEditorServices && g_pEditorServices->IsEditorOpen()))
        Mark(kTaskIdServerSocket);
    task->stateFunction = StopFinish;
}

void StopEndLobbyLogin(CTask* task)
{
    Mark(kTaskIdLobbyLogin);
    task->stateFunction = StopEndServerSocket;
}

void StopKillFlowTasks(CTask* task)
{
    Kill(kTaskIdGameCtrl);
    Kill(kTaskIdMother);
    task->stateFunction = StopEndLobbyLogin;
}

void StopKillPlayTasks(CTask* task)
{
    for (uint16_t id : kPlayTasks)
        Kill(id);
    task->stateFunction = StopKillFlowTasks;
}

// A failed save is only logged; the stop sequence still goes on to kill the tasks.
void StopSaveRecords(CTask* task)
{
    if (!GetAreaStore()->SaveAreakif()) {
        PostLogText(DescribeText(kTextSaveFailed).c_str());
    }
    task->stateFunction = StopKillPlayTasks;
}

void StopNoticeStep(CTask* task)
{
    auto* notice = static_cast<CTaskStopNotice*>(task);
    // The notice ends on the first run after more than kHoldMs milliseconds have passed since
    // OnCreate.
    if (plat::timeGetTime() - notice->startTime > CTaskStopNotice::kHoldMs)
        task->state = TASK_KILL;
}

} // namespace

CTaskAreaMain::CTaskAreaMain()
{
    g_pTaskAreaMain = this;
    g_areaMainTaskAlive.store(true);
}

CTaskAreaMain::~CTaskAreaMain()
{
    // Only the registered instance clears the globals, so deleting an older task leaves a newer
    // task's registration in place.
    if (g_pTaskAreaMain == this) {
        g_pTaskAreaMain = nullptr;
        g_areaMainTaskAlive.store(false);
    }
}

void CTaskAreaMain::OnCreate()
{
    name = "VELDRAN";
    CreateMotherTask();
    CAreaStore* store = GetAreaStore();
    store->mode = 1;
    if (CAreaData* area = store->GetArea()) {
        PostSetSessionName(area->GetName().c_str());
        PostSetSessionLevel(area->GetAverageLevel());
        PostSetSessionFlag(store->HasPassword() ? 1 : 0);
        words.AppendWords(area->Words());
    }
}

void CTaskAreaMain::OnDelete()
{
    // Posted before the store is released, so the notice is queued even though the rest of the
    // teardown follows.
    PostCreateRenderTask(CreateStopNoticeTask);
    // The word set shares the area record's words, which go with the record now; the set frees none.
    CAreaStore* store = GetAreaStore();
    store->ReleaseAreas();
    store->Reset();
    PostSetSessionName("");
    PostSetSessionLevel(0);
    PostSetSessionFlag(0);
    PostCloseWaitBox();
    PostCloseGameStatus();
    // Drops every event group, finished record and trigger along with the area.
    g_pEventGrpManager->Clear();
    Kill(kTaskIdViewer);
    PostSetAreaMapSubject(nullptr);
    GetClientManager().Reset();
}

void CTaskAreaMain::BeginStop()
{
    // A second stop command does not start the sequence again.
    if (stopping)
        return;
    stateFunction = StopSaveRecords;
    stopping = 1;
}

CTaskAreaMain* CreateAreaMainTask()
{
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskAreaMain();
    // The task does nothing each run until BeginStop swaps in the stop chain.
    task->stateFunction = TaskNoop;
    task->id = kTaskIdAreaMain;
    task->order = kTaskIdAreaMain;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}

CTaskStopNotice::CTaskStopNotice()
{
    g_pTaskStopNotice = this;
}

CTaskStopNotice::~CTaskStopNotice()
{
    if (g_pTaskStopNotice == this)
        g_pTaskStopNotice = nullptr;
    // Every notice, registered or not, refreshes the control menu when it goes away.
    PostRefreshControlMenu();
}

void CTaskStopNotice::OnCreate()
{
    const char* text = GetText(kTextStopNotice);
    name = text ? text : "";
    SetFps(0);
    startTime = plat::timeGetTime();
}

void CreateStopNoticeTask()
{
    // Without a render list, or while a notice already exists, no second notice is made.
    if (!g_pRenderTaskList || g_pTaskStopNotice)
        return;
    auto* task = new CTaskStopNotice();
    task->stateFunction = StopNoticeStep;
    task->id = kTaskIdStopNotice;
    task->order = kTaskIdStopNotice;
    task->state = TASK_RUN;
    g_pRenderTaskList->AddTask(task);
}
