#pragma once
// The base of everything that runs once per frame on one of the two task lists.
#include <cstdint>

class CTask;

// The per-frame step of a task; state machines move between phases by replacing it.
using TaskStateFunction = void (*)(CTask* task);

// The step that does nothing (sentinels, tasks that only wait to be killed).
void TaskNoop(CTask* task);

// Task states.
enum : uint8_t {
    TASK_RUN = 0,
    TASK_KILL = 1, // removed at the end of the list's current pass
    TASK_FROZEN = 2, // skipped but kept
};

class CTask {
public:
    CTask();
    virtual ~CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    virtual void OnCreate() { }
    virtual void OnDelete() { }

    // intervalMs = 1000 / fps; 0 runs the task on every pass.
    void SetFps(uint32_t fps);

    uint8_t state = TASK_RUN;
    uint16_t id = 0;
    uint16_t order = 0;
    CTask* prev = nullptr;
    CTask* next = nullptr;
    const char* name = nullptr;
    TaskStateFunction stateFunction = nullptr;
    uint32_t lastRunMs = 0;
    uint32_t intervalMs = 0;
};

// True when two 8-byte keys of two 32-bit words are equal word by word.
bool EqualsKeyPair(const uint32_t* key, const uint32_t* other);
