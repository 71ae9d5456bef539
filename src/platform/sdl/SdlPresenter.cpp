/*
 * Puts finished frames on the SDL frame window in one of two ways, chosen once in Attach. The
 * first streams them into a texture on an accelerated renderer. The second writes them into the
 * window's own surface, used when the renderer is missing, cannot describe itself or draws in
 * software. Both ways pass each frame to m_shown, whose Update returns the rectangles changed
 * since the last frame; only those are copied, and an empty list shows nothing. Each change of
 * texture, surface, frame size or attachment calls Forget, so the next frame goes out whole.
 */
#include "platform/sdl/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::sdl {

namespace {

// GL_RENDERER, as glGetString takes it.
constexpr unsigned kGlRenderer = 0x1F01;

// The GL_RENDERER string of the context SDL's GL renderer made current; empty for other renderers.
std::string CurrentGlRenderer(const char* rendererName)
{
    // Any renderer whose name starts with "opengl" (so "opengles2" as well as "opengl") is asked
    // for GL_RENDERER through SDL's proc lookup. A missing glGetString or a null answer gives an
    // empty string, which IsSoftwareRenderer treats as no software rasteriser.
    if (std::strncmp(rendererName, "opengl", 6) != 0)
        return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr;
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Also true when SDL cannot describe the renderer or it reports no acceleration, so any doubt
// sends the frames to the window surface.
bool DrawsInSoftware(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return true;
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0)
        return true;
    return IsSoftwareRenderer(info.name, CurrentGlRenderer(info.name));
}

// Turns edge coordinates into SDL's origin and size: {left 10, top 20, right 110, bottom 70}
// becomes x 10, y 20, w 100, h 50.
SDL_Rect ToSdl(const plat::gfx::Rect& r)
{
    return { r.left, r.top, r.right - r.left, r.bottom - r.top };
}

} // namespace

// With no frame size the whole window is used at scale 1. Otherwise the smaller ratio keeps the
// shape: a 1920x1080 window and an 800x600 frame give scale min(2.4, 1.8) = 1.8, a 1440x1080 area
// at x 240, y 0. Each side stays at least one pixel after truncation.
FrameArea FitFrame(int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return { 0, 0, width, height, 1.0 };
    const double scale = std::min(static_cast<double>(width) / frameWidth, static_cast<double>(height) / frameHeight);
    const int32_t w = std::max(1, static_cast<int32_t>(frameWidth * scale));
    const int32_t h = std::max(1, static_cast<int32_t>(frameHeight * scale));
    return { (width - w) / 2, (height - h) / 2, w, h, scale };
}

bool IsSoftwareRenderer(const std::string& name, const std::string& glRenderer)
{
    if (name == "software")
        return true;
    // A substring search, so a longer GL_RENDERER text that contains "llvmpipe" matches; an empty
    // glRenderer matches none of them.
    for (const char* rasteriser : { "llvmpipe", "softpipe", "Software Rasterizer", "swrast" })
        if (glRenderer.find(rasteriser) != std::string::npos)
            return true;
    return false;
}

// Detach first, so a second Attach frees the old renderer and texture. A renderer that draws in
// software is destroyed at once, leaving the window-surface path. Attach fails only when neither
// way works, and then leaves m_window null so Attached() reports false.
bool SdlPresenter::Attach(SDL_Window* window, int32_t width, int32_t height, bool vsync)
{
    Detach();
    if (window == nullptr)
        return false;
    m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (m_renderer != nullptr && DrawsInSoftware(m_renderer)) {
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
    m_window = window;
    if (m_renderer == nullptr && SDL_GetWindowSurface(window) == nullptr) {
        m_window = nullptr;
        return false;
    }
    // Black is what RenderClear paints around the logically sized frame.
    if (m_renderer != nullptr)
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // SetVsync must come after the renderer exists, since it reads the renderer's flags to learn
    // whether present really waits.
    SetFrameSize(width, height);
    SetVsync(vsync);
    m_shown.Forget();
    return true;
}

// The scale surface and texture are freed before the renderer that owns the texture. Zeroing
// m_textureFormat together with the null texture makes the next renderer frame create a new
// texture.
void SdlPresenter::Detach()
{
    if (m_scaleSource != nullptr)
        SDL_FreeSurface(m_scaleSource);
    if (m_texture != nullptr)
        SDL_DestroyTexture(m_texture);
    if (m_renderer != nullptr)
        SDL_DestroyRenderer(m_renderer);
    m_scaleSource = nullptr;
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_target = nullptr;
    m_textureFormat = 0;
    m_shown.Forget();
}

// On the surface path the size matters only through the forget: ShowOnSurface compares the window
// surface with each frame's own size.
void SdlPresenter::SetFrameSize(int32_t width, int32_t height)
{
    if (m_renderer != nullptr)
        SDL_RenderSetLogicalSize(m_renderer, width, height);
    m_shown.Forget();
}

void SdlPresenter::SetVsync(bool vsync)
{
    // Cleared first, so the surface path and a failed query both leave it false, and Show's
    // callers then pace frames themselves.
    m_rendererWaits = false;
    if (m_renderer == nullptr)
        return;
    SDL_RenderSetVSync(m_renderer, vsync ? 1 : 0);
    SDL_RendererInfo info;
    m_rendererWaits = vsync && SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

bool SdlPresenter::Show(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, uint32_t format)
{
    if (m_window == nullptr || pixels == nullptr || width <= 0 || height <= 0)
        return false;
    if (m_renderer != nullptr)
        return ShowThroughRenderer(pixels, pitch, width, height, format);
    // The surface path reports false for every frame, since nothing in it waits for the vertical
    // blank.
    ShowOnSurface(pixels, pitch, width, height, format);
    return false;
}

bool SdlPresenter::ShowThroughRenderer(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                                       uint32_t format)
{
    // A new texture holds nothing of the earlier frame, so the shown copy is forgotten and the
    // whole frame uploads. On failure the format is left 0 so the next frame tries again.
    if (m_texture == nullptr || m_textureFormat != format || m_textureWidth != width || m_textureHeight != height) {
        if (m_texture != nullptr)
            SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        m_textureFormat = m_texture != nullptr ? format : 0;
        if (m_texture == nullptr)
            return false;
        m_textureWidth = width;
        m_textureHeight = height;
        m_shown.Forget();
    }
    const int32_t bytes = SDL_BYTESPERPIXEL(format);
    const std::vector<plat::gfx::Rect>& changed = m_shown.Update(pixels, static_cast<size_t>(pitch), width, height, bytes);
    // An unchanged frame presents nothing and reports no wait.
    if (changed.empty())
        return false;
    for (const plat::gfx::Rect& r : changed) {
        const SDL_Rect area = ToSdl(r);
        // Each rectangle's source starts at its own top-left pixel but keeps the frame's full
        // pitch, so rows step correctly.
        SDL_UpdateTexture(m_texture, &area, pixels + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * bytes,
                          pitch);
    }
    // The texture is copied whole after a clear: the logical size set in SetFrameSize scales it,
    // and the clear leaves the bars black.
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    return m_rendererWaits;
}

void SdlPresenter::ShowOnSurface(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, uint32_t format)
{
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (target == nullptr)
        return;
    // A different surface pointer or size means the window surface was remade and holds nothing of
    // ours.
    if (target != m_target || target->w != m_targetWidth || target->h != m_targetHeight) {
        m_target = target;
        m_targetWidth = target->w;
        m_targetHeight = target->h;
        m_shown.Forget();
    }
    if (target->w != width || target->h != height) {
        ShowScaled(target, pixels, pitch, width, height, format);
        return;
    }
    const int32_t bytes = SDL_BYTESPERPIXEL(format);
    const std::vector<plat::gfx::Rect>& changed = m_shown.Update(pixels, static_cast<size_t>(pitch), width, height, bytes);
    if (changed.empty())
        return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
        return;
    const int32_t targetBytes = target->format->BytesPerPixel;
    std::vector<SDL_Rect> areas;
    areas.reserve(changed.size());
    for (const plat::gfx::Rect& r : changed) {
        areas.push_back(ToSdl(r));
        // Surface and frame are the same size here, so each changed rectangle is converted into
        // the surface's format at the same position.
        SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, format,
                          pixels + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * bytes, pitch,
                          target->format->format,
                          static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(r.top) * target->pitch +
                              static_cast<size_t>(r.left) * targetBytes,
                          target->pitch);
    }
    if (SDL_MUSTLOCK(target))
        SDL_UnlockSurface(target);
    // Only the changed rectangles are pushed to the window.
    SDL_UpdateWindowSurfaceRects(m_window, areas.data(), static_cast<int>(areas.size()));
}

// Full screen on the desktop's own mode: the frame is scaled to the largest size of its shape
// that fits, black around it, as the renderer's logical size shows it.
void SdlPresenter::ShowScaled(SDL_Surface* target, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                              uint32_t format)
{
    const uint32_t targetFormat = target->format->format;
    // m_scaleSource keeps the unscaled frame already in the surface's format, so only changed
    // rectangles need converting. A new one holds nothing, hence the forget.
    if (m_scaleSource == nullptr || m_scaleSource->w != width || m_scaleSource->h != height ||
        m_scaleSource->format->format != targetFormat) {
        if (m_scaleSource != nullptr)
            SDL_FreeSurface(m_scaleSource);
        m_scaleSource = SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(targetFormat), targetFormat);
        if (m_scaleSource == nullptr)
            return;
        m_shown.Forget();
    }
    const int32_t bytes = SDL_BYTESPERPIXEL(format);
    const std::vector<plat::gfx::Rect>& changed = m_shown.Update(pixels, static_cast<size_t>(pitch), width, height, bytes);
    if (changed.empty())
        return;
    // whole is true only for a single rectangle covering the frame, as after a Forget. Then the
    // window is blacked and pushed entire, bars included; otherwise only the scaled area is
    // redrawn and pushed.
    const bool whole = changed.size() == 1 && changed[0].left == 0 && changed[0].top == 0 && changed[0].right == width &&
                       changed[0].bottom == height;
    const int32_t sourceBytes = m_scaleSource->format->BytesPerPixel;
    for (const plat::gfx::Rect& r : changed)
        SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, format,
                          pixels + static_cast<size_t>(r.top) * pitch + static_cast<size_t>(r.left) * bytes, pitch,
                          targetFormat,
                          static_cast<uint8_t*>(m_scaleSource->pixels) + static_cast<size_t>(r.top) * m_scaleSource->pitch +
                              static_cast<size_t>(r.left) * sourceBytes,
                          m_scaleSource->pitch);
    const FrameArea fit = FitFrame(target->w, target->h, width, height);
    SDL_Rect area { fit.x, fit.y, fit.width, fit.height };
    if (whole)
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    // The whole source is rescaled each time, not just the changed parts. The linear stretch is
    // tried first, and the plain scaled blit is used when it returns an error.
    if (SDL_SoftStretchLinear(m_scaleSource, nullptr, target, &area) != 0)
        SDL_BlitScaled(m_scaleSource, nullptr, target, &area);
    if (whole)
        SDL_UpdateWindowSurface(m_window);
    else
        SDL_UpdateWindowSurfaceRects(m_window, &area, 1);
}

} // namespace plat::sdl
