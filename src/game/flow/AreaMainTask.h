#pragma once
// The area main task (id 10007) exists exactly as long as an area is open: it makes the game-flow
// task, and owns the stop: six steps, one a frame, that save the visitor records and kill the
// area's tasks by id in a fixed order, then an OnDelete that releases the area and resets the
// shared stores. The stop notice (render list, id 10032) outlives it by five seconds.
#include <atomic>
#include <cstdint>

#include "app/Task.h"
#include "area/AreaWord.h"

class CTaskAreaMain : public CTask {
public:
    CTaskAreaMain();
    ~CTaskAreaMain() override;
    void OnCreate() override;
    void OnDelete() override;

    // The stop command's part: the stop sequence begins with the next frame.
    void BeginStop();

    CAreaWordData words;
    uint8_t published = 0;
    uint8_t stopping = 0;
};

class CTaskStopNotice : public CTask {
public:
    static constexpr uint32_t kHoldMs = 5000;

    CTaskStopNotice();
    ~CTaskStopNotice() override;
    void OnCreate() override;

    uint32_t startTime = 0;
};

extern CTaskAreaMain* g_pTaskAreaMain;
// Whether the area main task exists, for other threads than the game thread.
extern std::atomic<bool> g_areaMainTaskAlive;
extern CTaskStopNotice* g_pTaskStopNotice;

CTaskAreaMain* CreateAreaMainTask();
// Render list; made through the render-task post of the interface queue.
void CreateStopNoticeTask();
