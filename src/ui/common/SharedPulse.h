#pragma once
// One pulse angle shared by every window of a kind (the status notices, the wait boxes). It moves
// once per frame by the frame step x 0.05 however many of those windows draw in that frame, so
// windows shown together always show the same brightness.
#include <cstdint>

class CSharedPulse {
public:
    // The angle of this frame, moved on by the first caller of the frame.
    float Advance();
    // |sin(angle)| x fade x 255, truncated: the alpha byte of the pulsing text.
    static uint32_t TextAlpha(float angle, float fade);

    float angle = 0.0f;

private:
    // The frame ticker's time of its last step: it changes exactly when a frame has a step.
    uint32_t m_lastTick = 0;
    bool m_ticked = false;
};
