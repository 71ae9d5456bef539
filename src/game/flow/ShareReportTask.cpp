/*
 * A one-shot game-list task that waits a short time after it is made and then announces the loot
 * shares to the party. Step returns until kWaitMs have passed since OnCreate, or stops earlier
 * once no client is connected. It then marks itself for killing and calls the client manager's
 * announcement only when a server socket task, a chat sender and more than one connected client
 * exist. CreateShareReportTask makes nothing while a task exists, so splits made during the wait
 * share one announcement.
 */
#include "game/flow/ShareReportTask.h"

#include "app/TaskList.h"
#include "app/services/NetServices.h"
#include "data/TextTable.h"
#include "game/ChatSender.h"
#include "game/flow/ClientManager.h"
#include "game/flow/TaskIds.h"
#include "platform/Time.h"

CTaskShareReport* g_pTaskShareReport = nullptr;

namespace {

enum : int32_t { kNameText = 24 };

} // namespace

CTaskShareReport::CTaskShareReport()
{
    g_pTaskShareReport = this;
}

CTaskShareReport::~CTaskShareReport()
{
    // The global is cleared only while it still names this task.
    if (g_pTaskShareReport == this)
        g_pTaskShareReport = nullptr;
}

void CTaskShareReport::OnCreate()
{
    name = GetText(kNameText);
    SetFps(0);
    startTime = plat::timeGetTime();
}

void CTaskShareReport::Step(CTask* base)
{
    auto& task = *static_cast<CTaskShareReport*>(base);
    CClientManager& clients = GetClientManager();
    // Example: a task made at 10000 still waits at 12000 (elapsed 2000) and reports at 12001; with
    // no client connected it ends at once, and the count test below then sends nothing.
    if (plat::Elapsed(plat::timeGetTime(), task.startTime) <= kWaitMs && clients.ConnectedCount() > 0)
        return;
    task.state = TASK_KILL;
    // Only a party hears shares; the hub's chat sender stands for the socket and the hub.
    const bool socket = g_pNetServices != nullptr && g_pNetServices->HasServerSocketTask();
    if (socket && g_pChatSender != nullptr && clients.ConnectedCount() > 1)
        clients.AnnounceShares();
}

void CreateShareReportTask()
{
    if (g_pTaskShareReport != nullptr || g_pGameTaskList == nullptr)
        return;
    auto* task = new CTaskShareReport();
    task->id = kTaskIdShareReport;
    task->order = kTaskIdShareReport;
    task->stateFunction = CTaskShareReport::Step;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
}
