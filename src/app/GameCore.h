#pragma once
// The base of the server core: the display-side services (display device, input, camera, view
// transform, texture cache) and the render task list, with the device-loss hooks that the render
// loop calls.
#include "app/FrameCalls.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CTaskList;
class CDisplayDevice;
class CInput;
class CProjection;
class CViewTransform;
class ITextureCache;

class CGameCore {
public:
    CGameCore();
    virtual ~CGameCore();
    CGameCore(const CGameCore&) = delete;
    CGameCore& operator=(const CGameCore&) = delete;

    // Re-creates the default-pool resources after a device reset; 1 on success.
    virtual int32_t RestoreDeviceResources();
    // Resets a lost device; 1 when the device came back.
    virtual int32_t ResetDevice();
    // Releases the default-pool resources before a reset or a mode change.
    virtual void ReleaseDeviceResources();
    virtual void SetAppActive(int32_t flag);

    // The frame window's messages: WM_SIZE (5) gives the display device the new client size.
    int32_t OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The display device's part of a display-mode request: sets the mode; false when it could not.
    virtual bool ApplyDisplayMode(const DisplayModeBlock& mode, int32_t fullScreen, int32_t vsync);
    // Keeps an applied mode in the settings and saves them.
    virtual void StoreDisplayMode(const DisplayModeBlock& mode, int32_t fullScreen, int32_t vsync);
    // Moves the window to suit the new mode.
    virtual void RepositionWindow();

    CTaskList* GetRenderTaskList() const { return m_renderTasks.get(); }
    CDisplayDevice* GetDisplayDevice() const { return m_display.get(); }
    const std::string& GetDirectory() const { return m_directory; }

protected:
    // The display-side start-up (width and height of the client area): the input, the view
    // transform, the camera, the texture cache and the render list.
    int32_t StartUpBase(int32_t width, int32_t height);
    // Probes the processor and chooses the matrix function set.
    void StartMatrixFunctions();
    // Makes, registers and initialises the render task list.
    void MakeRenderTaskList();
    void ShutDownBase();

    std::string m_directory;
    std::unique_ptr<CDisplayDevice> m_display;
    std::unique_ptr<CInput> m_input;
    std::unique_ptr<CViewTransform> m_viewTransform;
    std::unique_ptr<CProjection> m_camera;
    std::unique_ptr<ITextureCache> m_textureCache;
    std::unique_ptr<CTaskList> m_renderTasks;
    bool m_matrixFunctions = false;
};

// The running core, set by the constructor and cleared by the destructor.
extern CGameCore* g_pGameCore;
// The application-active value (last WM_ACTIVATEAPP) and whether the modal render thread runs;
// the frame queue's display-mode handler reads both.
extern std::atomic<int32_t> g_appActive;
extern std::atomic<bool> g_modalRenderThreadRunning;
