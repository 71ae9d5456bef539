#pragma once
// The keyboard, the mouse and the input method on SDL2. The key state is SDL's own keyboard state
// read through the key table; the mouse is read from the system wherever the cursor is; SDL's
// text-editing and text events feed the input method context. SDL headers stay inside the source.
#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace plat::sdl {

// Makes SDL's keyboard and mouse on `window` the program's input devices and lets long
// compositions arrive whole. Called when the frame window exists.
void AttachInput(SDL_Window* window);
// The window is going away: the input falls back to the scripted (null) devices.
void DetachInput();
// The back buffer's size: where the window shows it scaled without a renderer (full screen on the
// desktop's mode), the cursor still reads in back-buffer pixels.
void SetInputFrameSize(int32_t width, int32_t height);
// Offers one event to the input layer first. Text-editing events become composition messages and
// committed input-method text becomes a result; true when the event was taken (the window system
// then skips it).
bool HandleInputEvent(const SDL_Event& event);
// Hands a text-input rectangle the interface set since the last call to SDL, in window pixels (on
// the thread that owns SDL's video).
void ApplyTextInputRect();

} // namespace plat::sdl
