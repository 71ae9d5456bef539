#include "app/GameCore.h"

#include "app/CpuFeatures.h"
#include "app/DisplayDevice.h"
#include "app/Input.h"
#include "app/MainFrame.h"
#include "app/Matrix.h"
#include "app/Projection.h"
#include "app/TaskList.h"
#include "app/ViewTransform.h"
#include "app/services/TextureCacheServices.h"
#include "data/SystemSettings.h"
#include "platform/window/WindowMessages.h"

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

// The input takes its devices back in the restore and reset slots and gives them up in the
// release slot.
int32_t CGameCore::RestoreDeviceResources()
{
    // The default-pool textures the release slot let go come back, or every caption, icon and
    // background would draw untextured from the next frame on.
    if (m_display != nullptr && g_pTextureCache != nullptr)
        g_pTextureCache->RestoreDefaultPool();
    if (m_input)
        m_input->Resume();
    return 1;
}

int32_t CGameCore::ResetDevice()
{
    if (m_input)
        m_input->Resume();
    if (m_display == nullptr || !m_display->ResetDevice())
        return 0;
    if (g_pTextureCache != nullptr)
        g_pTextureCache->RestoreDefaultPool();
    // A reset puts every transform back at its default: the projection goes on again.
    if (m_camera != nullptr)
        m_camera->Apply();
    return 1;
}

void CGameCore::ReleaseDeviceResources()
{
    if (m_input)
        m_input->Suspend();
    if (g_pTextureCache != nullptr)
        g_pTextureCache->ReleaseDefaultPool();
    if (m_display != nullptr)
        m_display->ReleaseRenderTargets();
}

void CGameCore::SetAppActive(int32_t flag)
{
    g_appActive.store(flag);
}

int32_t CGameCore::OnWindowMessage(uint32_t message, uintptr_t, intptr_t lParam)
{
    if (message == WM_SIZE && m_display != nullptr) {
        uint32_t size = static_cast<uint32_t>(lParam);
        m_display->FitWindowToClient(static_cast<int32_t>(size & 0xFFFF), static_cast<int32_t>(size >> 16));
    }
    return 1;
}

bool CGameCore::ApplyDisplayMode(const DisplayModeBlock& mode, int32_t fullScreen, int32_t vsync)
{
    if (m_display == nullptr)
        return false;
    plat::gfx::DisplayMode wanted { mode.width, mode.height, mode.refresh, static_cast<plat::gfx::Format>(mode.format) };
    bool changed = m_display->ChangeMode(wanted, fullScreen, vsync) != 0;
    // The change resets the device, also when it falls back: the projection goes on again.
    if (m_camera != nullptr)
        m_camera->Apply();
    return changed;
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

void CGameCore::RepositionWindow()
{
    if (m_display != nullptr)
        m_display->RepositionWindow();
}

int32_t CGameCore::StartUpBase(int32_t width, int32_t height)
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr)
        m_directory = buffer;
    StartMatrixFunctions();
    // The input on the frame window's devices (a missing device leaves its state at zero).
    m_input = std::make_unique<CInput>();
    m_input->Init();
    g_inputMessageHook = InputMessageHook;
    m_viewTransform = std::make_unique<CViewTransform>();
    g_pViewTransform = m_viewTransform.get();
    m_camera = std::make_unique<CProjection>();
    g_pCamera = m_camera.get();
    m_camera->SetPerspective(0.785398f, static_cast<float>(height) / static_cast<float>(width), 10.0f, 3000.0f);
    if (g_makeTextureCache != nullptr) {
        m_textureCache.reset(g_makeTextureCache());
        g_pTextureCache = m_textureCache.get();
    }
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
    // The cache's textures were released by their owners; what is left is only forgotten.
    if (m_textureCache) {
        m_textureCache->DropAll();
        if (g_pTextureCache == m_textureCache.get())
            g_pTextureCache = nullptr;
        m_textureCache.reset();
    }
    if (m_viewTransform) {
        if (g_pViewTransform == m_viewTransform.get())
            g_pViewTransform = nullptr;
        m_viewTransform.reset();
    }
    if (m_camera) {
        if (g_pCamera == m_camera.get())
            g_pCamera = nullptr;
        m_camera.reset();
    }
    if (m_input) {
        if (g_inputMessageHook == InputMessageHook)
            g_inputMessageHook = nullptr;
        m_input->ReleaseAll();
        m_input.reset();
    }
    if (m_display) {
        m_display->ReleaseAll();
        m_display.reset();
    }
    if (m_matrixFunctions) {
        FreeMatrixScratch();
        m_matrixFunctions = false;
    }
}
