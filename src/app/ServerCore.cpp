#include "app/ServerCore.h"

#include "app/FontRenderer.h"
#include "app/FontTextureSource.h"
#include "app/PackArchive.h"
#include "app/PrimitiveBatcher.h"
#include "app/ProfileSettings.h"
#include "app/QuadBatch.h"
#include "app/QuadIndexBuffer.h"
#include "app/TextTable.h"
#include "editor/EditorServices.h"
#include "game/GameServices.h"
#include "ui/UiServices.h"

#include "platform/CRand.h"

#include <cstdlib>
#include <unistd.h>

CServerCore* g_pServerCore = nullptr;

CServerCore::CServerCore(int argc, const char* const* argv)
{
    g_pServerCore = this;
    // The shared runtime generator starts from the same seed in every run.
    plat::srand(1);
    if (argc > 1 && argv != nullptr && argv[1] != nullptr) {
        m_commandLineAreaGiven = 1;
        m_commandLineArea = std::atoi(argv[1]);
    }
}

CServerCore::~CServerCore()
{
    ShutDown();
    if (g_pServerCore == this)
        g_pServerCore = nullptr;
}

// The primitive batcher, the quad batch and the quad index buffer re-create and release their
// default-pool buffers around the base's work.
int32_t CServerCore::RestoreDeviceResources()
{
    if (!CGameCore::RestoreDeviceResources())
        return 0;
    RestoreBatchBuffers();
    return 1;
}

int32_t CServerCore::ResetDevice()
{
    const int32_t result = CGameCore::ResetDevice();
    if (result)
        RestoreBatchBuffers();
    return result;
}

void CServerCore::ReleaseDeviceResources()
{
    ReleaseBatchBuffers();
    CGameCore::ReleaseDeviceResources();
}

void CServerCore::SetErrorText(const std::string& text)
{
    m_errorFlag = 1;
    m_errorText = text;
}

int32_t CServerCore::ReadDirectoryAndProfile()
{
    char buffer[4096];
    if (m_directory.empty() && getcwd(buffer, sizeof buffer) != nullptr)
        m_directory = buffer;
    CProfileSettings& profile = GetProfileSettings();
    if (!profile.Read(m_directory))
        return 0;
    m_port = profile.port;
    m_safeMode = profile.safeMode;
    return 1;
}

int32_t CServerCore::Start()
{
    if (!ReadDirectoryAndProfile())
        return 0;
    return m_commandLineAreaGiven ? StartUpHeadless() : StartUp();
}

int32_t CServerCore::StartUp()
{
    // Steps 1 and 2: the text table (its result untested), then PORT (text 0).
    if (!StartTextsAndPort())
        return 0;
    // Steps 3 to 8: display device, stored mode, mode fallbacks, display-side base, texture test,
    // projection (texts 1 and 2).
    if (!StartDisplay())
        return 0;
    // Steps 9 to 11: the pack (texts 4, 5, 6), the item and enemy lists (7, 8), the NG words (9).
    if (!StartPackAndLists())
        return 0;
    // Steps 12 to 14: system textures (text 10), font pages, batchers (texts 11 and 12).
    if (!StartDrawing())
        return 0;
    // Step 15: the game list; its Init runs on the game thread.
    m_gameTasks = std::make_unique<CGameTaskList>();
    // Step 16: the frame, game and UI queues, in this order.
    MakeQueues();
    // Step 17: the editor's scratch buffer.
    if (g_pEditorServices != nullptr)
        m_editorScratch = g_pEditorServices->AllocEditorScratch();
    // Step 18: the input method of the device window is switched off by the text-input issue here.
    // Step 19: the first render tasks.
    MakeFirstRenderTasks();
    // Step 20.
    return StartGameThread();
}

int32_t CServerCore::StartDisplay()
{
    // The display issue makes the display device and its mode list here, loads system.dat under the
    // settings lock (SAFE_MODE forcing 800 x 600), sets the mode with its fallbacks and the
    // operator's question, runs the display-side base start-up (StartUpBase 800 x 600), tests for a
    // 512 x 512 texture and sets the projection. Until then the operator program cannot start.
    SetErrorText("Start-up failed: this build has no display device yet; start the headless host "
                 "with an area number instead (veldran <slot>).");
    return 0;
}

int32_t CServerCore::StartDrawing()
{
    // Step 12: the display issue loads the system textures (text 10) here.
    // Steps 13 and 14: the font, the batchers and the quad index buffer.
    return MakeFontAndBatches();
}

void CServerCore::MakeFirstRenderTasks()
{
    // In this order: the window manager task, then VSYNC, GETKEY, the credit line and the logo (made
    // here by the start-up screens issue), then the pending-timeout task of the game.
    if (g_pUiServices != nullptr)
        g_pUiServices->CreateWindowManagerTask();
    if (g_pGameServices != nullptr)
        g_pGameServices->CreatePendingTimeoutTask();
}

int32_t CServerCore::StartUpMinimal()
{
    StartMatrixFunctions();
    if (!m_renderTasks)
        MakeRenderTaskList();
    if (!m_gameTasks) {
        m_gameTasks = std::make_unique<CGameTaskList>();
        m_gameTasks->Init();
    }
    if (!m_uiQueue) {
        m_uiQueue = std::make_unique<CUiCallQueue>();
        m_uiQueue->Clear();
    }
    return 1;
}

int32_t CServerCore::StartUpHeadless()
{
    StartUpMinimal();
    if (!StartTextsAndPort())
        return 0;
    if (!StartPackAndLists())
        return 0;
    MakeQueues();
    return StartGameThread();
}

void CServerCore::MakeQueues()
{
    if (!m_frameQueue) {
        m_frameQueue = std::make_unique<CFrameCallQueue>();
        m_frameQueue->Clear();
    }
    if (!m_gameQueue) {
        m_gameQueue = std::make_unique<CGameCallQueue>();
        m_gameQueue->Clear();
    }
    if (!m_uiQueue) {
        m_uiQueue = std::make_unique<CUiCallQueue>();
        m_uiQueue->Clear();
    }
}

int32_t CServerCore::StartGameThread()
{
    if (!m_gameTasks)
        m_gameTasks = std::make_unique<CGameTaskList>();
    m_stopFlag.store(0, std::memory_order_release);
    if (!m_gameThread.Start([this] { return GameThreadMain(); })) {
        SetErrorText("Start-up failed: the game thread could not be started.");
        return 0;
    }
    return 1;
}

uint32_t CServerCore::GameThreadMain()
{
    CGameTaskList* list = m_gameTasks.get();
    // The minimal start-up initialises the list on its own thread already; tasks it holds stay.
    if (list->Head() == nullptr)
        list->Init();
    list->SetRunning(true);
    while (m_stopFlag.load(std::memory_order_acquire) == 0) {
        if (CGameCallQueue* queue = g_pGameCallQueue.load(std::memory_order_acquire))
            queue->Drain();
        list->RunFrame();
    }
    list->ShutDown();
    // The pause lets what the remaining tasks started outside the list settle before they are
    // deleted; with nothing left but the sentinels there is nothing to wait for.
    bool onlySentinels = list->Head() != nullptr && list->Head()->next == list->Tail();
    if (!onlySentinels && m_shutDownPauseMs > 0)
        plat::Sleep(m_shutDownPauseMs);
    list->DeleteAll();
    list->SetRunning(false);
    return 0;
}

void CServerCore::StopMainLoop()
{
    if (!m_gameThread.IsStarted())
        return;
    m_stopFlag.store(1, std::memory_order_release);
    m_gameThread.Join();
}

void CServerCore::ShutDown()
{
    // The game thread is stopped first (StopMainLoop normally did it already): what follows frees
    // the texts and the pack that its tasks read.
    StopMainLoop();
    if (m_editorScratch && g_pEditorServices != nullptr)
        g_pEditorServices->FreeEditorScratch();
    m_editorScratch = false;
    // Queued calls are dropped unrun: their targets are going away.
    if (m_frameQueue) {
        m_frameQueue->Discard();
        m_frameQueue.reset();
    }
    if (m_gameQueue) {
        m_gameQueue->Discard();
        m_gameQueue.reset();
    }
    if (m_uiQueue) {
        m_uiQueue->Discard();
        m_uiQueue.reset();
    }
    // System textures and the room attribute cache: released here by their issues.
    ReleaseData();
    ReleaseFontAndBatches();
    if (m_gameTasks) {
        m_gameTasks->DeleteAll();
        m_gameTasks.reset();
    }
    ShutDownBase();
}
