#pragma once
// The keyboard and mouse state of the interface, read once per rendered frame: which keys and
// buttons are down, which went down or up since the last frame, where the cursor is in the client
// area, and the latches the frame window's messages fill (double click, key-down repeats). The
// interface's windows and the editor read the fields; they never talk to the devices themselves.
#include "platform/input/InputBackend.h"
#include "platform/input/KeyCodes.h"

#include <cstdint>
#include <memory>

// Logical key bits of the pressed and released masks.
enum InputKeyBit : uint8_t {
    INPUT_KEY_UP = 0x01,
    INPUT_KEY_DOWN = 0x02,
    INPUT_KEY_LEFT = 0x04,
    INPUT_KEY_RIGHT = 0x08,
    INPUT_KEY_CONFIRM = 0x10,
    INPUT_KEY_TAB = 0x20,
    INPUT_KEY_PAGE_UP = 0x40,
    INPUT_KEY_PAGE_DOWN = 0x80,
};

class CInput {
public:
    CInput();
    virtual ~CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    // Sets up the keyboard and the mouse on `backend` (null: the process's installed backend),
    // acquires them and clears the state; 1 when both devices were set up, else 0. A missing
    // device leaves its state at zero.
    int32_t Init(std::shared_ptr<plat::input::InputBackend> backend = nullptr);
    // Once per rendered frame.
    void Poll();
    void Acquire();
    void Unacquire();
    // The core's release and restore slots: give up the devices (or take them back), then clear.
    void Suspend();
    void Resume();
    void ClearState();
    // Shut-down: unacquires and gives up both devices.
    void ReleaseAll();
    // The frame window's message filter: double clicks and key-down messages (repeats included).
    void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool IsKeyDown(uint8_t keyCode) const { return (keys[keyCode] & 0x80) != 0; }
    bool IsShiftDown() const { return IsKeyDown(plat::input::kKeyLShift) || IsKeyDown(plat::input::kKeyRShift); }
    bool IsCtrlDown() const { return IsKeyDown(plat::input::kKeyLControl) || IsKeyDown(plat::input::kKeyRControl); }

    // Key states of this poll and the one before, 0x80 when down, indexed by key code.
    uint8_t keys[256] = {};
    uint8_t prevKeys[256] = {};
    // Mouse state (button 0 is always the primary button) of this poll and the one before.
    plat::input::MouseState mouse;
    plat::input::MouseState prevMouse;
    // Cursor in client coordinates, this poll and the one before.
    plat::input::CursorPos cursor;
    plat::input::CursorPos prevCursor;

    // Derived flags of the poll.
    uint8_t leftPressed = 0, rightPressed = 0;
    uint8_t leftReleased = 0, rightReleased = 0;
    // The middle button, left Shift or right Shift is down.
    uint8_t shiftOrMiddle = 0;
    uint8_t pressedMask = 0, releasedMask = 0;
    // 1 for the one poll after a double click of the primary button.
    uint8_t doubleClick = 0;
    uint8_t doubleClickLatch = 0;
    uint8_t cursorMoved = 0;
    // Bits (logical key layout) of the key-down messages since the previous poll.
    uint8_t repeatKeys = 0;
    uint8_t repeatLatch = 0;

private:
    void ReadKeyboard();
    void ReadMouse();

    std::shared_ptr<plat::input::InputBackend> m_backend;
    bool m_keyboard = false, m_mouse = false;
};

// The one input, set by its constructor and cleared by its destructor.
extern CInput* g_pInput;

// The frame window's message filter hook for the input: hands the message to the input (when one
// exists) and lets it go on (1).
int32_t InputMessageHook(uint32_t message, uintptr_t wParam, intptr_t lParam);
