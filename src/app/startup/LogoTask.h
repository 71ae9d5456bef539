#pragma once
// The logo sequence that opens the operator program: five pictures fade in and out in turn, two of
// them over a coloured background; a click of the operator inside the window skips the rest. At
// its end it makes the boot screen.
#include "app/Task.h"

#include <cstdint>

class CTexture;

class CTaskLogo : public CTask {
public:
    static constexpr uint16_t kTaskId = 10010;
    static constexpr int32_t kPictureCount = 5;
    // Phase 1 waits, phases 2 to 11 fade each picture in and then out.
    static constexpr int32_t kFirstPhase = 1;
    static constexpr int32_t kLastPhase = 11;

    void OnCreate() override;
    void OnDelete() override;
    // One pass: clears to black, draws the phase, advances the counter and the phase.
    void Update();

    CTexture* pictures[kPictureCount] = {};
    uint32_t counter = 0;
    int32_t phase = kFirstPhase;

private:
    void DrawPhase(int32_t width, int32_t height);
    // Advances the counter by this frame's steps; true when the phase is over.
    bool Advance(int32_t steps);
    bool IsClickInside(int32_t width, int32_t height) const;
    void End();
};

// Makes the logo task on the render list (id and order 10010, "DEMO"); null without a render list.
CTaskLogo* CreateLogoTask();
