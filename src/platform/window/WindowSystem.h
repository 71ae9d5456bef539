#pragma once
// What the shell needs from the windowing system: the frame window, its events as window messages,
// message boxes, the splash picture and keeping the machine awake. Two backends implement it: SDL
// (a real window) and null (no window; messages and box answers scripted by tests). The graphics
// device presents through the same backend's gfx side.
#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat::gfx {
class Backend;
}

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // The side the graphics device presents through.
    virtual std::shared_ptr<plat::gfx::Backend> GetGfxBackend() = 0;

    // The frame window, hidden until shown; the title is code page 932 text.
    virtual bool CreateFrameWindow(const std::string& title, int32_t clientWidth, int32_t clientHeight) = 0;
    virtual void DestroyFrameWindow() = 0;
    // The frame window's caption; code page 932 text, turned into the desktop's UTF-8 at the edge.
    // Any thread may call it; a window system whose video belongs to one thread applies it there.
    virtual void SetFrameWindowTitle(const std::string& title) = 0;
    virtual bool FrameWindowExists() = 0;
    // Centres the window on the screen, shows it and brings it to the front.
    virtual void ShowFrameWindow() = 0;
    virtual void HideFrameWindow() = 0;
    // The window's decoration: a captioned window, or a borderless one over the whole screen.
    virtual void SetFullScreenStyle(bool fullScreen) = 0;
    // Sizes the window so that its client area is `width` x `height` (windowed style).
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    virtual void GetClientSize(int32_t* width, int32_t* height) = 0;
    // The primary screen in pixels.
    virtual void GetScreenSize(int32_t* width, int32_t* height) = 0;

    // Reads what the system has queued and appends it to the message queue as window messages.
    virtual void PumpEvents() = 0;
    // Takes the next message; false when none waits.
    virtual bool PeekMessage(WindowMessage* out) = 0;
    // Appends a message to the queue (the shell's own quit, and tests).
    virtual void PostMessage(const WindowMessage& message) = 0;

    // A modal box; texts are code page 932. Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) = 0;

    // Keeps the screen saver and power saving off; called once at start.
    virtual void DisableScreenSaver() = 0;
    // The call the render loop makes every 15 seconds to say the program is in use.
    virtual void KeepAwake() = 0;

    // A borderless, always-on-top picture of `width` x `height` 0xAARRGGBB pixels, centred.
    virtual bool ShowSplash(const uint32_t* pixels, int32_t width, int32_t height) = 0;
    virtual void CloseSplash() = 0;

    // The notice sound of an interface message box (`type` an MB_ICON... flag).
    virtual void MessageBeep(uint32_t type) = 0;
};

// VELDRAN_VIDEO=null chooses the null backend; anything else the SDL one.
bool IsNullVideoRequested();

// The window system the shell runs on; set by the shell before the core starts.
inline IWindowSystem* g_pWindowSystem = nullptr;
