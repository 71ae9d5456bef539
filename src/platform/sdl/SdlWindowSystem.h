#pragma once
// The window system on SDL2. Its video calls stay on the thread that made it (the main thread);
// a frame presented from another thread is shown by the main thread's next event pump.
#include "app/WindowSystem.h"

#include <memory>
#include <string>

namespace plat::sdl {

// Starts SDL's video; null with the reason in `error` when there is no display to open.
std::unique_ptr<IWindowSystem> CreateSdlWindowSystem(std::string* error);

// The virtual key of an SDL scancode, 0 for keys the program has no code for.
uint32_t ScancodeToVirtualKey(int scancode);

} // namespace plat::sdl
