#pragma once
// The window system on SDL2. Its video calls stay on the thread that made it (the main thread);
// a frame presented from another thread is shown by the main thread's next event pump.
#include "platform/window/WindowSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::sdl {

// Starts SDL's video; null with the reason in `error` when there is no display to open.
std::unique_ptr<IWindowSystem> CreateSdlWindowSystem(std::string* error);

// The virtual key of an SDL scancode, 0 for keys the program has no code for.
uint32_t ScancodeToVirtualKey(int scancode);

// Modifier keys held during an event.
constexpr uint32_t kModShift = 1, kModCtrl = 2, kModAlt = 4;
// The frame window's messages for one key event: key down (with the repeat bit) and the character
// the key makes on its own; with Alt held (and for Alt and F10) the system key messages and no
// character.
std::vector<WindowMessage> TranslateKeyEvent(int scancode, uint32_t modifiers, bool repeat, bool down);
// The characters of a text input event in code page 932, one WM_CHAR a byte; none with Alt held.
std::vector<WindowMessage> TranslateTextInput(const char* utf8, uint32_t modifiers);

} // namespace plat::sdl
