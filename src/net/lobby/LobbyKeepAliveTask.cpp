// The keep-alive task: the lobby ping while the area is listed, and the restart of the login
// thirty frames after the link was lost.
#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyLog.h"
#include "net/lobby/LobbyTasks.h"

CTaskLobbyKeepAlive* g_pLobbyKeepAliveTask = nullptr;

CTaskLobbyKeepAlive::CTaskLobbyKeepAlive()
{
    g_pLobbyKeepAliveTask = this;
}

CTaskLobbyKeepAlive::~CTaskLobbyKeepAlive()
{
    if (g_pLobbyKeepAliveTask == this)
        g_pLobbyKeepAliveTask = nullptr;
}

void LobbyKeepAliveStep(CTask* base)
{
    auto& task = *static_cast<CTaskLobbyKeepAlive*>(base);
    CLobbyClient* client = g_pLobbyClient;
    // While the link is up, the counter pings every kPingFrames frames. The first frame that finds
    // no connected client sets the area store's mode to 2 and enters the lost phase.
    if (!task.lost) {
        if (client && client->IsConnected()) {
            if (++task.pingCounter >= CTaskLobbyKeepAlive::kPingFrames) {
                client->Ping();
                task.pingCounter = 0;
            }
            return;
        }
        if (CAreaStore* store = GetAreaStore())
            store->mode = 2;
        task.lost = true;
        return;
    }
    // Because of the post-increment, the restart runs on the lost-phase step where lossCounter
    // already equals kLossFrames, which is the (kLossFrames + 1)th step after the loss was seen.
    if (task.lossCounter++ < CTaskLobbyKeepAlive::kLossFrames)
        return;
    task.state = TASK_KILL;
    LobbyLogEntry(59);
    // Each loss counts as a failure, which the login task's Report weighs against its restart
    // limit.
    if (client)
        ++client->failureCount;
    // An existing login task is restarted; otherwise a new one is made.
    if (g_pLobbyLoginTask)
        g_pLobbyLoginTask->Restart();
    else
        CreateLobbyLoginTask();
}

CTaskLobbyKeepAlive* CreateLobbyKeepAliveTask()
{
    if (!g_pGameTaskList)
        return nullptr;
    auto* task = new CTaskLobbyKeepAlive();
    task->id = CTaskLobbyKeepAlive::kTaskId;
    task->order = CTaskLobbyKeepAlive::kTaskId;
    task->stateFunction = LobbyKeepAliveStep;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}
