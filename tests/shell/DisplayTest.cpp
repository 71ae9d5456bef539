// The display device: the start-up's mode roads with forced failures, the mode list, the
// projection, resets, mode changes and the window size.
#include "ShellFixture.h"

#include "app/DisplayModeList.h"
#include "app/FrameCalls.h"
#include "app/Projection.h"
#include "app/SplashWindow.h"
#include "app/SystemTextures.h"
#include "app/ViewTransform.h"

#include "platform/Math3d.h"

#include <cmath>

namespace {

using plat::gfx::DisplayMode;
using plat::gfx::Format;
using plat::gfx::PresentParams;

TEST_F(ShellTest, FullScreenFailingTwiceGivesText1)
{
    StoreMode(1024, 768, 22, 1);
    int attempts = 0;
    Gfx().Hooks().failCreateDevice = [&](const PresentParams& p, uint32_t) {
        ++attempts;
        return !p.windowed;
    };
    EXPECT_FALSE(MakeApp().InitInstance());
    // Stored mode and 800x600 R5G6B5, each with both vertex-processing flags.
    EXPECT_EQ(attempts, 4);
    auto boxes = window->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1));
    EXPECT_EQ(boxes[0].caption, "\x83\x47\x83\x89\x81\x5B");
    EXPECT_EQ(boxes[0].type, static_cast<uint32_t>(MB_ICONERROR));
    EXPECT_FALSE(window->IsSplashShown());
}

TEST_F(ShellTest, FullScreenFallsBackTo800x600R5G6B5)
{
    StoreMode(1024, 768, 22, 1);
    Gfx().Hooks().failCreateDevice = [](const PresentParams& p, uint32_t) { return p.backBufferWidth != 800; };
    Started();
    PresentParams p = Gfx().CurrentParams();
    EXPECT_FALSE(p.windowed);
    EXPECT_EQ(p.backBufferWidth, 800u);
    EXPECT_EQ(p.backBufferFormat, Format::R5G6B5);
    EXPECT_TRUE(window->IsFullScreenStyle());
    // In full screen the splash went before the device was made.
    EXPECT_FALSE(window->IsSplashShown());
}

// The window mode failing twice asks whether to go on in full screen: "no" (also the null
// backend's default answer) ends the start without an error box; "yes" goes full screen.
TEST_F(ShellTest, WindowedFailingTwiceAsksTheOperator)
{
    for (int32_t answer : { IDNO, IDYES }) {
        SCOPED_TRACE(answer);
        StoreMode(1024, 768, 22, 0);
        Gfx().Hooks().failCreateDevice = [](const PresentParams& p, uint32_t) { return p.windowed; };
        if (answer == IDYES)
            window->ScriptAnswers({ IDYES });
        bool started = MakeApp().InitInstance();
        auto boxes = window->Boxes();
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(2));
        EXPECT_EQ(boxes[0].caption, "VELDRAN");
        EXPECT_EQ(boxes[0].type, static_cast<uint32_t>(MB_YESNO | MB_ICONQUESTION));
        if (answer == IDNO) {
            EXPECT_FALSE(started);
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(app->GetCore()->IsErrorSet());
        } else {
            EXPECT_TRUE(started);
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(Gfx().CurrentParams().windowed);
            EXPECT_EQ(Gfx().CurrentParams().backBufferWidth, 1024u);
        }
        // The splash was closed before the question.
        EXPECT_FALSE(window->IsSplashShown());
        app.reset();
        window = std::make_unique<CNullWindowSystem>();
    }
}

TEST_F(ShellTest, WindowedFallsBackToTheDesktopMode)
{
    StoreMode(1024, 768, 23, 0);
    Gfx().SetDesktopMode({ 1280, 1024, 60, Format::X8R8G8B8 });
    Gfx().Hooks().failCreateDevice = [](const PresentParams& p, uint32_t) { return p.backBufferWidth == 1024; };
    Started();
    EXPECT_TRUE(Gfx().CurrentParams().windowed);
    EXPECT_EQ(Gfx().CurrentParams().backBufferWidth, 1280u);
    EXPECT_EQ(Gfx().CurrentParams().backBufferFormat, Format::X8R8G8B8);
    EXPECT_TRUE(window->Boxes().empty());
}

TEST_F(ShellTest, SafeModeGivesAn800x600BackBufferInTheStoredFormat)
{
    WriteProfile("SAFE_MODE=1\n");
    StoreMode(1024, 768, 22, 1);
    Started();
    PresentParams p = Gfx().CurrentParams();
    EXPECT_EQ(p.backBufferWidth, 800u);
    EXPECT_EQ(p.backBufferHeight, 600u);
    EXPECT_EQ(p.backBufferFormat, Format::X8R8G8B8);
    EXPECT_FALSE(p.windowed);
}

// A mode enters the list only when the device can render into a texture with it; the start-up's
// texture test asks the device itself, so it still passes.
TEST_F(ShellTest, ModeListNeedsRenderTargetTextures)
{
    Gfx().Hooks().failFormatCheck = [](Format, uint32_t usage, plat::gfx::ResourceType type, Format) {
        return (usage & plat::gfx::kUsageRenderTarget) != 0 && type == plat::gfx::ResourceType::Texture;
    };
    Started();
    EXPECT_TRUE(g_pDisplayModeList->Entries().empty());
    EXPECT_EQ(g_pDisplayDevice->offscreenFormat, Format::R5G6B5);
}

TEST_F(ShellTest, StartUpMakesTheTargetsTheProjectionAndTheSystemTextures)
{
    Started();
    CDisplayDevice& d = *g_pDisplayDevice;
    EXPECT_EQ(d.offscreenFlag, 1);
    EXPECT_EQ(d.offscreenWidth, 512u);
    EXPECT_EQ(d.offscreenFormat, Format::R5G6B5);
    ASSERT_NE(d.depthSurface, nullptr);
    EXPECT_EQ(d.depthSurface->GetFormat(), Format::D16);
    EXPECT_EQ(d.viewport.width, 800u);
    EXPECT_EQ(d.viewport.height, 600u);
    // The camera ends with near 5 and far 2000 and is on the device.
    ASSERT_NE(g_pCamera, nullptr);
    EXPECT_FLOAT_EQ(g_pCamera->nearPlane, 5.0f);
    EXPECT_FLOAT_EQ(g_pCamera->farPlane, 2000.0f);
    plat::Mat4 onDevice;
    g_pD3DDevice->GetTransform(plat::gfx::TransformType::Projection, &onDevice);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(onDevice.m[r][c], g_pCamera->Get().m[r][c]);
    // The three system textures came from the pack (in the default pool: VRAM_ONLY defaults to 1).
    CSystemTextures& t = GetSystemTextures();
    ASSERT_NE(g_pTextureCache, nullptr);
    for (CTexture* texture : { t.noise, t.atlas, t.release }) {
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->texture, nullptr) << texture->name;
        EXPECT_EQ(texture->pool, plat::gfx::Pool::Default);
        EXPECT_EQ(texture->format, Format::A4R4G4B4);
    }
    EXPECT_EQ(t.atlas->texture->Width(), 512u);
    ASSERT_NE(t.scratch, nullptr);
    EXPECT_EQ(t.scratch->GetFormat(), Format::R5G6B5);
    EXPECT_EQ(t.scratch->Width(), 512u);
}

// The left-handed perspective for row vectors, with the aspect as height / width.
TEST(Projection, FollowsTheLeftHandedPerspectiveFormula)
{
    CProjection p;
    p.SetPerspective(0.785398f, 0.75f, 5.0f, 2000.0f);
    plat::Mat4 expected;
    plat::MatrixPerspectiveFovLH(&expected, 0.785398f, 800.0f / 600.0f, 5.0f, 2000.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p.Get().m[r][c], expected.m[r][c], 1e-5f) << r << "," << c;
    EXPECT_NEAR(p.Get().m[1][1], 1.0f / std::tan(0.785398f / 2.0f), 1e-5f);
    EXPECT_FLOAT_EQ(p.Get().m[2][3], 1.0f);
    // A point on the near plane maps to depth 0, one on the far plane to depth 1.
    float q = p.Get().m[2][2], w = p.Get().m[3][2];
    EXPECT_NEAR((5.0f * q + w) / 5.0f, 0.0f, 1e-6f);
    EXPECT_NEAR((2000.0f * q + w) / 2000.0f, 1.0f, 1e-6f);
}

TEST_F(ShellTest, ModeListHasNoSmallModesAndNoDuplicates)
{
    Gfx().SetModes({
        { 640, 480, 60, Format::R5G6B5 },
        { 800, 600, 75, Format::R5G6B5 },
        { 800, 600, 60, Format::R5G6B5 },
        { 800, 500, 60, Format::R5G6B5 },
        { 700, 600, 60, Format::X8R8G8B8 },
        { 800, 600, 60, Format::X8R8G8B8 },
        { 1024, 768, 60, Format::X8R8G8B8 },
        { 1024, 768, 85, Format::X8R8G8B8 },
    });
    Started();
    const auto& entries = g_pDisplayModeList->Entries();
    ASSERT_EQ(entries.size(), 3u);
    // R5G6B5 first, each size and depth once, the first refresh rate of a size wins.
    EXPECT_EQ(entries[0]->bits, 16);
    EXPECT_EQ(entries[0]->mode->refreshRate, 75u);
    EXPECT_EQ(entries[1]->bits, 32);
    EXPECT_EQ(entries[1]->mode->width, 800u);
    EXPECT_EQ(entries[2]->mode->width, 1024u);
    EXPECT_EQ(entries[2]->mode->refreshRate, 60u);
    EXPECT_NE(g_pDisplayModeList->Find(1024, 768, 32), nullptr);
    EXPECT_EQ(g_pDisplayModeList->Find(1024, 768, 16), nullptr);
    for (const auto& e : entries) {
        EXPECT_GE(e->mode->width, 800u);
        EXPECT_GE(e->mode->height, 600u);
    }
}

TEST_F(ShellTest, SizeMessageKeepsTheClientAtTheModeSize)
{
    Started();
    window->ResizeClientBySystem(700, 500);
    RunPasses(1);
    int32_t w, h;
    window->GetClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(ShellTest, ResetWithoutDepthFlagMakesNoDepthSurface)
{
    Started();
    g_pDisplayDevice->depthSurfaceFlag = 0;
    g_pDisplayDevice->ReleaseDepthSurface();
    Gfx().SimulateDeviceNotReset();
    RunPasses(2);
    EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), plat::gfx::Result::Ok);
    EXPECT_EQ(g_pDisplayDevice->depthSurface, nullptr);
    EXPECT_NE(g_pDisplayDevice->backBuffer, nullptr);
}

TEST_F(ShellTest, FailedWindowedResetTellsTheOperator)
{
    Started();
    Gfx().Hooks().failReset = [](const PresentParams&) { return true; };
    Gfx().SimulateDeviceNotReset();
    RunPasses(1);
    auto boxes = window->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to load properly at set resolution");
    // The loop goes on and tries again once the reset can succeed.
    Gfx().Hooks().failReset = nullptr;
    uint64_t frames = Gfx().FrameCount();
    RunPasses(2);
    EXPECT_EQ(Gfx().FrameCount(), frames + 1);
}

TEST_F(ShellTest, ModeChangeThroughTheFrameQueue)
{
    Started();
    DisplayModeBlock wanted { 1024, 768, 0, 22 };
    ASSERT_TRUE(PostChangeDisplayMode(&wanted, 0, 1));
    RunPasses(1);
    EXPECT_EQ(Gfx().CurrentParams().backBufferWidth, 1024u);
    int32_t w, h;
    window->GetClientSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(g_pDisplayDevice->viewport.width, 1024u);
    EXPECT_EQ(g_pDisplayDevice->offscreenFormat, Format::R5G6B5);
    EXPECT_NE(g_pDisplayDevice->offscreenTexture, nullptr);
    // The projection survived the reset the change made.
    plat::Mat4 onDevice;
    g_pD3DDevice->GetTransform(plat::gfx::TransformType::Projection, &onDevice);
    EXPECT_FLOAT_EQ(onDevice.m[3][2], g_pCamera->Get().m[3][2]);
    // The new mode was stored.
    CSystemSettings stored;
    stored.SetDirectory(dir.Path());
    ASSERT_EQ(stored.Load(), 1);
    EXPECT_EQ(stored.width, 1024);
    EXPECT_EQ(stored.format, 22);

    // A mode the display refuses: the device falls back (a window of the desktop's mode, since
    // the previous mode was windowed), keeps the previous mode size and reports the failure.
    Gfx().Hooks().failReset = [](const PresentParams& p) { return p.backBufferWidth == 1152; };
    DisplayModeBlock refused { 1152, 864, 0, 22 };
    journal.Take();
    ASSERT_TRUE(PostChangeDisplayMode(&refused, 0, 1));
    RunPasses(2);
    EXPECT_EQ(g_pD3DDevice->TestCooperativeLevel(), plat::gfx::Result::Ok);
    EXPECT_EQ(Gfx().CurrentParams().backBufferWidth, 1280u);
    EXPECT_EQ(g_pDisplayDevice->modeWidth, 1024);
    bool failedNote = false;
    for (const std::string& call : journal.Take())
        failedNote = failedNote || call == "ScreenModeFailed()";
    EXPECT_TRUE(failedNote);
    EXPECT_TRUE(window->Boxes().empty());
}

// The core's start-up makes the view transform (camera at the identity) and the exit deletes it.
TEST_F(ShellTest, StartUpMakesTheViewTransformAndExitDeletesIt)
{
    Started();
    ASSERT_NE(g_pViewTransform, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g_pViewTransform->Get().m[r][c], r == c ? 1.0f : 0.0f);
    ASSERT_TRUE(PostQuit());
    EXPECT_EQ(RunPasses(3), 0);
    EXPECT_EQ(g_pViewTransform, nullptr);
}

} // namespace
