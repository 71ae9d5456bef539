#pragma once
// A window for the list controls on the bare null device: it records what the controls report,
// and the fixture drives frames the way the manager does (the press goes to the window's mouse
// handler first, then everything draws) with the test clock standing still unless moved.
#include "UiTestEnv.h"

#include "platform/Time.h"

#include <functional>
#include <string>
#include <vector>

class ReportWindow : public TestWindow {
public:
    void OnControl(CControl* c) override { Record("control", c); }
    void OnControlDoubleClick(CControl* c) override { Record("double", c); }
    void OnControlConfirm(CControl* c) override { Record("confirm", c); }

    void Record(const char* what, CControl* c)
    {
        reports.push_back(what);
        if (onReport)
            onReport(c);
    }

    std::vector<std::string> reports;
    std::function<void(CControl*)> onReport;
};

class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetClock(&clock);
        window.Open();
        window.focused = 1;
    }
    void TearDown() override
    {
        window.ReleaseControls();
        plat::SetClock(nullptr);
    }

    // One frame with the mouse at (x, y) and the left button as given; keys are the logical bits
    // of this frame's key-down messages (arrows) and press edges (confirm).
    void Frame(int32_t x, int32_t y, bool left, uint8_t repeatKeys = 0, uint8_t pressed = 0, bool doubleClick = false)
    {
        env.Mouse(x, y, left);
        env.input.repeatKeys = repeatKeys;
        env.input.pressedMask = pressed;
        env.input.doubleClick = doubleClick ? 1 : 0;
        env.input.cursorMoved = env.input.cursor.x != env.input.prevCursor.x || env.input.cursor.y != env.input.prevCursor.y;
        // The manager hands the buttons only to the focused window.
        if (env.input.leftPressed != 0 && window.focused != 0)
            window.OnLButtonDown(static_cast<float>(x), static_cast<float>(y));
        if (env.input.leftReleased != 0 && window.focused != 0)
            window.OnLButtonUp(static_cast<float>(x), static_cast<float>(y));
        // One batch and no text flush, so the glyph queues keep the whole frame's text.
        env.font.ResetQueues();
        env.batcher.Begin(100);
        window.DrawControls();
        env.batcher.End();
    }
    // A frame with the mouse where it is and nothing pressed.
    void Idle(uint8_t repeatKeys = 0, uint8_t pressed = 0)
    {
        Frame(env.input.cursor.x, env.input.cursor.y, false, repeatKeys, pressed);
    }
    void Click(int32_t x, int32_t y, bool doubleClick = false)
    {
        Frame(x, y, true, 0, 0, doubleClick);
        Frame(x, y, false);
    }
    // Screen point of a control-relative one.
    int32_t SX(const CControl* c, int32_t rx) const { return static_cast<int32_t>(window.clientX + c->x) + rx; }
    int32_t SY(const CControl* c, int32_t ry) const { return static_cast<int32_t>(window.clientY + c->y) + ry; }

    // The glyphs queued on page 0 in the last frame (the font has no pages, so nothing is drawn).
    std::vector<FontGlyph> Glyphs() const
    {
        return { env.font.GetPageQueue(0), env.font.GetPageQueue(0) + env.font.GetPageCount(0) };
    }

    UiTestEnv env;
    plat::TestClock clock { 0xFFFFFF00u };
    ReportWindow window;
};
