#include "app/GameCore.h"

#include "app/CpuFeatures.h"
#include "app/Matrix.h"
#include "app/SystemSettings.h"
#include "app/TaskList.h"

#include <unistd.h>

CGameCore* g_pGameCore = nullptr;
std::atomic<int32_t> g_appActive { 1 };
std::atomic<bool> g_modalRenderThreadRunning { false };

CGameCore::CGameCore()
{
    g_pGameCore = this;
}

CGameCore::~CGameCore()
{
    ShutDownBase();
    if (g_pGameCore == this)
        g_pGameCore = nullptr;
}

// The display device, input and texture cache come with the display issue; until then there are
// no device resources to release or re-create, and a device cannot be reset.
int32_t CGameCore::RestoreDeviceResources()
{
    return 1;
}

int32_t CGameCore::ResetDevice()
{
    return 0;
}

void CGameCore::ReleaseDeviceResources() { }

void CGameCore::SetAppActive(int32_t flag)
{
    g_appActive.store(flag);
}

int32_t CGameCore::OnWindowMessage(uint32_t, uintptr_t, intptr_t)
{
    // WM_SIZE reaches the display device once it exists.
    return 1;
}

bool CGameCore::ApplyDisplayMode(const DisplayModeBlock&, int32_t, int32_t)
{
    // Without a display device no mode can be set; the request ends in the failure note.
    return false;
}

void CGameCore::StoreDisplayMode(const DisplayModeBlock& mode, int32_t fullScreen, int32_t vsync)
{
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard lock(settings.lock);
    settings.width = static_cast<int32_t>(mode.width);
    settings.height = static_cast<int32_t>(mode.height);
    settings.refresh = static_cast<int32_t>(mode.refresh);
    settings.format = static_cast<int32_t>(mode.format);
    settings.fullScreen = fullScreen;
    settings.vsync = vsync;
    settings.Save();
}

void CGameCore::RepositionWindow() { }

int32_t CGameCore::StartUpBase(int32_t, int32_t)
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr)
        m_directory = buffer;
    StartMatrixFunctions();
    // Input, view transform, camera (fov 0.785398, aspect 600/800, near 10, far 3000) and the
    // texture cache are made here by the display issue.
    MakeRenderTaskList();
    return 1;
}

void CGameCore::StartMatrixFunctions()
{
    GetCpuFeatures().Probe();
    InitMatrixFunctions();
    m_matrixFunctions = true;
}

void CGameCore::MakeRenderTaskList()
{
    m_renderTasks = std::make_unique<CTaskList>();
    g_pRenderTaskList = m_renderTasks.get();
    m_renderTasks->Init();
}

void CGameCore::ShutDownBase()
{
    if (m_renderTasks) {
        m_renderTasks->DeleteAll();
        if (g_pRenderTaskList == m_renderTasks.get())
            g_pRenderTaskList = nullptr;
        m_renderTasks.reset();
    }
    if (m_matrixFunctions) {
        FreeMatrixScratch();
        m_matrixFunctions = false;
    }
}
