#pragma once
// The operator's delayed disconnections (render list, id 10004, made once at start-up): a player
// the operator disconnects is warned and marked first, and its connection is closed once its
// time-out has run out.
#include <atomic>
#include <cstdint>
#include <vector>

#include "app/Task.h"
#include "platform/Thread.h"

class CTaskPendingTimeout : public CTask {
public:
    // The operator's disconnect confirmation waits this long.
    static constexpr int32_t kOperatorTimeoutMs = 5000;

    struct PendingTimeout {
        uint16_t key;
        int32_t timeoutMs;
        uint32_t start;
    };

    CTaskPendingTimeout();
    ~CTaskPendingTimeout() override;
    void OnCreate() override;

    // Interface thread. Lists the client unless it is listed already (the first time-out stands);
    // the player's pending-disconnect mark is posted to the game thread, which owns the player.
    void Add(uint16_t key, int32_t timeoutMs);
    bool IsListed(uint16_t key) const;
    // Game thread: the client's connection closed, so a later client given the same id is not
    // disconnected by the old entry.
    void Drop(uint16_t key);
    std::vector<PendingTimeout> Entries() const;

    // Each render frame: posts the disconnect of every entry whose time-out has passed (strictly).
    static void Step(CTask* task);

private:
    mutable plat::RecursiveLock m_lock;
    std::vector<PendingTimeout> m_entries;
};

extern std::atomic<CTaskPendingTimeout*> g_pTaskPendingTimeout;

// Makes the task on the render list; false without a render list or when it exists.
bool CreatePendingTimeoutTask();
// The network's word that a client's connection closed (game thread); nothing without the task.
void DropPendingTimeout(uint16_t key);
