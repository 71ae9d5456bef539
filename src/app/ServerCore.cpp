#include "app/ServerCore.h"

#include "app/DisplayDevice.h"
#include "app/DisplayModeList.h"
#include "app/Projection.h"
#include "app/SplashWindow.h"
#include "app/SystemTextures.h"
#include "app/TextInputManager.h"
#include "app/services/EditorServices.h"
#include "app/services/GameServices.h"
#include "app/services/UiServices.h"
#include "app/startup/BootScreen.h"
#include "app/startup/BootSteps.h"
#include "app/startup/CreditLine.h"
#include "app/startup/DebugTask.h"
#include "app/startup/LogoTask.h"
#include "app/startup/VsyncTask.h"
#include "data/PackArchive.h"
#include "data/ProfileSettings.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/FontTextureSource.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadBatch.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/window/WindowSystem.h"

#include "platform/CRand.h"

#include <unistd.h>

CServerCore* g_pServerCore = nullptr;

CServerCore::CServerCore()
{
    g_pServerCore = this;
    // The shared runtime generator serves room variants, gimmicks and field objects before any network
    // hub exists; it must not repeat from run to run. A failing source leaves the runtime's own seed.
    plat::SeedRandFromSystem();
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
    if (!profile.Read(m_directory)) {
        SetErrorText(profile.GetRefusal());
        return 0;
    }
    m_port = profile.port;
    m_portRead = profile.portRead;
    m_safeMode = profile.safeMode;
    return 1;
}

int32_t CServerCore::Start()
{
    if (!ReadDirectoryAndProfile())
        return 0;
    return StartUp();
}

int32_t CServerCore::StartHeadless(int32_t slot)
{
    m_commandLineAreaGiven = 1;
    m_commandLineArea = slot;
    if (!ReadDirectoryAndProfile())
        return 0;
    return StartUpHeadless();
}

int32_t CServerCore::StartUp()
{
    // The operator program's start-up in its fixed order; the first step that fails ends it, having
    // set its own failure text.
    static constexpr StartStep kSteps[] = {
        &CServerCore::StartTextsAndPort,     // texts (result untested), PORT (text 0)
        &CServerCore::StartDisplay,          // display device, mode, base, targets (texts 1 and 2)
        &CServerCore::StartPackAndLists,     // pack (4, 5, 6), item and enemy lists (7, 8), NG words (9)
        &CServerCore::StartDrawing,          // system textures (10), font pages, batchers (11, 12)
        &CServerCore::MakeGameTaskList,      // its Init runs on the game thread
        &CServerCore::MakeQueues,            // frame, game and UI queues, in this order
        &CServerCore::AllocEditorScratch,
        &CServerCore::InstallTextInput,
        &CServerCore::MakeFirstRenderTasks,
        &CServerCore::StartGameThread,
    };
    return RunStartSteps(kSteps);
}

int32_t CServerCore::RunStartSteps(std::span<const StartStep> steps)
{
    for (StartStep step : steps)
        if (!(this->*step)())
            return 0;
    return 1;
}

int32_t CServerCore::MakeGameTaskList()
{
    m_gameTasks = std::make_unique<CGameTaskList>();
    return 1;
}

int32_t CServerCore::AllocEditorScratch()
{
    if (g_pEditorServices != nullptr)
        m_editorScratch = g_pEditorServices->AllocEditorScratch();
    return 1;
}

int32_t CServerCore::InstallTextInput()
{
    // The text input manager takes the frame window's messages, and the input method starts
    // switched off.
    GetTextInputManager().InstallOnFrameWindow();
    return 1;
}

int32_t CServerCore::StartDisplay()
{
    plat::gfx::DisplayMode mode {};
    int32_t fullScreen = 0, vsync = 0;
    if (!CreateDisplayDevice())
        return 0;
    ReadStoredMode(&mode, &fullScreen, &vsync);
    if (!SetDisplayMode(mode, fullScreen, vsync))
        return 0;
    // The display-side base, always for the 800 x 600 layout.
    StartUpBase(800, 600);
    if (!CreateMapTarget())
        return 0;
    SetFixedProjection();
    return 1;
}

int32_t CServerCore::CreateDisplayDevice()
{
    // The display device on the frame window, then the mode list.
    m_display = std::make_unique<CDisplayDevice>();
    m_display->ClearPointers();
    if (!m_display->Init(g_pWindowSystem, nullptr)) {
        SetErrorTextNumber(TEXT_NO_DISPLAY_MODE);
        return 0;
    }
    m_displayModes = std::make_unique<CDisplayModeList>();
    return 1;
}

void CServerCore::ReadStoredMode(plat::gfx::DisplayMode* mode, int32_t* fullScreen, int32_t* vsync)
{
    using plat::gfx::Format;
    {
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard lock(settings.lock);
        settings.SetDirectory(m_directory);
        settings.Load();
        *mode = { static_cast<uint32_t>(settings.width), static_cast<uint32_t>(settings.height),
                  static_cast<uint32_t>(settings.refresh), static_cast<Format>(settings.format) };
        *fullScreen = settings.fullScreen;
        *vsync = settings.vsync;
    }
    if (m_safeMode) {
        mode->width = 800;
        mode->height = 600;
    }
}

int32_t CServerCore::CreateMapTarget()
{
    using plat::gfx::Format;
    // The off-screen target the map panels draw into.
    if (!m_display->CreateOffscreenTarget(512, 512, Format::R5G6B5) &&
        !m_display->CreateOffscreenTarget(512, 512, Format::X8R8G8B8)) {
        SetErrorTextNumber(TEXT_NO_WINDOW_OR_TEXTURE);
        return 0;
    }
    return 1;
}

void CServerCore::SetFixedProjection()
{
    // The projection that stays for the program's life.
    if (g_pCamera != nullptr) {
        g_pCamera->SetPerspective(0.785398f, 0.75f, 5.0f, 2000.0f);
        g_pCamera->Apply();
    }
}

int32_t CServerCore::SetDisplayMode(const plat::gfx::DisplayMode& mode, int32_t fullScreen, int32_t vsync)
{
    const plat::gfx::DisplayMode safe { 800, 600, 0, plat::gfx::Format::R5G6B5 };
    if (!fullScreen) {
        if (m_display->CreateDevice(mode, 0, vsync))
            return 1;
        plat::gfx::DisplayMode desktop {};
        m_display->d3d->GetDisplayMode(&desktop);
        if (m_display->CreateDevice(desktop, 0, vsync))
            return 1;
        // The operator decides whether to go on in full screen; "no" ends the start without a box.
        CloseSplashWindow();
        const char* question = GetText(TEXT_NO_WINDOW_OR_TEXTURE);
        std::string text = question != nullptr ? question : DescribeText(TEXT_NO_WINDOW_OR_TEXTURE);
        int32_t answer = g_pWindowSystem != nullptr
            ? g_pWindowSystem->MessageBox(text, "VELDRAN", MB_YESNO | MB_ICONQUESTION)
            : IDNO;
        if (answer != IDYES)
            return 0;
    }
    if (m_display->CreateDevice(mode, 1, vsync) || m_display->CreateDevice(safe, 1, vsync))
        return 1;
    SetErrorTextNumber(TEXT_NO_DISPLAY_MODE);
    return 0;
}

int32_t CServerCore::StartDrawing()
{
    GetSystemTextures().Load(m_pack.get());
    m_systemTextures = true;
    return MakeFontAndBatches();
}

int32_t CServerCore::MakeFirstRenderTasks()
{
    // In this order: the window manager task, VSYNC, GETKEY, the credit line, the logo, then the
    // pending-timeout task of the game.
    if (g_pUiServices != nullptr)
        g_pUiServices->CreateWindowManagerTask();
    CreateVsyncTask();
    CreateDebugTask(CTaskDebug::kGetKeyId);
    CreateCreditLineTask();
    CreateLogoTask();
    if (g_pGameServices != nullptr)
        g_pGameServices->CreatePendingTimeoutTask();
    return 1;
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
    // The operator program's steps that need no display, then the boot screen's work without the
    // screen; the first step that fails ends the start, having set its own failure text.
    static constexpr StartStep kSteps[] = {
        &CServerCore::StartTextsAndPort,  // texts, PORT (text 0)
        &CServerCore::CheckHeadlessTexts, // data/text.bin sound, as every later failure is told by it
        &CServerCore::RunHeadlessChecks,  // settings (18, 19), save digests, data files (16, 17)
        &CServerCore::StartPackAndLists,  // pack (4, 5, 6), item and enemy lists (7, 8), NG words (9)
        &CServerCore::RunHeadlessSlotPasses, // migration and the hall of fame, which read the pack
        &CServerCore::MakeQueues,
        &CServerCore::StartGameThread,
    };
    return RunStartSteps(kSteps);
}

int32_t CServerCore::RunHeadlessChecks()
{
    // The stop saves system.dat and gamekif.dat from these settings and the area's visitor file is
    // read only once gamekif.dat says it was written: unread or damaged, they would cost the visits
    // and the other slots' digests, so a damaged system.dat ends the start before anything is written.
    CSystemSettings& settings = GetSystemSettings();
    {
        plat::LockGuard lock(settings.lock);
        settings.SetDirectory(m_directory);
    }
    std::string failure;
    const BootMessageSink keep = [&failure](const std::string& text, const std::string& file) {
        if (failure.empty())
            failure = file.empty() ? text : text + " (" + file + ")";
    };
    if (!CheckSettingsFile(keep)) {
        SetErrorText(failure);
        return 0;
    }
    saveDigestFailed.store(CheckSaveFileDigests(), std::memory_order_release);
    // The data files are checked before the pack is read, so a changed pack is refused by name.
    if (!CheckInstalledDataFiles(this, keep)) {
        SetErrorText(failure);
        return 0;
    }
    return 1;
}

int32_t CServerCore::RunHeadlessSlotPasses()
{
    // Before the game thread starts nothing else touches the save slots.
    RunSaveSlotPasses(g_pGameServices);
    return 1;
}

int32_t CServerCore::MakeQueues()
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
    return 1;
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
    // A boot loader still at work reads the texts, the pack and the settings freed below.
    JoinBootLoaders();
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
    if (m_systemTextures) {
        GetSystemTextures().Release();
        m_systemTextures = false;
    }
    // The room attribute cache is cleared here by its part.
    ReleaseData();
    ReleaseFontAndBatches();
    if (m_gameTasks) {
        m_gameTasks->DeleteAll();
        m_gameTasks.reset();
    }
    m_displayModes.reset();
    ShutDownBase();
}
