#pragma once
// The frame window: one 800x600 window titled "VELDRAN". Its window procedure gives the core,
// the text input and the input their look at every message first, turns a close (or Alt+F4) into
// the quit, the exit request or the exit window that exists brought back, and starts the modal
// render thread for the system's modal loops. The machine's sleep, as the login manager announces
// it, arrives as the power message.
#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <memory>

namespace plat {
class SleepWatch;
}

class IWindowSystem;
class CTarnServerApp;

// A filter that sees a message before the frame handles it; 0 stops the message. The text input
// manager and the input install theirs.
using WindowMessageHook = int32_t (*)(uint32_t message, uintptr_t wParam, intptr_t lParam);
inline WindowMessageHook g_textInputDispatch = nullptr;
inline WindowMessageHook g_inputMessageHook = nullptr;

class CMainFrame {
public:
    CMainFrame(CTarnServerApp* app, IWindowSystem* window);
    virtual ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Makes the window: no menu, captioned, 800x600 client area, title "VELDRAN".
    bool PreCreateWindow();
    // Hides it, then destroys it; the destruction posts the quit message.
    void DestroyWindow();
    bool Exists() const;
    // Centre, show, bring to the front.
    void ShowMainWindow();
    void Hide();

    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    int32_t MessageFilter(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The framework's part: the message map, then the default handling.
    intptr_t FrameWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void OnClose();
    void OnSysCommand(uintptr_t id, intptr_t lParam);

    CTarnServerApp* m_app;
    IWindowSystem* m_window;
    // Held while the frame window exists; null without a system bus.
    std::unique_ptr<plat::SleepWatch> m_sleepWatch;
};
