#pragma once
// The small per-frame tasks of the render list that serve the frame itself: GETKEY reads the
// keyboard and mouse once a frame, and the frames-per-second task shows the rate in the frame
// window's caption.
#include "app/Task.h"

#include <cstdint>

class CTaskDebug : public CTask {
public:
    static constexpr uint16_t kGetKeyId = 3;
    static constexpr uint16_t kFpsId = 5;

    int32_t frameCounter = 0;
    uint32_t windowStart = 0;
    int32_t shownValue = 0;
};

// Makes the task of that id on the render list: 3 (order 2, "GETKEY") or 5 (order 5,
// "DRAW_FPS_TO_TITLEBAR"). Null for any other id or without a render list.
CTaskDebug* CreateDebugTask(uint16_t id);
