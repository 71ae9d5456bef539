// The per-frame keyboard and mouse state, driven by scripted devices.
#include "app/GameCore.h"
#include "app/Input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace plat::input;

constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmLButtonDblClk = 0x0203;

class InputPoll : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_appActive.store(1);
        // Init reports 1 with both scripted devices present and 0 when the mouse is missing (see
        // SuspendResumeAndMissingDevices); asserting here stops a test before Poll runs on an
        // input that did not start.
        ASSERT_EQ(input.Init(devices), 1);
    }
    // g_appActive is a global shared by every test, so it is set back to active; a test that ends
    // inactive would otherwise make later tests read every key up.
    void TearDown() override { g_appActive.store(1); }

    // The test keeps its own reference to the scripted devices so it can change keys, buttons and
    // failures after Init has been given them.
    std::shared_ptr<ScriptedInput> devices = std::make_shared<ScriptedInput>();
    CInput input;
};

// One poll of a script: keys held (by position), whether the program is active, what the masks say.
struct Step {
    // Scancodes (key positions) held down for this poll only; an empty list means every key is up.
    std::vector<int32_t> held;
    bool active;
    // Expected pressedMask and releasedMask after the poll. In the cases below Up is 0x01, Enter
    // 0x10, Tab 0x20, page up 0x40 and page down 0x80, so Up with Tab gives 0x01 | 0x20 = 0x21.
    uint8_t pressed;
    uint8_t released;
};

struct KeyCase {
    const char* name;
    std::vector<Step> steps;
};

TEST_F(InputPoll, LogicalKeyEdges)
{
    // kp3 is the raw position 91, which the key table test maps to kKeyNumpad3.
    const int32_t enter = kScanReturn, kpEnter = kScanKpEnter, kp9 = kScanKp9, kp3 = 91, pgUp = kScanPageUp,
                  pgDn = kScanPageDown, up = kScanUp, tab = kScanTab, kpPlus = kScanKpPlus, kpMinus = kScanKpMinus;
    // In "Page Up and keypad +" the second poll expects 0x40 in both masks: letting go of Page Up
    // releases page up while the newly held keypad + presses it again in the same poll. In "Page
    // Down and keypad -" both keys held together still press only once.
    const KeyCase cases[] = {
        { "Enter held for three polls presses once",
          { { { enter }, true, 0x10, 0 }, { { enter }, true, 0, 0 }, { { enter }, true, 0, 0 }, { {}, true, 0, 0x10 } } },
        { "keypad Enter confirms too", { { { kpEnter }, true, 0x10, 0 }, { {}, true, 0, 0x10 } } },
        { "keypad 9 presses page up and never releases it", { { { kp9 }, true, 0x40, 0 }, { {}, true, 0, 0 } } },
        { "keypad 3 presses page down and never releases it", { { { kp3 }, true, 0x80, 0 }, { {}, true, 0, 0 } } },
        { "Page Up and keypad +", { { { pgUp }, true, 0x40, 0 }, { { kpPlus }, true, 0x40, 0x40 }, { {}, true, 0, 0x40 } } },
        { "Page Down and keypad -", { { { pgDn, kpMinus }, true, 0x80, 0 }, { {}, true, 0, 0x80 } } },
        { "arrows and Tab together", { { { up, tab }, true, 0x21, 0 }, { { up }, true, 0, 0x20 } } },
        { "an inactive program reads every key up without edges",
          { { { enter }, true, 0x10, 0 }, { { enter }, false, 0, 0 }, { { enter, up }, false, 0, 0 },
            { {}, false, 0, 0 } } },
        { "coming back with a key held presses it", { { { up }, false, 0, 0 }, { { up }, true, 0x01, 0 } } },
    };
    // Each case starts from two polls with all keys up. The first may report releases of the
    // previous case's keys; the second leaves both masks at zero, so the first step sees only its
    // own edges.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        devices->ReleaseAllKeys();
        input.Poll();
        input.Poll();
        int step = 0;
        for (const Step& s : c.steps) {
            devices->ReleaseAllKeys();
            for (int32_t scancode : s.held)
                devices->SetScancode(scancode, true);
            g_appActive.store(s.active ? 1 : 0);
            input.Poll();
            EXPECT_EQ(input.pressedMask, s.pressed) << "poll " << step;
            EXPECT_EQ(input.releasedMask, s.released) << "poll " << step;
            // While inactive, all 256 key entries must read zero; ASSERT stops at the first wrong
            // key rather than reporting up to 256 failures.
            if (!s.active) {
                for (int k = 0; k < 256; ++k)
                    ASSERT_EQ(input.keys[k], 0) << "key " << k << " poll " << step;
            } else {
                for (int32_t scancode : s.held)
                    EXPECT_TRUE(input.IsKeyDown(KeyCodeFromScancode(scancode))) << "poll " << step;
            }
            ++step;
        }
        // Sets the program active again so the next case's warm-up polls read the keyboard.
        g_appActive.store(1);
    }
}

// A double click arriving between polls is not visible at once: the next Poll shows it, and the
// poll after that clears it, so it lasts exactly one poll.
TEST_F(InputPoll, DoubleClickShowsForOnePoll)
{
    input.Poll();
    input.OnWindowMessage(kWmLButtonDblClk, 1, 0);
    EXPECT_EQ(input.doubleClick, 0);
    input.Poll();
    EXPECT_EQ(input.doubleClick, 1);
    input.Poll();
    EXPECT_EQ(input.doubleClick, 0);
}

// With kScanLeft held, pressedMask shows 0x04 only on the first poll, but repeatKeys shows 0x04 on
// every poll because key-down messages keep arriving between polls.
TEST_F(InputPoll, KeyDownMessagesSetRepeatBits)
{
    // A held arrow sends key-down messages with the keyboard's repeat between polls.
    devices->SetScancode(kScanLeft, true);
    for (int poll = 0; poll < 3; ++poll) {
        // The same message is sent twice per poll, yet repeatKeys still holds the bit once: it is
        // a mask, not a count.
        input.OnWindowMessage(kWmKeyDown, 0x25, 1 | (1 << 30));
        input.OnWindowMessage(kWmKeyDown, 0x25, 1 | (1 << 30));
        input.Poll();
        EXPECT_EQ(input.repeatKeys, 0x04) << poll;
        EXPECT_EQ(input.pressedMask, poll == 0 ? 0x04 : 0) << poll;
    }
    // These five messages leave four bits set and nothing for the last one. The next poll, with no
    // messages before it, reads 0, so repeat bits last a single poll.
    input.OnWindowMessage(kWmKeyDown, 0x26, 1);
    input.OnWindowMessage(kWmKeyDown, 0x28, 1);
    input.OnWindowMessage(kWmKeyDown, 0x27, 1);
    input.OnWindowMessage(kWmKeyDown, 0x09, 1);
    input.OnWindowMessage(kWmKeyDown, 0x41, 1); // 'A' has no repeat bit
    input.Poll();
    EXPECT_EQ(input.repeatKeys, 0x01 | 0x02 | 0x08 | 0x20);
    input.Poll();
    EXPECT_EQ(input.repeatKeys, 0);
}

// leftPressed is set only on the poll where the button goes down, and leftReleased on the poll
// after it comes up.
TEST_F(InputPoll, ButtonsEdgesAndSwap)
{
    devices->SetButton(0, true);
    input.Poll();
    EXPECT_EQ(input.leftPressed, 1);
    EXPECT_EQ(input.rightPressed, 0);
    input.Poll();
    EXPECT_EQ(input.leftPressed, 0);
    devices->SetButton(0, false);
    input.Poll();
    EXPECT_EQ(input.leftReleased, 1);

    // Left-handed setting: the physical right button is the primary one.
    devices->SetButtonsSwapped(true);
    // With the buttons swapped, physical button 1 drives the left edges, and mouse.buttons[0]
    // reads 0x80 while it is held.
    devices->SetButton(1, true);
    input.Poll();
    EXPECT_EQ(input.leftPressed, 1);
    EXPECT_EQ(input.rightPressed, 0);
    EXPECT_EQ(input.mouse.buttons[0], 0x80);
    input.Poll();
    EXPECT_EQ(input.leftPressed, 0) << "a held swapped button presses once";
    devices->SetButton(1, false);
    input.Poll();
    EXPECT_EQ(input.leftReleased, 1);
    EXPECT_TRUE(devices->AreButtonsSwapped()) << "the setting stays as it was";
}

// shiftOrMiddle is set by the middle button (index 2) or by a Shift key. The third poll swaps one
// source for the other between polls and the flag stays 1.
TEST_F(InputPoll, ShiftOrMiddle)
{
    input.Poll();
    EXPECT_EQ(input.shiftOrMiddle, 0);
    devices->SetButton(2, true);
    input.Poll();
    EXPECT_EQ(input.shiftOrMiddle, 1);
    devices->SetButton(2, false);
    devices->SetScancode(kScanRShift, true);
    input.Poll();
    EXPECT_EQ(input.shiftOrMiddle, 1);
    EXPECT_TRUE(input.IsShiftDown());
}

// The cursor is not clamped to the client area: a negative x and a y past the bottom come through
// unchanged. cursorMoved is 1 only on the poll where the position changes; on the next poll
// prevCursor holds that position.
TEST_F(InputPoll, CursorInClientCoordinatesAlsoOutside)
{
    devices->SetCursor(-15, 700);
    input.Poll();
    EXPECT_EQ(input.cursor.x, -15);
    EXPECT_EQ(input.cursor.y, 700);
    EXPECT_EQ(input.cursorMoved, 1);
    input.Poll();
    EXPECT_EQ(input.cursorMoved, 0);
    EXPECT_EQ(input.prevCursor.x, -15);
}

// The keyboard has lost acquisition and the mouse fails one read; Poll acquires the device again
// and retries once, so the second read succeeds and both Escape and the button show.
TEST_F(InputPoll, LostDevicesAreAcquiredAgainOnce)
{
    devices->SetScancode(kScanEscape, true);
    devices->SetButton(0, true);
    // Lost once: acquired again and read.
    devices->LoseAcquisition(Device::Keyboard);
    devices->FailReads(Device::Mouse, ReadResult::InputLost, 1);
    input.Poll();
    EXPECT_TRUE(input.IsKeyDown(kKeyEscape));
    EXPECT_EQ(input.mouse.buttons[0], 0x80);
    EXPECT_TRUE(devices->IsAcquired(Device::Keyboard));
    // Still failing after the second read: nothing pressed, no edges.
    devices->FailReads(Device::Keyboard, ReadResult::NotAcquired, 2);
    devices->FailReads(Device::Mouse, ReadResult::InputLost, 2);
    input.Poll();
    EXPECT_FALSE(input.IsKeyDown(kKeyEscape));
    EXPECT_EQ(input.mouse.buttons[0], 0);
    EXPECT_EQ(input.leftReleased, 0);
    EXPECT_EQ(input.releasedMask, 0);
}

// Suspend gives up both devices and clears the key state. After Resume, the Return key that is
// still held therefore shows as a fresh press of 0x10.
TEST_F(InputPoll, SuspendResumeAndMissingDevices)
{
    devices->SetScancode(kScanReturn, true);
    input.Poll();
    input.Suspend();
    EXPECT_FALSE(devices->IsAcquired(Device::Keyboard));
    EXPECT_FALSE(devices->IsAcquired(Device::Mouse));
    EXPECT_FALSE(input.IsKeyDown(kKeyReturn));
    input.Resume();
    EXPECT_TRUE(devices->IsAcquired(Device::Keyboard));
    input.Poll();
    EXPECT_EQ(input.pressedMask, 0x10) << "the state was cleared, so the held key presses again";

    // A missing mouse makes Init report 0, but the keyboard still reads and the mouse buttons stay
    // at 0. g_pInput points at the CInput initialised last.
    auto noMouse = std::make_shared<ScriptedInput>();
    noMouse->SetMissing(Device::Mouse, true);
    noMouse->SetScancode(kScanTab, true);
    noMouse->SetButton(0, true);
    CInput other;
    EXPECT_EQ(other.Init(noMouse), 0);
    other.Poll();
    EXPECT_TRUE(other.IsKeyDown(kKeyTab));
    EXPECT_EQ(other.mouse.buttons[0], 0);
    EXPECT_EQ(g_pInput, &other);
}

} // namespace
