#pragma once
// The frame-step ticker of the render list: every animated render task advances by the whole
// 1/60 s ticks that passed since the ticker's last step, however fast frames are drawn.
#include "app/Task.h"

#include <cstdint>

class CTaskVsync : public CTask {
public:
    static constexpr uint16_t kTaskId = 2;
    static constexpr uint16_t kOrder = 1;

    CTaskVsync();
    ~CTaskVsync() override;

    void OnCreate() override;
    // Ticks per second; the period is 1000 / rate ms (integer division). A rate of 0 would make no
    // period at all, so it is refused and the rate stays.
    void SetRate(uint8_t newRate);
    // Starts counting afresh from now: the screens that fade call it when they begin.
    void ResetStep();
    // One pass of the render list.
    void Update();

    float step = 0.0f;
    int32_t stepCount = 0;
    uint32_t lastTime = 0;
    uint8_t rate = 60;
    int32_t period = 1000 / 60;
};

// The one ticker, set while it exists.
extern CTaskVsync* g_pVsyncTask;

// Makes the ticker on the render list (id 2, order 1, "VSYNC"); null without a render list.
CTaskVsync* CreateVsyncTask();
// The ticker's step count of this frame; 0 without a ticker.
int32_t GetVsyncStepCount();
// ResetStep on the ticker, when there is one.
void ResetVsyncStep();
