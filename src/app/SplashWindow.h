#pragma once
// The picture shown from the start until the core's start-up ends: a borderless, always-on-top
// 400x300 window. SDL's windows belong to the main thread, so the window system draws it there
// (on every event pump) instead of on a thread of its own.
#include <cstdint>
#include <vector>

class IWindowSystem;

class CSplashWindow {
public:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 300;

    explicit CSplashWindow(IWindowSystem* window);
    ~CSplashWindow();
    CSplashWindow(const CSplashWindow&) = delete;
    CSplashWindow& operator=(const CSplashWindow&) = delete;

    // Shows the picture; ready once it is on the screen.
    void Start();
    // Closes the picture; done once it is gone.
    void Stop();
    bool IsReady() const { return m_ready; }
    bool IsDone() const { return m_done; }

private:
    IWindowSystem* m_window;
    bool m_ready = false;
    bool m_done = false;
};

// The splash picture: 400x300 0xAARRGGBB pixels.
std::vector<uint32_t> MakeSplashPicture();

// The shown splash, null when there is none.
extern CSplashWindow* g_pSplashWindow;
// Stops and deletes the splash when it is shown (the core does this before it asks the operator).
void CloseSplashWindow();
