// The SDL presenter: which renderers it passes by for the window's own surface (those that would
// draw on the processor), where a frame shows in a window of another size, and what reaches the
// window surface on SDL's display-less video driver.
#include "platform/sdl/SdlPresenter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

namespace {

using plat::sdl::FitFrame;
using plat::sdl::SdlPresenter;

TEST(SdlPresenter, SoftwareRenderersAreKnownByTheirNames)
{
    struct Case {
        const char* name;
        const char* gl;
        bool software;
    } cases[] = {
        { "software", "", true },
        { "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "opengles2", "softpipe", true },
        { "opengl", "Software Rasterizer", true },
        { "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false },
        { "opengl", "virgl", false },
        { "opengl", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::sdl::IsSoftwareRenderer(c.name, c.gl), c.software) << c.name << " / " << c.gl;
}

TEST(SdlPresenter, AFrameFitsTheWindowCentredInItsOwnShape)
{
    struct Case {
        int32_t width, height, frameWidth, frameHeight;
        int32_t x, y, w, h;
    } cases[] = {
        { 800, 600, 800, 600, 0, 0, 800, 600 },
        { 1920, 1080, 800, 600, 240, 0, 1440, 1080 }, // wide desktop: black left and right
        { 800, 1000, 800, 600, 0, 200, 800, 600 },    // tall: black above and below
        { 1024, 768, 800, 600, 0, 0, 1024, 768 },
        { 640, 480, 0, 0, 0, 0, 640, 480 }, // no frame size yet: the whole window
    };
    for (const Case& c : cases) {
        const plat::sdl::FrameArea a = FitFrame(c.width, c.height, c.frameWidth, c.frameHeight);
        EXPECT_EQ((std::vector<int32_t> { a.x, a.y, a.width, a.height }), (std::vector<int32_t> { c.x, c.y, c.w, c.h }))
            << c.width << "x" << c.height << " showing " << c.frameWidth << "x" << c.frameHeight;
    }
}

// A window on SDL's dummy video driver: no renderer draws on a card there, so frames go to the
// window's surface, whose pixels the test reads back.
class SurfacePresenter : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 64, kHeight = 48;

    void SetUp() override
    {
        // SDL offers its dummy driver only when asked for it by name.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_VideoInit("dummy"), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(presenter.Attach(window, kWidth, kHeight, true));
        ASSERT_FALSE(presenter.UsesRenderer());
    }
    void TearDown() override
    {
        presenter.Detach();
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_VideoQuit();
    }
    void Show() { presenter.Show(reinterpret_cast<const uint8_t*>(frame.data()), kWidth * 2, kWidth, kHeight, SDL_PIXELFORMAT_RGB565); }
    // The window surface's pixel as 0xRRGGBB.
    uint32_t Shown(int32_t x, int32_t y)
    {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        uint32_t value = 0;
        SDL_ConvertPixels(1, 1, s->format->format, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                          s->pitch, SDL_PIXELFORMAT_RGB888, &value, 4);
        return value & 0xFFFFFF;
    }
    void Scribble(int32_t x, int32_t y)
    {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        SDL_Rect r { x, y, 1, 1 };
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, 1, 2, 3));
    }

    SDL_Window* window = nullptr;
    SdlPresenter presenter;
    std::vector<uint16_t> frame = std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight, 0x001F);
};

TEST_F(SurfacePresenter, FramesReachTheSurfaceAndAnExposedWindowGetsThemWhole)
{
    frame[static_cast<size_t>(10) * kWidth + 20] = 0xF800;
    Show();
    EXPECT_EQ(Shown(0, 0), 0x0000FFu);
    EXPECT_EQ(Shown(20, 10), 0xFF0000u);
    EXPECT_EQ(Shown(kWidth - 1, kHeight - 1), 0x0000FFu);
    // A pixel of the next frame, away from the corner, lands where it belongs.
    frame[static_cast<size_t>(40) * kWidth + 50] = 0xF800;
    Show();
    EXPECT_EQ(Shown(50, 40), 0xFF0000u);
    EXPECT_EQ(Shown(49, 40), 0x0000FFu);
    EXPECT_EQ(Shown(20, 10), 0xFF0000u);
    // Something else drew on the window: after an expose the whole frame goes out again.
    Scribble(3, 30);
    presenter.Invalidate();
    Show();
    EXPECT_EQ(Shown(3, 30), 0x0000FFu);
}

TEST_F(SurfacePresenter, AWindowOfAnotherSizeShowsTheFrameScaledWithBlackAround)
{
    // Twice the frame's width, more than twice its height: bands of 12 rows above and below.
    SDL_SetWindowSize(window, kWidth * 2, kHeight * 2 + 24);
    frame.assign(frame.size(), 0xF800);
    Show();
    EXPECT_EQ(Shown(kWidth, 5), 0x000000u);
    EXPECT_EQ(Shown(kWidth, 12 + kHeight), 0xFF0000u);
    EXPECT_EQ(Shown(0, 13), 0xFF0000u);
    EXPECT_EQ(Shown(kWidth, kHeight * 2 + 24 - 5), 0x000000u);
}

} // namespace
