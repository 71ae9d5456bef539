/*
 * Implements IWindowSystem and a graphics Backend on SDL2, covering one hidden, fixed-size frame
 * window with its SdlPresenter, a splash window, message boxes, the clipboard and display modes.
 * PumpEvents, run on the thread that built the object, polls SDL and turns window, key, text and
 * mouse events into WindowMessage entries. PeekMessage drains these in order from a queue guarded
 * by m_mutex. All SDL video work stays on that thread: a Present or title change from another
 * thread is stored under the same mutex and applied by the next pump. Presents that did not wait
 * for the vertical blank are paced by m_pacer at the window's refresh rate.
 */
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPresenter.h"

#include "platform/Cp932.h"
#include "platform/gfx/Backend.h"
#include "platform/gfx/FramePacer.h"
#include "platform/gfx/ImageIo.h"
#include "platform/gfx/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat::sdl {
namespace {

using plat::gfx::DisplayMode;
using plat::gfx::Format;
using plat::gfx::PresentParams;
using plat::gfx::Rect;
using plat::gfx::Surface;

class SdlWindowSystem;

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover both sides, so left Shift with right Ctrl gives
// kModShift | kModCtrl; other SDL modifiers are dropped.
uint32_t Modifiers(uint32_t sdlMods)
{
    return ((sdlMods & KMOD_SHIFT) != 0 ? kModShift : 0) | ((sdlMods & KMOD_CTRL) != 0 ? kModCtrl : 0) |
        ((sdlMods & KMOD_ALT) != 0 ? kModAlt : 0);
}

// Why no display could be used: none is named, or those named could not be opened (a DISPLAY
// left over from an ssh session that has ended, say), each named with its variable.
std::string NoDisplayText()
{
    // An empty variable counts as unset. With both set the text reads like: could not open display
    // ":0", named by DISPLAY, or Wayland display "wayland-0", named by WAYLAND_DISPLAY.
    std::string named;
    const char* x11 = std::getenv("DISPLAY");
    if (x11 != nullptr && *x11 != '\0')
        named = std::string("display \"") + x11 + "\", named by DISPLAY";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && *wayland != '\0')
        named += (named.empty() ? "" : ", or ") + std::string("Wayland display \"") + wayland
            + "\", named by WAYLAND_DISPLAY";
    if (named.empty())
        return "no display was found (neither DISPLAY nor WAYLAND_DISPLAY names one)";
    return "could not open " + named;
}

// The graphics side: display modes from SDL, presents through the frame window's presenter.
class SdlGfxBackend : public plat::gfx::Backend {
public:
    // Every override forwards to the owner, held by reference, where the main-thread rules are
    // kept.
    explicit SdlGfxBackend(SdlWindowSystem& owner) : m_owner(owner) { }
    std::vector<DisplayMode> EnumModes(Format format) override;
    DisplayMode GetDesktopMode() override;
    bool ApplyPresentParams(const PresentParams& params) override;
    void Present(const Surface& backBuffer, const Rect* src, const Rect* dst, bool vsync) override;

private:
    SdlWindowSystem& m_owner;
};

class SdlWindowSystem : public IWindowSystem {
public:
    // The constructing thread becomes the only one allowed to touch SDL's video; OnMainThread
    // compares against it.
    SdlWindowSystem() : m_mainThread(std::this_thread::get_id()) { }
    ~SdlWindowSystem() override;

    bool Init(std::string* error);

    std::shared_ptr<plat::gfx::Backend> GetGfxBackend() override { return m_gfx; }
    bool CreateFrameWindow(const std::string& title, int32_t clientWidth, int32_t clientHeight) override;
    void DestroyFrameWindow() override;
    void SetFrameWindowTitle(const std::string& title) override;
    bool FrameWindowExists() override { return m_window != nullptr; }
    void ShowFrameWindow() override;
    void HideFrameWindow() override;
    void SetFullScreenStyle(bool fullScreen) override;
    void SetClientSize(int32_t width, int32_t height) override;
    void GetClientSize(int32_t* width, int32_t* height) override;
    void GetScreenSize(int32_t* width, int32_t* height) override;
    void PumpEvents() override;
    bool PeekMessage(WindowMessage* out) override;
    void PostMessage(const WindowMessage& message) override;
    int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t type) override;
    void DisableScreenSaver() override { SDL_DisableScreenSaver(); }
    void KeepAwake() override { ++m_keepAwakeCalls; }
    // Silent: the program needs no sound device.
    void MessageBeep(uint32_t) override { }
    bool ShowSplash(const uint32_t* pixels, int32_t width, int32_t height) override;
    void CloseSplash() override;
    bool HasClipboardText() override { return SDL_HasClipboardText() == SDL_TRUE; }
    std::string GetClipboardText() override;
    void SetClipboardText(const std::string& cp932) override;
    void EmptyClipboard() override { SDL_SetClipboardText(""); }

    // The graphics side's work, on the main thread.
    std::vector<DisplayMode> Modes(Format format);
    DisplayMode Desktop();
    bool Apply(const PresentParams& params);
    void Present(const Surface& backBuffer, const Rect* src);

private:
    bool OnMainThread() const { return std::this_thread::get_id() == m_mainThread; }
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void TranslateKey(const SDL_KeyboardEvent& key);
    void TranslateWindowEvent(const SDL_WindowEvent& event);
    void ShowPending();
    // The display's refresh rate for the pacing of presents.
    void UpdateRefreshRate();
    void ApplyPendingTitle();
    void DrawSplash();

    std::thread::id m_mainThread;
    std::shared_ptr<SdlGfxBackend> m_gfx;
    SDL_Window* m_window = nullptr;
    SdlPresenter m_presenter;
    // Used by whichever thread presents, under the device's lock.
    plat::gfx::FramePacer m_pacer;
    bool m_fullScreen = false;
    bool m_vsync = true;
    SDL_Window* m_splash = nullptr;
    std::vector<uint32_t> m_splashPixels;
    int32_t m_splashWidth = 0, m_splashHeight = 0;
    int32_t m_keepAwakeCalls = 0;

    std::mutex m_mutex; // guards the message queue and the pending frame
    std::deque<WindowMessage> m_messages;
    // The last frame presented off the main thread, as packed ARGB pixels of m_pendingWidth by
    // m_pendingHeight. A newer one replaces it unshown, and ShowPending empties it.
    std::vector<uint32_t> m_pending;
    std::string m_pendingTitle; // UTF-8
    bool m_titlePending = false;
    int32_t m_pendingWidth = 0, m_pendingHeight = 0;
};

// SDL's modes carry no 16-bit depth of their own on most displays; the software device shows
// either back-buffer format, so every size is offered in both.
std::vector<DisplayMode> SdlGfxBackend::EnumModes(Format format) { return m_owner.Modes(format); }
DisplayMode SdlGfxBackend::GetDesktopMode() { return m_owner.Desktop(); }
bool SdlGfxBackend::ApplyPresentParams(const PresentParams& params) { return m_owner.Apply(params); }
// dst and the vsync flag are ignored: vsync comes from the present parameters through Apply, and
// placement from the presenter's scaling.
void SdlGfxBackend::Present(const Surface& backBuffer, const Rect* src, const Rect*, bool)
{
    m_owner.Present(backBuffer, src);
}

// Splash and frame window are destroyed before SDL_Quit, since their windows, renderer and texture
// belong to SDL's video.
SdlWindowSystem::~SdlWindowSystem()
{
    CloseSplash();
    DestroyFrameWindow();
    SDL_Quit();
}

// The hints are set before video starts, so they apply to every window and renderer made later.
// Linear scale quality smooths the renderer's logical-size scaling.
bool SdlWindowSystem::Init(std::string* error)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A window that loses focus in full screen stays as it is, as the program expects.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Window surfaces (the splash, and the frame where the renderer would only run a GL rasteriser
    // on the processor) go to the X server as they are, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A driver named in SDL_VIDEODRIVER changes both the error wording and whether a headless
    // driver is accepted.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool driverAsked = asked != nullptr && *asked != '\0';
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // With a named driver the failure is reported as SDL's own; otherwise it is reported as a
        // display problem naming DISPLAY and WAYLAND_DISPLAY. Either way SDL's error text follows.
        if (error != nullptr)
            *error = (driverAsked ? std::string("cannot start the video system") : NoDisplayText()) + ": "
                + SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to a driver that shows nothing, and the program would run
    // where nobody sees it; only an operator who names such a driver gets it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !driverAsked) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error != nullptr)
            *error = NoDisplayText();
        return false;
    }
    // The backend exists only after a successful Init; before that GetGfxBackend returns null.
    m_gfx = std::make_shared<SdlGfxBackend>(*this);
    return true;
}

// Locked because PeekMessage and PostMessage may run on threads other than the pump.
void SdlWindowSystem::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_messages.push_back({ message, wParam, lParam });
}

// A second call keeps the existing window, title and size included. The window starts hidden and
// not resizable. If the presenter finds no way to draw, the window is destroyed and the call
// fails. Input attaches only once presenting works, and its frame size starts as the client size.
bool SdlWindowSystem::CreateFrameWindow(const std::string& title, int32_t clientWidth, int32_t clientHeight)
{
    if (m_window != nullptr)
        return true;
    std::string utf8 = plat::ToUtf8(title);
    m_window = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                                clientHeight, SDL_WINDOW_HIDDEN);
    if (m_window == nullptr)
        return false;
    SDL_SetWindowResizable(m_window, SDL_FALSE);
    if (!m_presenter.Attach(m_window, clientWidth, clientHeight, m_vsync)) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return false;
    }
    UpdateRefreshRate();
    AttachInput(m_window);
    SetInputFrameSize(clientWidth, clientHeight);
    return true;
}

// Input lets go before the window goes, and the presenter's renderer and texture are freed while
// their window still exists. Without a window only the presenter is detached.
void SdlWindowSystem::DestroyFrameWindow()
{
    if (m_window != nullptr)
        DetachInput();
    m_presenter.Detach();
    if (m_window != nullptr)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
}

void SdlWindowSystem::SetFrameWindowTitle(const std::string& title)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Converted at once, so only the SDL call waits for the main thread; a newer title
        // replaces one not yet applied.
        m_pendingTitle = plat::ToUtf8(title);
        m_titlePending = true;
    }
    // SDL's video belongs to the main thread; from another thread the next pump applies it.
    if (OnMainThread())
        ApplyPendingTitle();
}

void SdlWindowSystem::ApplyPendingTitle()
{
    // The title is taken under the lock but given to SDL outside it. A title pending while no
    // window exists is consumed and lost.
    std::string utf8;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_titlePending)
            return;
        m_titlePending = false;
        utf8.swap(m_pendingTitle);
    }
    if (m_window != nullptr)
        SDL_SetWindowTitle(m_window, utf8.c_str());
}

void SdlWindowSystem::ShowFrameWindow()
{
    if (m_window == nullptr)
        return;
    // Only a windowed frame is re-centred on each show.
    if (!m_fullScreen)
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void SdlWindowSystem::HideFrameWindow()
{
    if (m_window != nullptr)
        SDL_HideWindow(m_window);
}

void SdlWindowSystem::SetFullScreenStyle(bool fullScreen)
{
    // Full screen itself is entered when the device takes its parameters; leaving it is part of
    // the windowed style.
    if (m_window == nullptr || fullScreen)
        return;
    if (m_fullScreen) {
        SDL_SetWindowFullscreen(m_window, 0);
        m_fullScreen = false;
    }
    SDL_SetWindowBordered(m_window, SDL_TRUE);
}

void SdlWindowSystem::SetClientSize(int32_t width, int32_t height)
{
    // In full screen the size comes from the present parameters through Apply instead.
    if (m_window == nullptr || m_fullScreen)
        return;
    SDL_SetWindowSize(m_window, width, height);
}

void SdlWindowSystem::GetClientSize(int32_t* width, int32_t* height)
{
    *width = 0;
    *height = 0;
    // Both outputs stay zero when there is no window.
    if (m_window != nullptr)
        SDL_GetWindowSize(m_window, width, height);
}

void SdlWindowSystem::GetScreenSize(int32_t* width, int32_t* height)
{
    // Desktop falls back to 800x600 when SDL cannot read the desktop mode.
    DisplayMode desktop = Desktop();
    *width = static_cast<int32_t>(desktop.width);
    *height = static_cast<int32_t>(desktop.height);
}

std::vector<DisplayMode> SdlWindowSystem::Modes(Format format)
{
    // Duplicates are judged by width, height and refresh rate only, since every entry gets the
    // asked format. Only display 0 is read, and a negative count from SDL adds nothing. For a
    // display listing only 1920x1080 at 60 Hz, the result is 1920x1080, 800x600 and 1024x768, all
    // at 60.
    std::vector<DisplayMode> out;
    auto add = [&](const DisplayMode& m) {
        bool seen = std::any_of(out.begin(), out.end(), [&](const DisplayMode& o) {
            return o.width == m.width && o.height == m.height && o.refreshRate == m.refreshRate;
        });
        if (!seen)
            out.push_back(m);
    };
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            add({ static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), static_cast<uint32_t>(mode.refresh_rate),
                  format });
    }
    // Full screen also works on the desktop's own mode with the back buffer scaled, so the sizes
    // the program is laid out for are offered wherever they fit, even where the display lists only
    // its native mode.
    DisplayMode desktop = Desktop();
    const uint32_t sizes[][2] = { { 800, 600 }, { 1024, 768 } };
    for (const auto& size : sizes) {
        bool listed = std::any_of(out.begin(), out.end(),
                                  [&](const DisplayMode& o) { return o.width == size[0] && o.height == size[1]; });
        // A size already listed at any rate is not added again, and a size larger than the desktop
        // is skipped.
        if (!listed && size[0] <= desktop.width && size[1] <= desktop.height)
            add({ size[0], size[1], desktop.refreshRate, format });
    }
    return out;
}

DisplayMode SdlWindowSystem::Desktop()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return { 800, 600, 0, Format::X8R8G8B8 };
    // A 16-bit desktop reports R5G6B5; every other depth reports X8R8G8B8.
    Format format = SDL_BITSPERPIXEL(mode.format) == 16 ? Format::R5G6B5 : Format::X8R8G8B8;
    return { static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), static_cast<uint32_t>(mode.refresh_rate),
             format };
}

bool SdlWindowSystem::Apply(const PresentParams& params)
{
    // Fails without a window or with a detached presenter. Windowed means leaving full screen
    // (failing if SDL refuses), restoring the border and sizing the window to the back buffer.
    if (m_window == nullptr || !m_presenter.Attached())
        return false;
    int w = static_cast<int>(params.backBufferWidth), h = static_cast<int>(params.backBufferHeight);
    if (params.windowed) {
        if (m_fullScreen && SDL_SetWindowFullscreen(m_window, 0) != 0)
            return false;
        m_fullScreen = false;
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowSize(m_window, w, h);
    } else {
        // A true mode where the display has one of that size, else the desktop with the back buffer
        // scaled to fit.
        DisplayMode desktop = Desktop();
        bool entered = false;
        // Example: 800x600 asked on a 1920x1080 desktop. If SDL's closest mode is exactly 800x600,
        // the display switches to it. If the closest is another size, or setting the mode or real
        // full screen fails, the window takes desktop full screen and the frame is scaled. A back
        // buffer the desktop's size goes straight to desktop full screen.
        if (static_cast<uint32_t>(w) != desktop.width || static_cast<uint32_t>(h) != desktop.height) {
            SDL_DisplayMode want { SDL_PIXELFORMAT_UNKNOWN, w, h, static_cast<int>(params.refreshRate), nullptr };
            SDL_DisplayMode got;
            if (SDL_GetClosestDisplayMode(0, &want, &got) != nullptr && got.w == w && got.h == h &&
                SDL_SetWindowDisplayMode(m_window, &got) == 0 &&
                SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0)
                entered = true;
        }
        if (!entered && SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return false;
        m_fullScreen = true;
    }
    // Presenter and input learn the back-buffer size on both branches. The refresh rate is read
    // again because the display mode may have changed.
    m_presenter.SetFrameSize(w, h);
    SetInputFrameSize(w, h);
    // Vsync is passed on only when it changes; SetVsync also re-reads whether the renderer's
    // present waits.
    if (m_vsync != params.vsync) {
        m_presenter.SetVsync(params.vsync);
        m_vsync = params.vsync;
    }
    UpdateRefreshRate();
    return true;
}

void SdlWindowSystem::UpdateRefreshRate()
{
    SDL_DisplayMode mode;
    const bool known = m_window != nullptr && SDL_GetWindowDisplayMode(m_window, &mode) == 0;
    // The rate is 0 when there is no window, SDL cannot report the window's mode, or the mode
    // gives no rate.
    m_pacer.SetRate(known && mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 0);
}

void SdlWindowSystem::Present(const Surface& backBuffer, const Rect* src)
{
    int32_t left = 0, top = 0;
    int32_t width = static_cast<int32_t>(backBuffer.Width()), height = static_cast<int32_t>(backBuffer.Height());
    // src is clamped inside the back buffer: on an 800x600 buffer, {left -10, top 5, right 900,
    // bottom 300} becomes left 0, top 5, width 800, height 295. A rectangle left empty presents
    // nothing and does not pace.
    if (src != nullptr) {
        left = std::clamp(src->left, 0, width);
        top = std::clamp(src->top, 0, height);
        width = std::clamp(src->right, left, width) - left;
        height = std::clamp(src->bottom, top, height) - top;
    }
    if (width <= 0 || height <= 0)
        return;
    bool waited = false;
    if (!OnMainThread()) {
        // SDL's video belongs to the main thread: keep the frame for its next pump.
        std::vector<uint32_t> all = plat::gfx::SurfaceToArgb(backBuffer);
        // The converted surface is indexed as rows of Width() pixels at 4 bytes each, and only the
        // requested rows and columns are copied out.
        std::vector<uint32_t> cut(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&cut[static_cast<size_t>(y) * width], &all[static_cast<size_t>(y + top) * backBuffer.Width() + left],
                        static_cast<size_t>(width) * 4);
        std::lock_guard<std::mutex> guard(m_mutex);
        // Swapped under the lock, so a frame not yet shown is simply replaced by the newer one.
        m_pending.swap(cut);
        m_pendingWidth = width;
        m_pendingHeight = height;
    } else {
        Format format = backBuffer.GetFormat();
        const uint8_t* bits = backBuffer.Bits();
        int32_t pitch = static_cast<int32_t>(backBuffer.Pitch());
        // Formats handed to SDL as they are go straight from the back buffer, starting at the
        // rectangle's top-left and keeping the buffer's own pitch. X8R8G8B8 and A8R8G8B8 both go
        // as RGB888, so alpha is ignored. Any other format is converted to ARGB first, with a
        // pitch of Width() times 4.
        if (format == Format::R5G6B5) {
            waited = m_presenter.Show(bits + static_cast<size_t>(top) * pitch + static_cast<size_t>(left) * 2, pitch,
                                      width, height, SDL_PIXELFORMAT_RGB565);
        } else if (format == Format::X8R8G8B8 || format == Format::A8R8G8B8) {
            waited = m_presenter.Show(bits + static_cast<size_t>(top) * pitch + static_cast<size_t>(left) * 4, pitch,
                                      width, height, SDL_PIXELFORMAT_RGB888);
        } else {
            std::vector<uint32_t> all = plat::gfx::SurfaceToArgb(backBuffer);
            waited = m_presenter.Show(reinterpret_cast<const uint8_t*>(all.data()) +
                                          (static_cast<size_t>(top) * backBuffer.Width() + left) * 4,
                                      static_cast<int32_t>(backBuffer.Width()) * 4, width, height, SDL_PIXELFORMAT_RGB888);
        }
    }
    // A present returns at the display's next refresh: where showing the frame did not wait for it
    // (a window surface, nothing changed, a frame left for the main thread) the pacer does. Without
    // vsync too: every animation advances in ticks of 1/60 s, so frames beyond the display's rate
    // would only repeat the last one at the cost of a busy core.
    if (!waited)
        m_pacer.Wait();
}

void SdlWindowSystem::ShowPending()
{
    // The frame is taken under the lock and shown outside it. The presenter's wait result is not
    // used here, since the thread that stored the frame already paced.
    std::vector<uint32_t> frame;
    int32_t width, height;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_pending.empty())
            return;
        frame.swap(m_pending);
        width = m_pendingWidth;
        height = m_pendingHeight;
    }
    m_presenter.Show(reinterpret_cast<const uint8_t*>(frame.data()), width * 4, width, height, SDL_PIXELFORMAT_RGB888);
}

void SdlWindowSystem::PumpEvents()
{
    // Only the main thread may poll SDL; calls from any other thread do nothing.
    if (!OnMainThread())
        return;
    // Work left by other threads is applied before new events: the pending frame, then the title,
    // then the text-input rectangle.
    ShowPending();
    ApplyPendingTitle();
    ApplyTextInputRect();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The input layer sees each event first, and what it takes never reaches the switch below.
        if (HandleInputEvent(event))
            continue;
        switch (event.type) {
        case SDL_QUIT:
            Post(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(event.key);
            break;
        case SDL_TEXTINPUT:
            // Text uses the current modifier state; with Alt down TranslateTextInput yields
            // nothing.
            for (const WindowMessage& m : TranslateTextInput(event.text.text, Modifiers(SDL_GetModState())))
                Post(m.message, m.wParam, m.lParam);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Only the left button on the frame window counts. Clicks 2 and 4 post a double click,
            // while 1 and 3 post a plain press, so a triple click reads as press, double click,
            // press.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.windowID == SDL_GetWindowID(m_window)) {
                bool second = event.button.clicks >= 2 && event.button.clicks % 2 == 0;
                Post(second ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 1, MakeSizeParam(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.windowID == SDL_GetWindowID(m_window))
                Post(WM_LBUTTONUP, 0, MakeSizeParam(event.button.x, event.button.y));
            break;
        default:
            break;
        }
    }
}

void SdlWindowSystem::TranslateWindowEvent(const SDL_WindowEvent& event)
{
    // Events are matched to the frame or splash window by ID; an event for neither falls through
    // every case.
    bool frame = m_window != nullptr && event.windowID == SDL_GetWindowID(m_window);
    bool splash = m_splash != nullptr && event.windowID == SDL_GetWindowID(m_splash);
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // The window manager's close (and its Alt+F4) reaches the frame window as WM_CLOSE.
        if (frame)
            Post(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (frame)
            Post(WM_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (frame)
            Post(WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (frame)
            m_presenter.Invalidate();
        // WM_SIZE goes out only in windowed mode; in full screen the back-buffer size is set by
        // Apply.
        if (frame && !m_fullScreen)
            Post(WM_SIZE, 0, MakeSizeParam(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        // The window's contents may be gone: the next frame goes out whole.
        if (frame)
            m_presenter.Invalidate();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The splash is redrawn from its kept pixels, and the frame's next present goes out whole.
        if (splash)
            DrawSplash();
        if (frame)
            m_presenter.Invalidate();
        break;
    default:
        break;
    }
}

void SdlWindowSystem::TranslateKey(const SDL_KeyboardEvent& key)
{
    for (const WindowMessage& m : TranslateKeyEvent(key.keysym.scancode, Modifiers(key.keysym.mod), key.repeat != 0,
                                                    key.type == SDL_KEYDOWN))
        Post(m.message, m.wParam, m.lParam);
}

// Messages come out in the order they were posted.
bool SdlWindowSystem::PeekMessage(WindowMessage* out)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_messages.empty())
        return false;
    *out = m_messages.front();
    m_messages.pop_front();
    return true;
}

void SdlWindowSystem::PostMessage(const WindowMessage& message)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_messages.push_back(message);
}

int32_t SdlWindowSystem::MessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    std::string textUtf8 = plat::ToUtf8(text), captionUtf8 = plat::ToUtf8(caption);
    SDL_MessageBoxButtonData buttons[2];
    int count;
    int32_t negative;
    // The low four bits of type choose the buttons. Return and Escape map to the positive and
    // negative buttons, and with one button both keys press OK. A failed box, or one closed
    // without a button, returns the negative answer.
    if ((type & 0xF) == MB_YESNO) {
        buttons[0] = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes" };
        buttons[1] = { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No" };
        count = 2;
        negative = IDNO;
    } else if ((type & 0xF) == MB_OKCANCEL) {
        buttons[0] = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK" };
        buttons[1] = { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel" };
        count = 2;
        negative = IDCANCEL;
    } else {
        buttons[0] = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK" };
        count = 1;
        negative = IDOK;
    }
    // Only the error icon flag is honoured; every other type shows as information.
    uint32_t flags = (type & MB_ICONERROR) != 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data { flags, nullptr, captionUtf8.c_str(), textUtf8.c_str(), count, buttons, nullptr };
    int pressed = negative;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0)
        return negative;
    return pressed;
}

// The pixels are copied, so the caller's buffer need not outlive the call, and any earlier splash
// is closed first. The window is borderless, on top and off the taskbar. It is drawn once here and
// again on each expose.
bool SdlWindowSystem::ShowSplash(const uint32_t* pixels, int32_t width, int32_t height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    CloseSplash();
    m_splash = SDL_CreateWindow("VELDRAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (m_splash == nullptr)
        return false;
    m_splashPixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    m_splashWidth = width;
    m_splashHeight = height;
    DrawSplash();
    return true;
}

void SdlWindowSystem::DrawSplash()
{
    if (m_splash == nullptr)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(m_splash);
    if (target == nullptr)
        return;
    // The stored pixels are wrapped as an ARGB8888 surface without copying. Blitting it into the
    // window surface converts it to the window's format.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(m_splashPixels.data(), m_splashWidth, m_splashHeight, 32,
                                                              m_splashWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture != nullptr) {
        SDL_BlitSurface(picture, nullptr, target, nullptr);
        SDL_FreeSurface(picture);
    }
    SDL_UpdateWindowSurface(m_splash);
}

void SdlWindowSystem::CloseSplash()
{
    if (m_splash != nullptr)
        SDL_DestroyWindow(m_splash);
    // With m_splash null, later expose events no longer match the splash.
    m_splash = nullptr;
    m_splashPixels.clear();
}

std::string SdlWindowSystem::GetClipboardText()
{
    char* utf8 = SDL_GetClipboardText();
    if (utf8 == nullptr)
        return {};
    // SDL's buffer is freed with SDL_free only after plat::FromUtf8Dropping has made its own
    // string.
    std::string text = plat::FromUtf8Dropping(utf8);
    SDL_free(utf8);
    return text;
}

void SdlWindowSystem::SetClipboardText(const std::string& cp932)
{
    SDL_SetClipboardText(plat::ToUtf8(cp932).c_str());
}

} // namespace

// A scancode with no virtual key produces nothing. lParam holds a repeat count of 1, bit 29 while
// Alt is held and bit 30 on a repeat; key-up sets bits 30 and 31. For example, Ctrl+C pressed
// gives WM_KEYDOWN 'C' then WM_CHAR 3, Alt+X gives only WM_SYSKEYDOWN, and releasing F10 gives
// WM_SYSKEYUP.
std::vector<WindowMessage> TranslateKeyEvent(int scancode, uint32_t modifiers, bool repeat, bool down)
{
    std::vector<WindowMessage> out;
    uint32_t vk = ScancodeToVirtualKey(scancode);
    if (vk == 0)
        return out;
    bool alt = (modifiers & kModAlt) != 0;
    bool ctrl = (modifiers & kModCtrl) != 0;
    // Held keys repeat: the previous-state bit (30) marks a repeat, as the handlers expect.
    intptr_t lParam = 1 | (repeat ? (intptr_t { 1 } << 30) : 0) | (alt ? (intptr_t { 1 } << 29) : 0);
    // Alt combinations, Alt itself and F10 are system keys: the frame window swallows them all
    // except Alt+F4, and they make no characters.
    bool system = alt || vk == VK_MENU || vk == VK_F10;
    if (!down) {
        out.push_back({ system ? WM_SYSKEYUP : WM_KEYUP, vk, lParam | (intptr_t { 3 } << 30) });
        return out;
    }
    out.push_back({ system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam });
    if (system)
        return out;
    // The keys that make a character without text input: Backspace, Tab, Enter, Escape, and Ctrl
    // with a letter (its control code).
    uint32_t c = 0;
    // Letter keys' virtual codes are compared as uppercase ASCII letters, so Ctrl+A gives 1 and
    // Ctrl+Z gives 26.
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        c = vk;
    else if (ctrl && vk >= 'A' && vk <= 'Z')
        c = vk - 'A' + 1;
    if (c != 0)
        out.push_back({ WM_CHAR, c, lParam });
    return out;
}

std::vector<WindowMessage> TranslateTextInput(const char* utf8, uint32_t modifiers)
{
    std::vector<WindowMessage> out;
    // Null text or a held Alt gives nothing, since Alt combinations go out as system keys. Each
    // byte plat::FromUtf8 returns becomes one WM_CHAR with lParam 1.
    if (utf8 == nullptr || (modifiers & kModAlt) != 0)
        return out;
    // A double-byte character arrives as two messages, lead byte first.
    for (unsigned char c : plat::FromUtf8(utf8))
        out.push_back({ WM_CHAR, c, 1 });
    return out;
}

// Returns null, with the reason in error when given, if SDL's video cannot start or only a
// headless driver was found without being asked for.
std::unique_ptr<IWindowSystem> CreateSdlWindowSystem(std::string* error)
{
    auto system = std::make_unique<SdlWindowSystem>();
    if (!system->Init(error))
        return nullptr;
    return system;
}

} // namespace plat::sdl
