#pragma once
// How finished frames reach the frame window. Where SDL's renderer draws on a graphics card it
// takes them; where it would only run a GL rasteriser on the processor (no card, a virtual or
// remote X server) the frames go straight into the window's own surface, which costs a copy
// instead of a GL pipeline. Either way only the rows that changed since the last frame go out,
// and a frame equal to the last one goes nowhere. Main thread only, as all of SDL's video.
#include "platform/gfx/ShownFrame.h"

#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace plat::sdl {

// Whether SDL's renderer `name` draws in software: SDL's own software renderer, or a GL renderer
// whose GL_RENDERER string (`glRenderer`, empty when unknown) names one of Mesa's software
// rasterisers.
bool IsSoftwareRenderer(const std::string& name, const std::string& glRenderer);

// Where a frame of `frameWidth` x `frameHeight` shows in a window of `width` x `height`: the
// largest size of its shape that fits, centred, as SDL's logical renderer size places it.
struct FrameArea {
    int32_t x, y, width, height;
    double scale;
};
FrameArea FitFrame(int32_t width, int32_t height, int32_t frameWidth, int32_t frameHeight);

class SdlPresenter {
public:
    SdlPresenter() = default;
    ~SdlPresenter() { Detach(); }
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Chooses the way for `window`, whose frames are `width` x `height`; false when neither works.
    bool Attach(SDL_Window* window, int32_t width, int32_t height, bool vsync);
    void Detach();
    bool Attached() const { return m_window != nullptr; }
    // The back buffer's size, which the window shows scaled to fit when their sizes differ.
    void SetFrameSize(int32_t width, int32_t height);
    void SetVsync(bool vsync);
    // Shows what changed in the frame (`format` an SDL pixel format). True when the present itself
    // waited for the vertical blank.
    bool Show(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, uint32_t format);
    // The next frame goes out whole (the window was exposed, shown or resized).
    void Invalidate() { m_shown.Forget(); }
    bool UsesRenderer() const { return m_renderer != nullptr; }

private:
    bool ShowThroughRenderer(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, uint32_t format);
    void ShowOnSurface(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, uint32_t format);
    void ShowScaled(SDL_Surface* target, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
                    uint32_t format);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    uint32_t m_textureFormat = 0;
    int32_t m_textureWidth = 0, m_textureHeight = 0;
    bool m_rendererWaits = false; // the renderer's present waits for the vertical blank
    // The window surface seen last (a new one holds nothing of ours) and, in full screen, the frame
    // in the surface's format before it is scaled.
    SDL_Surface* m_target = nullptr;
    int32_t m_targetWidth = 0, m_targetHeight = 0;
    SDL_Surface* m_scaleSource = nullptr;
    plat::gfx::ShownFrame m_shown;
};

} // namespace plat::sdl
