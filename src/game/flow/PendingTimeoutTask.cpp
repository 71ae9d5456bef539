/*
 * Keeps a lock-guarded list of clients waiting for an operator disconnect, each with its own
 * time-out and start time, and closes them from the render list once that time-out has passed. Add
 * runs on the interface thread: it posts the player's pending mark to the game thread and lists
 * the key once. Drop runs on the game thread when a connection closes, and Step runs each render
 * frame, posting the disconnect of every expired entry. The task publishes itself through an
 * atomic global so the other threads can find it, and the lock is recursive because Add holds it
 * while calling IsListed.
 */
#include "game/flow/PendingTimeoutTask.h"

#include <algorithm>

#include "app/CallArgs.h"
#include "app/CallQueue.h"
#include "app/GameCalls.h"
#include "app/TaskList.h"
#include "data/TextTable.h"
#include "game/flow/ClientManager.h"
#include "game/flow/TaskIds.h"
#include "game/players/Player.h"
#include "platform/Time.h"

std::atomic<CTaskPendingTimeout*> g_pTaskPendingTimeout { nullptr };

namespace {

enum : int32_t { kNameText = 30 };

// Game thread: the player the operator is disconnecting is left out of the join announcements.
void OnMarkPendingDisconnect(CallRecord* record)
{
    CCallArgReader in(record);
    const uint16_t key = in.U16();
    // A key with no active player is ignored; the mark is only a flag on a live player.
    if (CPlayer* player = GetClientManager().FindActivePlayer(key))
        player->pendingFlags |= 1;
}

void PostMarkPendingDisconnect(uint16_t key)
{
    CCallArgs args;
    args.U16(key);
    args.PostTo(g_pGameCallQueue.load(std::memory_order_acquire), OnMarkPendingDisconnect);
}

} // namespace

CTaskPendingTimeout::CTaskPendingTimeout()
{
    // The release store pairs with the acquire loads elsewhere, so a thread that finds the pointer
    // also sees a fully built task.
    g_pTaskPendingTimeout.store(this, std::memory_order_release);
}

CTaskPendingTimeout::~CTaskPendingTimeout()
{
    CTaskPendingTimeout* self = this;
    // The global is cleared only while it still names this task.
    g_pTaskPendingTimeout.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    plat::LockGuard hold(m_lock);
    m_entries.clear();
}

void CTaskPendingTimeout::OnCreate()
{
    name = GetText(kNameText);
    SetFps(0);
}

void CTaskPendingTimeout::Add(uint16_t key, int32_t timeoutMs)
{
    plat::LockGuard hold(m_lock);
    // The mark is posted before the duplicate test, so a second Add for a listed key marks the
    // player again but keeps the first time-out and start time.
    PostMarkPendingDisconnect(key);
    if (IsListed(key))
        return;
    m_entries.push_back({ key, timeoutMs, plat::timeGetTime() });
}

bool CTaskPendingTimeout::IsListed(uint16_t key) const
{
    plat::LockGuard hold(m_lock);
    return std::any_of(m_entries.begin(), m_entries.end(), [key](const PendingTimeout& e) { return e.key == key; });
}

void CTaskPendingTimeout::Drop(uint16_t key)
{
    plat::LockGuard hold(m_lock);
    std::erase_if(m_entries, [key](const PendingTimeout& e) { return e.key == key; });
}

std::vector<CTaskPendingTimeout::PendingTimeout> CTaskPendingTimeout::Entries() const
{
    plat::LockGuard hold(m_lock);
    return m_entries;
}

void CTaskPendingTimeout::Step(CTask* base)
{
    auto& task = *static_cast<CTaskPendingTimeout*>(base);
    plat::LockGuard hold(task.m_lock);
    const uint32_t now = plat::timeGetTime();
    // The loop walks backwards so that erasing entry i leaves the indexes still to visit
    // unchanged.
    for (size_t i = task.m_entries.size(); i-- > 0;) {
        const PendingTimeout& entry = task.m_entries[i];
        // A negative time-out counts as a huge one, as the unsigned comparison of the clock has it.
        if (plat::Elapsed(now, entry.start) <= static_cast<uint32_t>(entry.timeoutMs))
            continue;
        // Example: a 5000 ms time-out started at 1000 is kept at now 6000 (elapsed 5000 is not
        // past it) and disconnected at 6001.
        PostDisconnectClient(entry.key);
        task.m_entries.erase(task.m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool CreatePendingTimeoutTask()
{
    // While a task lives a second call makes nothing, so there is only one list of pending
    // entries.
    if (g_pRenderTaskList == nullptr || g_pTaskPendingTimeout.load(std::memory_order_acquire) != nullptr)
        return false;
    auto* task = new CTaskPendingTimeout();
    task->id = kTaskIdPendingTimeout;
    task->order = kTaskIdPendingTimeout;
    task->stateFunction = CTaskPendingTimeout::Step;
    task->state = TASK_RUN;
    g_pRenderTaskList->AddTask(task);
    return true;
}

void DropPendingTimeout(uint16_t key)
{
    if (CTaskPendingTimeout* task = g_pTaskPendingTimeout.load(std::memory_order_acquire))
        task->Drop(key);
}
