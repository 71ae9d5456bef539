/*
 * Runs the program's interface thread. InitInstance takes the single-copy lock, shows the splash,
 * makes the frame and core and starts the core; Run repeats RunOnce until WM_QUIT, and
 * ExitInstance then shuts everything down and gives the exit status. Each idle pass pumps
 * messages, drains the frame and UI call queues and renders one frame, and a quit request waits
 * for an open area to stop before the frame's window is destroyed. While the modal render thread
 * runs it drains and renders instead, m_renderLock keeps the two apart, and the next idle pass
 * joins it.
 */
#include "app/TarnServerApp.h"

#include "app/CallQueue.h"
#include "app/DisplayDevice.h"
#include "app/FrameCalls.h"
#include "app/GameCalls.h"
#include "app/GameCore.h"
#include "app/MainFrame.h"
#include "app/ProgramExit.h"
#include "app/ServerCore.h"
#include "app/SplashWindow.h"
#include "app/StopSignals.h"
#include "app/TaskList.h"
#include "data/SaveFailures.h"
#include "data/SystemSettings.h"
#include "platform/window/WindowSystem.h"

#include "platform/Time.h"

#include <cstdio>

using namespace plat::gfx;

CTarnServerApp* g_pApp = nullptr;

namespace {

// The error box's caption, "エラー" in code page 932.
constexpr const char* kErrorCaption = "\x83\x47\x83\x89\x81\x5B";

} // namespace

CTarnServerApp::CTarnServerApp(IWindowSystem* window)
    : m_window(window)
{
    g_pApp = this;
}

// Also tears down the core when ExitInstance never ran, and clears the two globals only if they
// still point at this object and its window.
CTarnServerApp::~CTarnServerApp()
{
    StopModalRenderThread();
    if (m_core) {
        m_core->StopMainLoop();
        m_core->ShutDown();
        m_core.reset();
    }
    m_frame.reset();
    if (g_pWindowSystem == m_window)
        g_pWindowSystem = nullptr;
    if (g_pApp == this)
        g_pApp = nullptr;
}

// Every false return leaves teardown to ExitInstance or the destructor; once the splash is up,
// each road out closes it first, so the error box comes after the splash is gone.
bool CTarnServerApp::InitInstance()
{
    // One copy at a time: a second one ends here, before any window or box, saying why.
    if (!m_instance.Acquire("VELDRAN", m_lockDirectory)) {
        std::fprintf(stderr, "%s\n", LockFailureText(m_instance).c_str());
        return false;
    }
    // The exit status counts this run's own saves only.
    ForgetUnsavedFiles();
    g_pWindowSystem = m_window;
    if (m_window == nullptr)
        return false;
    m_window->DisableScreenSaver();
    m_frame = std::make_unique<CMainFrame>(this, m_window);
    if (!m_frame->PreCreateWindow())
        return false;
    (new CSplashWindow(m_window))->Start();
    // The splash made just above is owned only through g_pSplashWindow; StopSplash deletes it.
    m_core = std::make_unique<CServerCore>();
    // The optional setup hook sees the core before the settings are read and before Start.
    if (m_coreSetup)
        m_coreSetup(*m_core);
    int32_t fullScreen;
    {
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard lock(settings.lock);
        settings.SetDirectory(m_core->GetDirectory());
        settings.Load();
        // The value is copied out so that the settings lock is held only while the file is read.
        fullScreen = settings.fullScreen;
    }
    // In full screen the splash would sit on top of the new mode: it goes before the start.
    if (fullScreen) {
        StopSplash();
        ShowMainWindow();
    }
    if (m_core->Start()) {
        StopSplash();
        ShowMainWindow();
        return true;
    }
    StopSplash();
    if (m_core->IsErrorSet())
        m_window->MessageBox(m_core->GetErrorText(), kErrorCaption, MB_ICONERROR);
    return false;
}

void CTarnServerApp::StopSplash()
{
    CloseSplashWindow();
}

void CTarnServerApp::ShowMainWindow()
{
    if (m_frame)
        m_frame->ShowMainWindow();
}

int CTarnServerApp::Run()
{
    int exitCode = 0;
    while (RunOnce(&exitCode)) { }
    return exitCode;
}

bool CTarnServerApp::RunOnce(int* exitCode)
{
    TakeStopSignal();
    m_window->PumpEvents();
    WindowMessage message;
    while (m_window->PeekMessage(&message)) {
        if (message.message == WM_QUIT) {
            *exitCode = ExitInstance();
            return false;
        }
        if (m_frame)
            m_frame->WindowProc(message.message, message.wParam, message.lParam);
    }
    // The idle pass.
    if (m_modalRunning.load())
        StopModalRenderThread();
    // Any modal render thread has been joined by here, so this thread drains and renders on its
    // own.
    DrainQueues();
    RenderFrame();
    bool quit = IsQuitRequested();
    if (!m_modalRunning.load() && quit) {
        // The first pass posts the area's stop and gets false; later passes wait until the area
        // main task is gone. Exists keeps the hide, stop and destroy to a single time.
        if (AreaStoppedForQuit() && m_frame && m_frame->Exists()) {
            m_frame->Hide();
            if (m_core)
                m_core->StopMainLoop();
            m_frame->DestroyWindow();
        }
    } else if (quit) {
        // A quit seen while a modal thread runs is handed to it as a stop request.
        m_modalStop.store(1);
    }
    KeepAwake();
    if (m_idleSleepMs > 0)
        plat::Sleep(m_idleSleepMs);
    return true;
}

int CTarnServerApp::ExitInstance()
{
    StopModalRenderThread();
    // A quit after a failure (the boot screen's error road) gives the program its exit status.
    int exitStatus = 0;
    if (CFrameCallQueue* queue = g_pFrameCallQueue.load(std::memory_order_acquire))
        exitStatus = queue->GetExitStatus();
    if (m_core) {
        m_core->StopMainLoop();
        m_core->ShutDown();
        m_core.reset();
    }
    CloseSplashWindow();
    m_frame.reset();
    m_instance.Release();
    // A quit whose save failed (each failure logged its file and reason) is no clean end.
    if (ReportUnsavedFiles() && exitStatus == kExitStopped)
        exitStatus = kExitSaveFailed;
    // After a failed save only a plain stop becomes kExitSaveFailed; any other status from the
    // call queue, read before the core shut down, is kept.
    return exitStatus;
}

void CTarnServerApp::TakeStopSignal()
{
    // The flag lets only the first signal post the quit; a later one is left to the signal
    // handler, which can end the process itself.
    if (m_stopSignalTaken || !IsStopSignalled())
        return;
    // Nobody may be there to answer a question (a service stop, a logout): the program quits as
    // at the session's end, and an open area still stops with its save first.
    m_stopSignalTaken = true;
    PostQuit();
}

bool CTarnServerApp::AreaStoppedForQuit()
{
    // No game services or no area main task means nothing to wait for. Otherwise the stop is
    // posted once, and false comes back until the task has gone.
    IGameServices* game = g_pGameServices;
    if (game == nullptr || !game->HasAreaMainTask())
        return true;
    if (!m_areaStopPosted) {
        m_areaStopPosted = true;
        PostStopArea();
    }
    return false;
}

bool CTarnServerApp::IsQuitRequested() const
{
    CFrameCallQueue* queue = g_pFrameCallQueue.load(std::memory_order_acquire);
    return queue != nullptr && queue->IsQuitRequested();
}

void CTarnServerApp::DrainQueues()
{
    // This is the same lock as RenderFrame's, so the modal thread and the idle pass never drain or
    // draw at once.
    plat::LockGuard guard(m_renderLock);
    if (CFrameCallQueue* queue = g_pFrameCallQueue.load(std::memory_order_acquire))
        queue->Drain();
    if (CUiCallQueue* queue = g_pUiCallQueue.load(std::memory_order_acquire))
        queue->Drain();
}

void CTarnServerApp::KeepAwake()
{
    // The wrapping clock is compared by difference, so the call keeps its 15 s across the wrap.
    uint32_t now = plat::timeGetTime();
    uint32_t last = m_lastKeepAwake.load();
    // The compare-exchange lets only one of two threads that both see 15 s passed call KeepAwake
    // and move the time on.
    if (plat::Elapsed(now, last) >= 15000 && m_lastKeepAwake.compare_exchange_strong(last, now))
        m_window->KeepAwake();
}

void CTarnServerApp::RenderFrame()
{
    plat::LockGuard guard(m_renderLock);
    Device* device = g_pD3DDevice;
    if (device == nullptr || g_pDisplayDevice == nullptr)
        return;
    Result level = device->TestCooperativeLevel();
    // A lost device skips the frame; a device waiting for a reset has the game core release and
    // reset its device resources, and drawing resumes on a later pass.
    if (level == Result::DeviceLost)
        return;
    if (level == Result::DeviceNotReset) {
        if (g_pGameCore != nullptr) {
            g_pGameCore->ReleaseDeviceResources();
            g_pGameCore->ResetDevice();
        }
        return;
    }
    device->BeginScene();
    // The fixed states come back every frame, whatever a task left of them.
    device->SetRenderState(RenderState::FillMode, kFillSolid);
    device->SetRenderState(RenderState::ShadeMode, kShadeGouraud);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::NormalizeNormals, 1);
    device->SetRenderState(RenderState::DitherEnable, 0);
    device->SetRenderState(RenderState::SpecularEnable, 0);
    device->SetRenderState(RenderState::CullMode, kCullNone);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::ZEnable, kZTrue);
    device->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device->SetRenderState(RenderState::FogEnable, 0);
    for (uint32_t sampler = 0; sampler < 2; ++sampler) {
        device->SetSamplerState(sampler, SamplerState::MagFilter, kFilterLinear);
        device->SetSamplerState(sampler, SamplerState::MinFilter, kFilterLinear);
    }
    device->SetTextureStageState(0, TextureStageState::ColorOp, kOpModulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, kArgTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, kArgDiffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, kOpModulate);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, kArgTexture);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, kArgDiffuse);
    device->SetRenderState(RenderState::AlphaRef, 0);
    device->SetRenderState(RenderState::AlphaFunc, kCmpGreater);
    device->SetViewport(&g_pDisplayDevice->viewport);
    if (g_pRenderTaskList != nullptr)
        g_pRenderTaskList->Run();
    device->EndScene();
    g_pDisplayDevice->Present();
}

void CTarnServerApp::StartModalRenderThread()
{
    // Refused while a quit is pending or a thread runs; a finished earlier thread is joined before
    // the thread object is used again.
    if (IsQuitRequested() || m_modalRunning.load())
        return;
    if (m_modalThread.IsStarted())
        m_modalThread.Join();
    m_modalStop.store(0);
    // Both flags are set before the start, so they are already true when the thread begins; a
    // failed start clears them again.
    m_modalRunning.store(true);
    g_modalRenderThreadRunning.store(true);
    if (!m_modalThread.Start([this] { return ModalRenderThread(); })) {
        m_modalRunning.store(false);
        g_modalRenderThreadRunning.store(false);
    }
}

void CTarnServerApp::StopModalRenderThread()
{
    // With no thread started it only sets the stop flag and clears inSizeMove; otherwise it waits
    // for the thread to leave its loop.
    m_modalStop.store(1);
    if (m_modalThread.IsStarted())
        m_modalThread.Join();
    inSizeMove.store(0);
}

bool CTarnServerApp::IsModalRenderThreadRunning() const
{
    return m_modalRunning.load();
}

uint32_t CTarnServerApp::ModalRenderThread()
{
    // Loops until stopped or until a quit appears, sleeping 2 ms between frames, and clears both
    // running flags on the way out so that the idle pass sees it has ended.
    while (m_modalStop.load() == 0) {
        if (IsQuitRequested())
            break;
        DrainQueues();
        RenderFrame();
        // The interface thread takes the quit over at its next idle pass.
        if (IsQuitRequested())
            m_modalStop.store(1);
        KeepAwake();
        plat::Sleep(2);
    }
    m_modalRunning.store(false);
    g_modalRenderThreadRunning.store(false);
    return 0;
}
