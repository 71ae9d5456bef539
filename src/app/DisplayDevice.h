#pragma once
// The program's one graphics device and the window it presents into: creation in full screen or
// in a window from the stored mode, reset after a loss, mode changes, present, and the render
// targets (back buffer, 16-bit depth surface, a 512x512 off-screen texture the map panels draw
// into). The device pointer is process-wide: every drawing part uses it.
#include "platform/gfx/Adapter.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class IWindowSystem;

class CDisplayDevice {
public:
    // Styles of the frame window in the two modes, as the window system knows them.
    static constexpr uint32_t kWindowedStyle = 0x12CA0000;
    static constexpr uint32_t kFullScreenStyle = 0x90080000;
    static constexpr uint32_t kWindowedExStyle = 0x200;
    static constexpr uint32_t kFullScreenExStyle = 0x8;

    CDisplayDevice();
    virtual ~CDisplayDevice();
    CDisplayDevice(const CDisplayDevice&) = delete;
    CDisplayDevice& operator=(const CDisplayDevice&) = delete;

    // Forgets every device object (without releasing it) and clears the process-wide device.
    void ClearPointers();
    // Reads the screen size and the adapter's modes (R5G6B5 first, then X8R8G8B8); 0 when there
    // is no graphics backend.
    int32_t Init(IWindowSystem* window, void* instance);
    int32_t CreateDevice(const plat::gfx::DisplayMode& mode, int32_t fullScreenFlag, int32_t vsyncFlag);
    int32_t ResetDevice();
    // Releases the render targets when the device is not usable (lost or waiting for a reset).
    void ReleaseRenderTargets();
    int32_t ChangeMode(const plat::gfx::DisplayMode& mode, int32_t fullScreenFlag, int32_t vsyncFlag);
    void RepositionWindow();
    void Present();
    int32_t CreateOffscreenTarget(uint32_t width, uint32_t height, plat::gfx::Format format);
    void SelectOffscreenTarget();
    void SelectBackBuffer();
    int32_t CreateDepthSurface();
    void ReleaseDepthSurface();
    // Sets the viewport for the mode and gives it to the device.
    void UpdateViewport();
    // Keeps the client area at the mode size when the system changed it.
    void FitWindowToClient(int32_t clientWidth, int32_t clientHeight);
    void ReleaseAll();

    // Read directly by the interface.
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t modeWidth = 0, modeHeight = 0;
    void* instance = nullptr;
    IWindowSystem* window = nullptr;
    int32_t fullScreen = 0;
    plat::gfx::PresentParams presentParams;
    int32_t vsync = 1;
    // Cleared by the interface when it drops the depth surface: later resets make none.
    int32_t depthSurfaceFlag = 1;
    std::unique_ptr<plat::gfx::Adapter> d3d;
    plat::gfx::Viewport viewport { 0, 0, 0, 0, 0.0f, 1.0f };
    plat::gfx::Surface* backBuffer = nullptr;
    plat::gfx::Surface* depthSurface = nullptr;
    plat::gfx::Texture* offscreenTexture = nullptr;
    plat::gfx::Surface* offscreenSurface = nullptr;
    int32_t offscreenFlag = 0;
    uint32_t offscreenWidth = 0, offscreenHeight = 0;
    plat::gfx::Format offscreenFormat = plat::gfx::Format::Unknown;
    int32_t clientWidth = 0, clientHeight = 0;
    std::vector<plat::gfx::DisplayMode> adapterModes;

private:
    void BuildPresentParams(uint32_t width, uint32_t height, plat::gfx::Format format);
    void ApplyWindowStyle();
    void ReleaseTargets();
    // Takes the back buffer, makes the depth surface when asked, sets the viewport.
    int32_t TakeTargets();
};

// The display device and its graphics device; null while there is none.
extern CDisplayDevice* g_pDisplayDevice;
extern plat::gfx::Device* g_pD3DDevice;
