/*
 * Keeps the interface's keyboard and mouse state by polling devices through an input backend once
 * per frame. Each poll keeps the previous readings next to the new ones, so the pressed and
 * released flags and masks come from comparing the two. Init opens and acquires both devices,
 * Suspend and Resume give them up and take them back, and ReleaseAll closes them. Frame window
 * messages only set latches, which Poll moves into the visible fields and clears, so each one
 * shows for exactly one poll. The global pointer is how the message hook reaches the instance.
 */
#include "app/Input.h"

#include "app/GameCore.h"
#include "platform/window/WindowMessages.h"

#include <cstring>
#include <utility>

// The destructor clears this only while it still points at the instance being destroyed.
CInput* g_pInput = nullptr;

namespace {

using plat::input::Device;
using plat::input::ReadResult;
namespace key = plat::input;

// The logical keys: the keys that set a bit in the pressed mask, and those that set it in the
// released mask. Keypad 9 and 3 only ever press.
struct LogicalKey {
    uint8_t bit;
    // Unused slots stay 0, and the poll skips key code 0, so an entry with one code lists only
    // that code.
    uint8_t pressedBy[3];
    uint8_t releasedBy[2];
};
// For example, Return or numpad Enter going down sets 0x10 in pressedMask, and either going up
// sets it in releasedMask.
constexpr LogicalKey kLogicalKeys[] = {
    { INPUT_KEY_UP, { key::kKeyUp }, { key::kKeyUp } },
    { INPUT_KEY_DOWN, { key::kKeyDown }, { key::kKeyDown } },
    { INPUT_KEY_LEFT, { key::kKeyLeft }, { key::kKeyLeft } },
    { INPUT_KEY_RIGHT, { key::kKeyRight }, { key::kKeyRight } },
    { INPUT_KEY_CONFIRM, { key::kKeyReturn, key::kKeyNumpadEnter }, { key::kKeyReturn, key::kKeyNumpadEnter } },
    { INPUT_KEY_TAB, { key::kKeyTab }, { key::kKeyTab } },
    { INPUT_KEY_PAGE_UP, { key::kKeyAdd, key::kKeyPrior, key::kKeyNumpad9 }, { key::kKeyAdd, key::kKeyPrior } },
    { INPUT_KEY_PAGE_DOWN, { key::kKeySubtract, key::kKeyNext, key::kKeyNumpad3 }, { key::kKeySubtract, key::kKeyNext } },
};

// Keys hold only 0 or 0x80 after ReadKeyboard, and mouse buttons are tested the same way.
bool Down(uint8_t state) { return (state & 0x80) != 0; }

} // namespace

CInput::CInput()
{
    g_pInput = this;
}

CInput::~CInput()
{
    // The devices are closed before the global pointer is cleared.
    ReleaseAll();
    if (g_pInput == this)
        g_pInput = nullptr;
}

int32_t CInput::Init(std::shared_ptr<plat::input::InputBackend> backend)
{
    // A second Init first closes the devices of the earlier one, so none is opened twice.
    ReleaseAll();
    m_backend = backend ? std::move(backend) : plat::input::GetInputBackend();
    m_keyboard = m_backend->Open(Device::Keyboard);
    m_mouse = m_backend->Open(Device::Mouse);
    Acquire();
    ClearState();
    // On 0, a device that did open stays in use, because Poll reads each opened device on its own.
    return m_keyboard && m_mouse ? 1 : 0;
}

void CInput::Acquire()
{
    // Before Init or after ReleaseAll there is no backend, and this does nothing.
    if (!m_backend)
        return;
    if (m_keyboard)
        m_backend->Acquire(Device::Keyboard);
    if (m_mouse)
        m_backend->Acquire(Device::Mouse);
}

void CInput::Unacquire()
{
    if (!m_backend)
        return;
    if (m_keyboard)
        m_backend->Unacquire(Device::Keyboard);
    if (m_mouse)
        m_backend->Unacquire(Device::Mouse);
}

void CInput::Suspend()
{
    Unacquire();
    ClearState();
}

void CInput::Resume()
{
    Acquire();
    ClearState();
}

void CInput::ClearState()
{
    // Current and previous states are both zeroed, so the next poll compares against all-up: a key
    // still held then reads as just pressed.
    std::memset(keys, 0, sizeof keys);
    std::memset(prevKeys, 0, sizeof prevKeys);
    mouse = {};
    prevMouse = {};
    cursor = {};
    prevCursor = {};
    leftPressed = rightPressed = leftReleased = rightReleased = 0;
    shiftOrMiddle = pressedMask = releasedMask = 0;
    doubleClick = doubleClickLatch = cursorMoved = 0;
    repeatKeys = repeatLatch = 0;
}

void CInput::ReleaseAll()
{
    if (!m_backend)
        return;
    Unacquire();
    if (m_keyboard)
        m_backend->Close(Device::Keyboard);
    if (m_mouse)
        m_backend->Close(Device::Mouse);
    // With the flags false and the backend gone, Acquire, Unacquire and Poll's device reads do
    // nothing until the next Init.
    m_keyboard = m_mouse = false;
    m_backend.reset();
}

void CInput::ReadKeyboard()
{
    // The previous state is saved before the read, so the pressed and released edges compare with
    // the last poll.
    std::memcpy(prevKeys, keys, sizeof keys);
    ReadResult result = m_backend->ReadKeyboard(keys);
    // A lost or unacquired keyboard is acquired again and read once more, at most once per poll.
    if (result == ReadResult::NotAcquired || result == ReadResult::InputLost) {
        m_backend->Acquire(Device::Keyboard);
        result = m_backend->ReadKeyboard(keys);
    }
    if (result != ReadResult::Ok) {
        // A device that cannot be read reads as nothing pressed.
        std::memset(keys, 0, sizeof keys);
        std::memset(prevKeys, 0, sizeof prevKeys);
    }
    // Only the down bit is kept; any other bits the backend reports are dropped.
    for (uint8_t& k : keys)
        k &= 0x80;
}

void CInput::ReadMouse()
{
    prevMouse = mouse;
    ReadResult result = m_backend->ReadMouse(&mouse);
    if (result == ReadResult::NotAcquired || result == ReadResult::InputLost) {
        m_backend->Acquire(Device::Mouse);
        result = m_backend->ReadMouse(&mouse);
    }
    // As with the keyboard, a failed read zeroes both states, so it reports no edge.
    if (result != ReadResult::Ok) {
        mouse = {};
        prevMouse = {};
    }
}

void CInput::Poll()
{
    // g_appActive follows the frame window's activation message.
    if (g_appActive.load() == 0) {
        // Another program is active: every key and button reads as up.
        std::memset(keys, 0, sizeof keys);
        std::memset(prevKeys, 0, sizeof prevKeys);
        mouse = {};
        prevMouse = {};
    } else if (m_backend) {
        if (m_keyboard)
            ReadKeyboard();
        if (m_mouse)
            ReadMouse();
    }

    // The cursor is still read while the program is inactive, as long as a backend exists.
    prevCursor = cursor;
    if (m_backend)
        cursor = m_backend->GetCursor();
    // For example, (100, 40) after (100, 41) gives 1, and an unchanged position gives 0.
    cursorMoved = cursor.x != prevCursor.x || cursor.y != prevCursor.y ? 1 : 0;

    // Button 0 is always the primary button, whatever the user's left-handed setting says.
    if (m_backend && m_backend->AreButtonsSwapped())
        std::swap(mouse.buttons[0], mouse.buttons[1]);

    // prevMouse was saved after the previous poll's swap, so both sides compare the same physical
    // button. For example, 0x80 now after 0 gives leftPressed 1; a button held across both polls
    // gives 0.
    leftPressed = Down(mouse.buttons[0]) && !Down(prevMouse.buttons[0]) ? 1 : 0;
    rightPressed = Down(mouse.buttons[1]) && !Down(prevMouse.buttons[1]) ? 1 : 0;
    leftReleased = !Down(mouse.buttons[0]) && Down(prevMouse.buttons[0]) ? 1 : 0;
    rightReleased = !Down(mouse.buttons[1]) && Down(prevMouse.buttons[1]) ? 1 : 0;
    shiftOrMiddle = Down(mouse.buttons[2]) || IsShiftDown() ? 1 : 0;

    pressedMask = 0;
    releasedMask = 0;
    for (const LogicalKey& logical : kLogicalKeys) {
        // Any of the codes sets the bit, so Return and numpad Enter going down in the same poll
        // still give one bit.
        for (uint8_t k : logical.pressedBy)
            if (k != 0 && Down(keys[k]) && !Down(prevKeys[k]))
                pressedMask |= logical.bit;
        for (uint8_t k : logical.releasedBy)
            if (k != 0 && !Down(keys[k]) && Down(prevKeys[k]))
                releasedMask |= logical.bit;
    }

    // Messages that arrive between two polls show only in the next poll, then the latches start
    // empty again.
    doubleClick = doubleClickLatch;
    doubleClickLatch = 0;
    repeatKeys = repeatLatch;
    repeatLatch = 0;
}

void CInput::OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t)
{
    if (message == WM_LBUTTONDBLCLK) {
        doubleClickLatch = 1;
        return;
    }
    // Auto-repeat sends further key-down messages, so a held arrow or Tab sets its bit again for
    // each repeat. The confirm and page keys are not latched.
    if (message != WM_KEYDOWN)
        return;
    switch (wParam) {
    case VK_UP: repeatLatch |= INPUT_KEY_UP; break;
    case VK_DOWN: repeatLatch |= INPUT_KEY_DOWN; break;
    case VK_LEFT: repeatLatch |= INPUT_KEY_LEFT; break;
    case VK_RIGHT: repeatLatch |= INPUT_KEY_RIGHT; break;
    case VK_TAB: repeatLatch |= INPUT_KEY_TAB; break;
    default: break;
    }
}

int32_t InputMessageHook(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (g_pInput != nullptr)
        g_pInput->OnWindowMessage(message, wParam, lParam);
    return 1;
}
