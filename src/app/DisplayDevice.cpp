/*
 * Creates and keeps the single graphics device and its render targets, and publishes the device
 * through g_pD3DDevice and to the drawing code. Init must run first: it makes the adapter and
 * lists its modes. CreateDevice then builds present parameters from a mode, styles the window, and
 * takes the back buffer, depth surface and viewport. ResetDevice and ChangeMode reset the existing
 * device and then remake the off-screen texture and retake the targets. depthSurfaceFlag and
 * offscreenFlag decide which targets come back.
 */
#include "app/DisplayDevice.h"

#include "draw/DrawingDevice.h"
#include "platform/window/WindowSystem.h"

using plat::gfx::DeviceType;
using plat::gfx::DisplayMode;
using plat::gfx::Format;
using plat::gfx::Result;

CDisplayDevice* g_pDisplayDevice = nullptr;
plat::gfx::Device* g_pD3DDevice = nullptr;

namespace {

// Releases and nulls the pointer, so calling it again on the same field does nothing.
template <typename T>
void ReleaseObject(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

} // namespace

CDisplayDevice::CDisplayDevice()
{
    g_pDisplayDevice = this;
}

CDisplayDevice::~CDisplayDevice()
{
    ReleaseAll();
    if (g_pDisplayDevice == this)
        g_pDisplayDevice = nullptr;
}

void CDisplayDevice::ClearPointers()
{
    // Pointers are dropped without Release. offscreenFlag is cleared so that no later reset
    // remakes the off-screen texture.
    backBuffer = nullptr;
    depthSurface = nullptr;
    offscreenTexture = nullptr;
    offscreenSurface = nullptr;
    g_pD3DDevice = nullptr;
    offscreenFlag = 0;
}

int32_t CDisplayDevice::Init(IWindowSystem* windowSystem, void* instanceHandle)
{
    window = windowSystem;
    instance = instanceHandle;
    if (window == nullptr || !window->GetGfxBackend())
        return 0;
    d3d = std::make_unique<plat::gfx::Adapter>(window->GetGfxBackend());
    window->GetScreenSize(&screenWidth, &screenHeight);
    adapterModes.clear();
    // Modes are appended per format in this order, so adapterModes lists every R5G6B5 mode before
    // any X8R8G8B8 one. The list is cleared first so that a second Init does not repeat entries.
    for (Format format : { Format::R5G6B5, Format::X8R8G8B8 }) {
        uint32_t count = d3d->GetModeCount(format);
        for (uint32_t i = 0; i < count; ++i) {
            DisplayMode mode;
            if (plat::gfx::Succeeded(d3d->EnumMode(format, i, &mode)))
                adapterModes.push_back(mode);
        }
    }
    window->GetClientSize(&clientWidth, &clientHeight);
    return 1;
}

void CDisplayDevice::BuildPresentParams(uint32_t width, uint32_t height, Format format)
{
    presentParams = plat::gfx::PresentParams {};
    presentParams.backBufferWidth = width;
    presentParams.backBufferHeight = height;
    presentParams.backBufferFormat = format;
    presentParams.backBufferCount = 1;
    // The device is windowed unless fullScreen is set. There is no automatic depth buffer, because
    // CreateDepthSurface makes and sets the depth surface itself.
    presentParams.windowed = fullScreen == 0;
    presentParams.enableAutoDepthStencil = false;
    presentParams.lockableBackBuffer = true;
    presentParams.refreshRate = 0;
    presentParams.vsync = vsync != 0;
}

void CDisplayDevice::ApplyWindowStyle()
{
    if (window == nullptr)
        return;
    if (fullScreen) {
        window->SetFullScreenStyle(true);
    } else {
        window->SetFullScreenStyle(false);
        // In a window the client area is set to the mode size. In both cases the client size is
        // then read back into clientWidth and clientHeight.
        window->SetClientSize(modeWidth, modeHeight);
    }
    window->GetClientSize(&clientWidth, &clientHeight);
}

int32_t CDisplayDevice::CreateDevice(const DisplayMode& mode, int32_t fullScreenFlag, int32_t vsyncFlag)
{
    // A device left from a failed attempt (its depth surface could not be made) goes first, so a
    // fallback never leaves two devices behind.
    ReleaseTargets();
    // The drawing code is detached before the release, so it is not left holding the released
    // device.
    if (g_pD3DDevice != nullptr && GetDrawingDevice() == g_pD3DDevice)
        SetDrawingDevice(nullptr);
    ReleaseObject(g_pD3DDevice);
    modeWidth = static_cast<int32_t>(mode.width);
    modeHeight = static_cast<int32_t>(mode.height);
    fullScreen = fullScreenFlag;
    vsync = vsyncFlag;
    BuildPresentParams(mode.width, mode.height, mode.format);
    ApplyWindowStyle();
    if (!d3d)
        return 0;
    plat::gfx::Device* device = nullptr;
    // Each attempt gets a copy, and the copy is refilled before the retry, so the software attempt
    // starts from the stored parameters whatever the first call left in it. Hardware vertex
    // processing is tried first and software second.
    plat::gfx::PresentParams params = presentParams;
    Result r = d3d->CreateDevice(DeviceType::Hal,
                                 plat::gfx::kCreateHardwareVertexProcessing | plat::gfx::kCreateMultithreaded, params,
                                 &device);
    if (plat::gfx::Failed(r)) {
        params = presentParams;
        r = d3d->CreateDevice(DeviceType::Hal,
                              plat::gfx::kCreateSoftwareVertexProcessing | plat::gfx::kCreateMultithreaded, params,
                              &device);
    }
    if (plat::gfx::Failed(r))
        return 0;
    presentParams = params;
    g_pD3DDevice = device;
    // The batches and the font draw with the same device.
    SetDrawingDevice(device);
    // Returns 0 when the device exists but its back buffer or depth surface could not be taken.
    // The next CreateDevice releases that device first.
    return TakeTargets();
}

int32_t CDisplayDevice::TakeTargets()
{
    if (g_pD3DDevice == nullptr)
        return 0;
    ReleaseObject(backBuffer);
    if (plat::gfx::Failed(g_pD3DDevice->GetRenderTarget(0, &backBuffer)))
        return 0;
    if (depthSurfaceFlag && !CreateDepthSurface())
        return 0;
    UpdateViewport();
    return 1;
}

int32_t CDisplayDevice::ResetDevice()
{
    if (g_pD3DDevice == nullptr)
        return 0;
    plat::gfx::PresentParams params = presentParams;
    // On a failed reset, targets are released only if the device reports itself unusable. Full
    // screen gives up there, while a window retries once with the desktop's format.
    if (plat::gfx::Failed(g_pD3DDevice->Reset(params))) {
        ReleaseRenderTargets();
        if (fullScreen)
            return 0;
        DisplayMode desktop {};
        d3d->GetDisplayMode(&desktop);
        presentParams.backBufferFormat = desktop.format;
        params = presentParams;
        if (plat::gfx::Failed(g_pD3DDevice->Reset(params))) {
            if (window != nullptr)
                window->MessageBox("Unable to load properly at set resolution", "VELDRAN", MB_OK);
            return 0;
        }
    }
    presentParams = params;
    ApplyWindowStyle();
    // The off-screen texture is remade with its recorded size and format when one existed before
    // the reset.
    if (offscreenFlag && !CreateOffscreenTarget(offscreenWidth, offscreenHeight, offscreenFormat))
        return 0;
    return TakeTargets();
}

void CDisplayDevice::ReleaseTargets()
{
    ReleaseObject(offscreenSurface);
    ReleaseObject(offscreenTexture);
    ReleaseObject(depthSurface);
    ReleaseObject(backBuffer);
}

void CDisplayDevice::ReleaseRenderTargets()
{
    // Nothing is released while the device reports Ok, so targets are dropped only for a lost or
    // not-yet-reset device.
    if (g_pD3DDevice == nullptr || g_pD3DDevice->TestCooperativeLevel() == Result::Ok)
        return;
    ReleaseTargets();
}

int32_t CDisplayDevice::ChangeMode(const DisplayMode& mode, int32_t fullScreenFlag, int32_t vsyncFlag)
{
    if (g_pD3DDevice == nullptr)
        return 0;
    int32_t oldFullScreen = fullScreen, oldVsync = vsync, oldWidth = modeWidth, oldHeight = modeHeight;
    int32_t result = 1;
    modeWidth = static_cast<int32_t>(mode.width);
    modeHeight = static_cast<int32_t>(mode.height);
    fullScreen = fullScreenFlag;
    vsync = vsyncFlag;
    BuildPresentParams(mode.width, mode.height, mode.format);
    // Targets are released before the reset and taken again by TakeTargets afterwards.
    ReleaseTargets();
    ApplyWindowStyle();
    plat::gfx::PresentParams params = presentParams;
    if (plat::gfx::Failed(g_pD3DDevice->Reset(params))) {
        // A failed reset restores the old flags and size and resets with them: R5G6B5 at the old
        // size in full screen, otherwise the desktop's size and format. The call then returns 0
        // even when this fallback succeeds.
        result = 0;
        fullScreen = oldFullScreen;
        vsync = oldVsync;
        modeWidth = oldWidth;
        modeHeight = oldHeight;
        if (oldFullScreen) {
            BuildPresentParams(static_cast<uint32_t>(modeWidth), static_cast<uint32_t>(modeHeight), Format::R5G6B5);
        } else {
            DisplayMode desktop {};
            d3d->GetDisplayMode(&desktop);
            BuildPresentParams(desktop.width, desktop.height, desktop.format);
        }
        params = presentParams;
        if (plat::gfx::Failed(g_pD3DDevice->Reset(params)))
            return 0;
    }
    presentParams = params;
    // The map panels' target comes back in R5G6B5, else X8R8G8B8, as at start-up.
    if (offscreenFlag && !CreateOffscreenTarget(offscreenWidth, offscreenHeight, Format::R5G6B5))
        CreateOffscreenTarget(offscreenWidth, offscreenHeight, Format::X8R8G8B8);
    if (!TakeTargets())
        return 0;
    return result;
}

void CDisplayDevice::RepositionWindow()
{
    if (fullScreen)
        return;
    ApplyWindowStyle();
    UpdateViewport();
}

void CDisplayDevice::Present()
{
    if (g_pD3DDevice == nullptr)
        return;
    if (fullScreen) {
        g_pD3DDevice->Present(nullptr, nullptr);
    } else {
        // In a window only the top-left mode-sized rectangle of the back buffer is presented, to
        // the same place in the client area. Full screen presents the whole buffer.
        plat::gfx::Rect rect { 0, 0, modeWidth, modeHeight };
        g_pD3DDevice->Present(&rect, &rect);
    }
}

int32_t CDisplayDevice::CreateOffscreenTarget(uint32_t width, uint32_t height, Format format)
{
    ReleaseObject(offscreenSurface);
    ReleaseObject(offscreenTexture);
    if (g_pD3DDevice == nullptr)
        return 0;
    if (plat::gfx::Failed(g_pD3DDevice->CreateTexture(width, height, 1, plat::gfx::kUsageRenderTarget, format,
                                                       plat::gfx::Pool::Default, &offscreenTexture)))
        return 0;
    if (plat::gfx::Failed(offscreenTexture->GetSurfaceLevel(0, &offscreenSurface))) {
        ReleaseObject(offscreenTexture);
        return 0;
    }
    // Size and format are recorded, and the flag set, only once both the texture and its surface
    // exist, so resets and mode changes can remake them.
    offscreenWidth = width;
    offscreenHeight = height;
    offscreenFormat = format;
    offscreenFlag = 1;
    return 1;
}

void CDisplayDevice::SelectOffscreenTarget()
{
    if (g_pD3DDevice != nullptr && offscreenSurface != nullptr)
        g_pD3DDevice->SetRenderTarget(0, offscreenSurface);
}

void CDisplayDevice::SelectBackBuffer()
{
    if (g_pD3DDevice != nullptr && backBuffer != nullptr)
        g_pD3DDevice->SetRenderTarget(0, backBuffer);
}

int32_t CDisplayDevice::CreateDepthSurface()
{
    ReleaseObject(depthSurface);
    if (g_pD3DDevice == nullptr)
        return 0;
    // The D16 depth surface matches the mode size, not the client size, and is attached to the
    // device at once.
    if (plat::gfx::Failed(g_pD3DDevice->CreateDepthStencilSurface(static_cast<uint32_t>(modeWidth),
                                                                   static_cast<uint32_t>(modeHeight), Format::D16,
                                                                   &depthSurface)))
        return 0;
    g_pD3DDevice->SetDepthStencilSurface(depthSurface);
    return 1;
}

void CDisplayDevice::ReleaseDepthSurface()
{
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetDepthStencilSurface(nullptr);
    ReleaseObject(depthSurface);
}

void CDisplayDevice::UpdateViewport()
{
    viewport.x = 0;
    viewport.y = 0;
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    // In full screen, or with no window, the viewport takes the mode size. In a window it takes
    // the client size, read again here: a 1024x768 mode with a 1000x740 client gives a 1000x740
    // viewport.
    if (fullScreen || window == nullptr) {
        viewport.width = static_cast<uint32_t>(modeWidth);
        viewport.height = static_cast<uint32_t>(modeHeight);
    } else {
        window->GetClientSize(&clientWidth, &clientHeight);
        viewport.width = static_cast<uint32_t>(clientWidth);
        viewport.height = static_cast<uint32_t>(clientHeight);
    }
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetViewport(&viewport);
}

void CDisplayDevice::FitWindowToClient(int32_t width, int32_t height)
{
    // Does nothing in full screen or when the reported size already equals the mode size. The
    // arguments serve only this check; the window is always sized to the mode.
    if (fullScreen || window == nullptr || (width == modeWidth && height == modeHeight))
        return;
    window->SetClientSize(modeWidth, modeHeight);
    window->GetClientSize(&clientWidth, &clientHeight);
}

void CDisplayDevice::ReleaseAll()
{
    ReleaseTargets();
    if (GetDrawingDevice() == g_pD3DDevice)
        SetDrawingDevice(nullptr);
    ReleaseObject(g_pD3DDevice);
    d3d.reset();
}
