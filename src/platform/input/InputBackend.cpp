/*
 * The null input backend's scripted state, and the switch that picks which backend the program
 * reads. ScriptedInput keeps one script per device (open, acquired, missing, failing), a key array
 * and a mouse state under a single mutex; tests change them through the setters and the program
 * reads them through the InputBackend calls. A read first checks the device's script, then copies
 * the state out. GetInputBackend hands out the installed backend if there is one, else a
 * process-wide ScriptedInput that always exists.
 */
#include "platform/input/InputBackend.h"

#include "platform/input/KeyCodes.h"

#include <cstring>

namespace plat::input {

bool ScriptedInput::Open(Device device)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    DeviceScript& script = Script(device);
    // A missing device stays closed, so every later read answers Failed until it is opened again
    // with missing cleared.
    script.open = !script.missing;
    return script.open;
}

void ScriptedInput::Close(Device device)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Only open and acquired are cleared; failure scripts and the acquire count survive a close.
    Script(device).open = false;
    Script(device).acquired = false;
}

bool ScriptedInput::Acquire(Device device)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    DeviceScript& script = Script(device);
    // Counted before the checks, so failed attempts are counted too.
    ++script.acquireCalls;
    if (!script.open || script.acquireFails)
        return false;
    script.acquired = true;
    return true;
}

void ScriptedInput::Unacquire(Device device)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Script(device).acquired = false;
}

ReadResult ScriptedInput::CheckRead(DeviceScript& script)
{
    // Checks run in a fixed order: a closed device fails without using up a scripted failure, and
    // a scripted failure wins over the acquisition state. For example, after FailReads(Mouse,
    // InputLost, 2) the next two reads of an open mouse answer InputLost and the third answers Ok
    // or NotAcquired.
    if (!script.open)
        return ReadResult::Failed;
    if (script.failCount > 0) {
        --script.failCount;
        return script.failWith;
    }
    return script.acquired ? ReadResult::Ok : ReadResult::NotAcquired;
}

ReadResult ScriptedInput::ReadKeyboard(uint8_t keys[256])
{
    std::lock_guard<std::mutex> guard(m_mutex);
    ReadResult result = CheckRead(m_keyboard);
    // On any other result the caller's buffer is left as it was.
    if (result == ReadResult::Ok)
        std::memcpy(keys, m_keys, sizeof m_keys);
    return result;
}

ReadResult ScriptedInput::ReadMouse(MouseState* state)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    ReadResult result = CheckRead(m_mouse);
    if (result == ReadResult::Ok) {
        *state = m_mouseState;
        // Movement is handed out once: it is cleared after each successful read, while the buttons
        // are states and stay.
        m_mouseState.x = m_mouseState.y = m_mouseState.z = 0;
    }
    return result;
}

CursorPos ScriptedInput::GetCursor()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cursor;
}

bool ScriptedInput::AreButtonsSwapped()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_swapped;
}

void ScriptedInput::SetKey(uint8_t keyCode, bool down)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Key code 0 means no key, which lets SetScancode pass an unmapped position through as a
    // no-op.
    if (keyCode != 0)
        m_keys[keyCode] = down ? 0x80 : 0;
}

void ScriptedInput::SetScancode(int32_t scancode, bool down)
{
    // Takes no lock itself, because SetKey locks and the mutex is not recursive.
    SetKey(KeyCodeFromScancode(scancode), down);
}

void ScriptedInput::ReleaseAllKeys()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::memset(m_keys, 0, sizeof m_keys);
}

void ScriptedInput::SetButton(int32_t button, bool down)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Buttons outside 0..7 are ignored.
    if (button >= 0 && button < 8)
        m_mouseState.buttons[button] = down ? 0x80 : 0;
}

void ScriptedInput::SetCursor(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_cursor = { x, y };
}

void ScriptedInput::AddMotion(int32_t dx, int32_t dy, int32_t dz)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_mouseState.x += dx;
    m_mouseState.y += dy;
    m_mouseState.z += dz;
}

void ScriptedInput::SetButtonsSwapped(bool swapped)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_swapped = swapped;
}

void ScriptedInput::SetMissing(Device device, bool missing)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Script(device).missing = missing;
}

void ScriptedInput::SetAcquireFails(Device device, bool fails)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Script(device).acquireFails = fails;
}

void ScriptedInput::FailReads(Device device, ReadResult result, int32_t count)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Script(device).failWith = result;
    // Replaces any earlier failure script; a count of 0 or less scripts no failure.
    Script(device).failCount = count;
}

void ScriptedInput::LoseAcquisition(Device device)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Script(device).acquired = false;
}

bool ScriptedInput::IsAcquired(Device device) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return Script(device).acquired;
}

int32_t ScriptedInput::AcquireCalls(Device device) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return Script(device).acquireCalls;
}

namespace {

std::mutex g_backendMutex;
std::shared_ptr<InputBackend> g_backend;

std::shared_ptr<ScriptedInput> ScriptedShared()
{
    // Built on first use; shared by GetInputBackend and GetScriptedInput, so tests reach the same
    // object the program falls back to.
    static std::shared_ptr<ScriptedInput> scripted = std::make_shared<ScriptedInput>();
    return scripted;
}

} // namespace

std::shared_ptr<InputBackend> GetInputBackend()
{
    std::lock_guard<std::mutex> guard(g_backendMutex);
    if (g_backend)
        return g_backend;
    // Returning a shared_ptr keeps a backend alive for a caller even if SetInputBackend replaces
    // it meanwhile.
    return ScriptedShared();
}

void SetInputBackend(std::shared_ptr<InputBackend> backend)
{
    std::lock_guard<std::mutex> guard(g_backendMutex);
    // Passing nullptr uninstalls the backend and sends reads back to the scripted one.
    g_backend = std::move(backend);
}

ScriptedInput& GetScriptedInput()
{
    return *ScriptedShared();
}

} // namespace plat::input
