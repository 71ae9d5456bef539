#pragma once
// The keyboard and mouse as the program reads them once a frame: the whole key state and the mouse
// state at the moment of the read, devices that must be acquired before they answer, and the
// cursor in client coordinates. Backends: SDL (platform/sdl) and the scripted one below, which is
// also what the program reads when no window system installed another.
#include <cstdint>
#include <memory>
#include <mutex>

namespace plat::input {

enum class Device { Keyboard, Mouse };

// What a read gives back. A device that lost its acquisition answers NotAcquired or InputLost
// until it is acquired again.
enum class ReadResult { Ok, NotAcquired, InputLost, Failed };

// The mouse's state: movement since the last read (x, y, wheel z) and eight buttons, 0x80 when
// down. Button 0 is the physical left button, 1 the right, 2 the middle.
struct MouseState {
    int32_t x = 0, y = 0, z = 0;
    uint8_t buttons[8] = {};
};

struct CursorPos {
    int32_t x = 0, y = 0;
};

class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Sets the device up; false when it is missing.
    virtual bool Open(Device device) = 0;
    virtual void Close(Device device) = 0;
    virtual bool Acquire(Device device) = 0;
    virtual void Unacquire(Device device) = 0;
    // 256 bytes indexed by key code, 0x80 for a key that is down.
    virtual ReadResult ReadKeyboard(uint8_t keys[256]) = 0;
    virtual ReadResult ReadMouse(MouseState* state) = 0;
    // The cursor in the frame window's client coordinates (also outside the client area).
    virtual CursorPos GetCursor() = 0;
    // True when the system swaps the primary and secondary buttons (left-handed setting).
    virtual bool AreButtonsSwapped() = 0;
};

// The null backend: keys, buttons, cursor and failures are set by tests (or by nothing at all).
class ScriptedInput : public InputBackend {
public:
    bool Open(Device device) override;
    void Close(Device device) override;
    bool Acquire(Device device) override;
    void Unacquire(Device device) override;
    ReadResult ReadKeyboard(uint8_t keys[256]) override;
    ReadResult ReadMouse(MouseState* state) override;
    CursorPos GetCursor() override;
    bool AreButtonsSwapped() override;

    // Holds or releases a key by key code, or by key position through the key table.
    void SetKey(uint8_t keyCode, bool down);
    void SetScancode(int32_t scancode, bool down);
    void ReleaseAllKeys();
    // Physical buttons 0 (left), 1 (right), 2 (middle) ... 7.
    void SetButton(int32_t button, bool down);
    void SetCursor(int32_t x, int32_t y);
    // Movement handed out (and then cleared) by the next mouse read.
    void AddMotion(int32_t dx, int32_t dy, int32_t dz);
    void SetButtonsSwapped(bool swapped);

    // Failure scripts: a missing device, an acquisition that fails, and the next `count` reads of a
    // device answering `result`.
    void SetMissing(Device device, bool missing);
    void SetAcquireFails(Device device, bool fails);
    void FailReads(Device device, ReadResult result, int32_t count);
    // Takes the acquisition away, as when the system gives the device to another program.
    void LoseAcquisition(Device device);

    bool IsAcquired(Device device) const;
    int32_t AcquireCalls(Device device) const;

private:
    struct DeviceScript {
        bool open = false, acquired = false, missing = false, acquireFails = false;
        ReadResult failWith = ReadResult::Ok;
        int32_t failCount = 0;
        int32_t acquireCalls = 0;
    };
    DeviceScript& Script(Device device) { return device == Device::Keyboard ? m_keyboard : m_mouse; }
    const DeviceScript& Script(Device device) const { return device == Device::Keyboard ? m_keyboard : m_mouse; }
    ReadResult CheckRead(DeviceScript& script);

    mutable std::mutex m_mutex;
    DeviceScript m_keyboard, m_mouse;
    uint8_t m_keys[256] = {};
    MouseState m_mouseState;
    CursorPos m_cursor;
    bool m_swapped = false;
};

// The backend the program's input reads: the one a window system installed, else the process's
// scripted one.
std::shared_ptr<InputBackend> GetInputBackend();
void SetInputBackend(std::shared_ptr<InputBackend> backend);
// The process's scripted backend (the null backend), whether or not it is the installed one.
ScriptedInput& GetScriptedInput();

} // namespace plat::input
