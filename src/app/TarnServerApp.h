#pragma once
// The application object: guards against a second copy, shows the splash, makes the frame window
// and the core, then runs its own loop that renders a frame whenever no message waits. While the
// system holds the interface thread in a modal loop, a second thread renders instead; the two never
// render at once, since every idle pass stops the modal thread first.
#include "platform/InstanceLock.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class CServerCore;
class IWindowSystem;

class CTarnServerApp {
public:
    // The operator program: no save slot, the core takes its full start-up.
    explicit CTarnServerApp(IWindowSystem* window);
    virtual ~CTarnServerApp();
    CTarnServerApp(const CTarnServerApp&) = delete;
    CTarnServerApp& operator=(const CTarnServerApp&) = delete;

    // The start; false ends the program (after ExitInstance).
    bool InitInstance();
    // The loop until the quit message; returns ExitInstance's exit code.
    int Run();
    // One turn of the loop: the waiting messages, then one idle pass. False once the quit message
    // came, with the exit code in *exitCode.
    bool RunOnce(int* exitCode);
    int ExitInstance();

    void StartModalRenderThread();
    void StopModalRenderThread();
    bool IsModalRenderThreadRunning() const;
    // One frame as the loop and the modal thread render it.
    void RenderFrame();

    // Test aids: where the single-instance lock lives, and what to set on the core before it starts.
    void SetLockDirectory(const std::string& directory) { m_lockDirectory = directory; }
    void SetCoreSetup(std::function<void(CServerCore&)> setup) { m_coreSetup = std::move(setup); }
    // The pause after every idle pass (2 ms).
    void SetIdleSleep(uint32_t ms) { m_idleSleepMs = ms; }

    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    CServerCore* GetCore() const { return m_core.get(); }
    IWindowSystem* GetWindowSystem() const { return m_window; }

    // 1 between the start and the end of a window move or size.
    std::atomic<int32_t> inSizeMove { 0 };

private:
    void ShowMainWindow();
    void StopSplash();
    // Drains the frame queue, then the UI queue.
    void DrainQueues();
    bool IsQuitRequested() const;
    // The first stop signal becomes the quit.
    void TakeStopSignal();
    // Whether the quit may go on: an open area first runs its stop sequence (which saves it); the
    // stop is posted once and the frames go on until the area's main task is gone.
    bool AreaStoppedForQuit();
    void KeepAwake();
    uint32_t ModalRenderThread();

    IWindowSystem* m_window;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CServerCore> m_core;
    plat::InstanceLock m_instance;
    std::string m_lockDirectory;
    std::function<void(CServerCore&)> m_coreSetup;
    uint32_t m_idleSleepMs = 2;
    bool m_areaStopPosted = false;
    bool m_stopSignalTaken = false;

    plat::Thread m_modalThread;
    std::atomic<bool> m_modalRunning { false };
    std::atomic<int32_t> m_modalStop { 0 };
    // Shared by the loop and the modal thread.
    std::atomic<uint32_t> m_lastKeepAwake { 0 };
    // Rendering and queue draining happen on one thread at a time.
    plat::RecursiveLock m_renderLock;
};

extern CTarnServerApp* g_pApp;
