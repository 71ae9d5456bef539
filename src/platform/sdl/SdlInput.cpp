/*
 * Connects SDL to the platform input layer. AttachInput installs an SdlInputBackend for the window
 * as the program's input backend and gives the input method context a way to reset SDL's text
 * input; DetachInput undoes both and sends reads back to the scripted backend. HandleInputEvent
 * routes SDL's text-editing and text-input events to the input method context and collects wheel
 * notches into the backend. Each read computes mouse movement as the change in desktop cursor
 * position since the previous read or acquisition. ApplyTextInputRect forwards the context's caret
 * rectangle to SDL, scaled like the picture.
 */
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPresenter.h"

#include "platform/input/ImeContext.h"
#include "platform/input/InputBackend.h"
#include "platform/input/KeyCodes.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace plat::sdl {
namespace {

using plat::input::CursorPos;
using plat::input::Device;
using plat::input::MouseState;
using plat::input::ReadResult;

// One notch of the wheel, in the units the program's mouse state counts.
constexpr int32_t kWheelNotch = 120;

int32_t ToInt(float v)
{
    // Floors rather than truncates, so a point just left of or above the origin, such as -0.5,
    // becomes -1 and not 0.
    return static_cast<int32_t>(std::floor(v));
}

class SdlInputBackend : public plat::input::InputBackend {
public:
    explicit SdlInputBackend(SDL_Window* window) : m_window(window) { }

    bool Open(Device device) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Flags(device).open = true;
        // SDL devices are never reported missing.
        return true;
    }
    void Close(Device device) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Flags(device) = {};
    }
    bool Acquire(Device device) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        DeviceFlags& flags = Flags(device);
        // Fails once Forget has cleared the window.
        flags.acquired = flags.open && m_window != nullptr;
        if (device == Device::Mouse && flags.acquired) {
            // Movement counts from the moment the mouse is taken.
            SDL_GetGlobalMouseState(&m_lastX, &m_lastY);
            m_wheel = 0;
        }
        return flags.acquired;
    }
    void Unacquire(Device device) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Flags(device).acquired = false;
    }

    ReadResult ReadKeyboard(uint8_t keys[256]) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_keyboard.open)
            return ReadResult::Failed;
        if (!m_keyboard.acquired)
            return ReadResult::NotAcquired;
        // Cleared first, so keys that were released read 0; unmapped scancodes are skipped, and
        // two positions sharing a key code set the same byte.
        std::memset(keys, 0, 256);
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int scancode = 0; scancode < count; ++scancode) {
            if (state[scancode] == 0)
                continue;
            uint8_t key = plat::input::KeyCodeFromScancode(scancode);
            if (key != 0)
                keys[key] = 0x80;
        }
        return ReadResult::Ok;
    }

    ReadResult ReadMouse(MouseState* state) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_mouse.open)
            return ReadResult::Failed;
        if (!m_mouse.acquired)
            return ReadResult::NotAcquired;
        int x = 0, y = 0;
        Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
        *state = {};
        // Difference from the previous read in desktop pixels; for example a last position of
        // (100,200) and a current one of (110,195) give x=10, y=-5.
        state->x = x - m_lastX;
        state->y = y - m_lastY;
        // Wheel notches gathered by AddWheel since the last read, already multiplied by
        // kWheelNotch.
        state->z = m_wheel;
        m_lastX = x;
        m_lastY = y;
        m_wheel = 0;
        // The system applies the user's button mapping before SDL sees them: SDL's left button is
        // already the primary one.
        const Uint32 order[5] = { SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2 };
        // Only five buttons are filled; buttons 5 to 7 stay 0 because the state was reset above.
        for (int i = 0; i < 5; ++i)
            state->buttons[i] = (buttons & SDL_BUTTON(order[i])) != 0 ? 0x80 : 0;
        return ReadResult::Ok;
    }

    CursorPos GetCursor() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_window == nullptr)
            return {};
        int wx = 0, wy = 0;
        if (SDL_GetMouseFocus() == m_window) {
            // Over the window the system reports the cursor relative to it.
            SDL_GetMouseState(&wx, &wy);
        } else {
            // Elsewhere: the desktop position less the window's.
            int x = 0, y = 0, left = 0, top = 0;
            SDL_GetGlobalMouseState(&x, &y);
            SDL_GetWindowPosition(m_window, &left, &top);
            wx = x - left;
            wy = y - top;
        }
        // A full screen that shows the back buffer scaled reports the cursor in back-buffer pixels.
        SDL_Renderer* renderer = SDL_GetRenderer(m_window);
        if (renderer != nullptr) {
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer, wx, wy, &lx, &ly);
            return { ToInt(lx), ToInt(ly) };
        }
        // Without a renderer, the cursor is scaled by hand when the window size differs from the
        // frame; a size of 0 from SetFrameSize turns this off.
        int width = 0, height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        if (m_frameWidth > 0 && m_frameHeight > 0 && (width != m_frameWidth || height != m_frameHeight)) {
            const FrameArea fit = FitFrame(width, height, m_frameWidth, m_frameHeight);
            // For example, with a fit scale of 2 and fit.x of 80, a window x of 280 gives (280 -
            // 80) / 2 = 100.
            return { ToInt(static_cast<float>((wx - fit.x) / fit.scale)), ToInt(static_cast<float>((wy - fit.y) / fit.scale)) };
        }
        return { wx, wy };
    }

    void SetFrameSize(int32_t width, int32_t height)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_frameWidth = width;
        m_frameHeight = height;
    }

    // SDL already sees the buttons after the system's mapping, so reporting a swap would swap them
    // twice.
    bool AreButtonsSwapped() override { return false; }

    SDL_Window* Window()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_window;
    }

    void AddWheel(int32_t notches)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Notches add up until the next mouse read; for example two notches give 240.
        m_wheel += notches * kWheelNotch;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // After this, a caller still holding this backend gets NotAcquired from reads and {0, 0}
        // from GetCursor.
        m_window = nullptr;
        m_keyboard.acquired = m_mouse.acquired = false;
    }

private:
    struct DeviceFlags {
        bool open = false, acquired = false;
    };
    DeviceFlags& Flags(Device device) { return device == Device::Keyboard ? m_keyboard : m_mouse; }

    std::mutex m_mutex;
    SDL_Window* m_window;
    DeviceFlags m_keyboard, m_mouse;
    int m_lastX = 0, m_lastY = 0;
    int32_t m_wheel = 0;
    int32_t m_frameWidth = 0, m_frameHeight = 0;
};

// This file's handle on the installed backend, for calls that InputBackend does not declare
// (wheel, frame size, window).
std::shared_ptr<SdlInputBackend> g_backend;

void RestartTextInput()
{
    // SDL2 cannot tell the input method to commit or drop its composition; restarting text input
    // resets it.
    if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
        SDL_StartTextInput();
    }
}

} // namespace

void AttachInput(SDL_Window* window)
{
    // Asks SDL for SDL_TEXTEDITING_EXT events, which carry compositions too long for the fixed
    // buffer of SDL_TEXTEDITING.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (g_backend)
        g_backend->Forget();
    g_backend = std::make_shared<SdlInputBackend>(window);
    plat::input::SetInputBackend(g_backend);
    plat::input::GetImeContext().SetSystemReset(RestartTextInput);
}

void SetInputFrameSize(int32_t width, int32_t height)
{
    if (g_backend)
        g_backend->SetFrameSize(width, height);
}

void DetachInput()
{
    if (!g_backend)
        return;
    g_backend->Forget();
    plat::input::SetInputBackend(nullptr);
    // The reset is cleared as well, so the context no longer restarts SDL's text input once
    // detached.
    plat::input::GetImeContext().SetSystemReset(nullptr);
    g_backend.reset();
}

void ApplyTextInputRect()
{
    plat::input::ImeContext::TextInputRect rect;
    // Does nothing unless the rectangle changed since the last take, so calling this every frame
    // is cheap.
    if (!g_backend || !plat::input::GetImeContext().TakeTextInputRect(&rect))
        return;
    SDL_Window* window = g_backend->Window();
    SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
    int left = rect.x, top = rect.y, right = rect.x + rect.w, bottom = rect.y + rect.h;
    if (renderer != nullptr) {
        // The interface counts back-buffer pixels; a scaled full screen shows them larger.
        SDL_RenderLogicalToWindow(renderer, static_cast<float>(rect.x), static_cast<float>(rect.y), &left, &top);
        SDL_RenderLogicalToWindow(renderer, static_cast<float>(rect.x + rect.w), static_cast<float>(rect.y + rect.h),
                                  &right, &bottom);
    }
    // Width and height come from the converted corners, so they scale with the picture; for
    // example (10,20,30,40) at scale 2 with no offset becomes left 20, top 40, width 60, height
    // 80.
    SDL_Rect sdlRect { left, top, right - left, bottom - top };
    SDL_SetTextInputRect(&sdlRect);
}

bool HandleInputEvent(const SDL_Event& event)
{
    plat::input::ImeContext& ime = plat::input::GetImeContext();
    switch (event.type) {
    case SDL_TEXTEDITING:
        ime.OnComposition(event.edit.text, event.edit.start, event.edit.length);
        return true;
    case SDL_TEXTEDITING_EXT:
        // SDL allocates the text of this event and the application must free it.
        if (event.editExt.text != nullptr) {
            ime.OnComposition(event.editExt.text, event.editExt.start, event.editExt.length);
            SDL_free(event.editExt.text);
        }
        return true;
    case SDL_TEXTINPUT:
        // False lets the caller handle the text as plain typing.
        return ime.OnTextInput(event.text.text);
    case SDL_MOUSEWHEEL:
        if (g_backend)
            g_backend->AddWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        // Not consumed, so other handlers still see wheel events.
        return false;
    default:
        return false;
    }
}

} // namespace plat::sdl
