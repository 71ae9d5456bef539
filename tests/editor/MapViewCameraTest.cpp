// The map-view camera of the floor-map views (width, clamped centre, scroll flags at three zoom
// levels; a scroll past the edge stops at it) and the back-buffer corner save and restore in both
// copied pixel formats.
#include "../ui/UiTestEnv.h"

#include "editor/MapViewCamera.h"
#include "platform/gfx/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(MapViewCamera, ZoomSetsWidthClampsTheCentreAndTheFlags)
{
    struct Case {
        int8_t zoom;
        float width;
        float askX, askY;   // the centre asked for
        float wantX, wantY; // where the clamp leaves it
        uint8_t flags;
    };
    const Case cases[] = {
        // The whole map: pinned in the middle, nothing to scroll to.
        { 0, 60000.0f, 100.0f, 59000.0f, 30000.0f, 30000.0f, 0 },
        // Factor 1.75: the centre ranges over 17142.86..42857.14.
        { 3, 60000.0f / 1.75f, 0.0f, 30000.0f, 60000.0f / 1.75f / 2, 30000.0f, SCROLL_RIGHT | SCROLL_UP | SCROLL_DOWN },
        // Factor 3: 10000..50000 on each axis.
        { 6, 20000.0f, 30000.0f, 30000.0f, 30000.0f, 30000.0f, SCROLL_LEFT | SCROLL_RIGHT | SCROLL_UP | SCROLL_DOWN },
        { 6, 20000.0f, 70000.0f, -5.0f, 50000.0f, 10000.0f, SCROLL_LEFT | SCROLL_UP },
    };
    for (const Case& c : cases) {
        CFloorMapCamera camera;
        camera.zoomIndex = c.zoom;
        camera.CentreCamera(c.askX, c.askY);
        camera.ApplyZoom();
        camera.CentreCamera(c.askX, c.askY);
        camera.UpdateScrollFlags();
        SCOPED_TRACE(static_cast<int>(c.zoom));
        EXPECT_FLOAT_EQ(camera.viewWidth, c.width);
        EXPECT_FLOAT_EQ(camera.CentreX(), c.wantX);
        EXPECT_FLOAT_EQ(camera.CentreY(), c.wantY);
        EXPECT_EQ(camera.scrollFlags, c.flags);
        EXPECT_FLOAT_EQ(camera.liveCamera(3, 2), -15000.0f);
    }
}

TEST(MapViewCamera, ScrollsMoveByFiveHundredAndStopExactlyAtTheEdge)
{
    CFloorMapCamera camera;
    camera.zoomIndex = 6;
    camera.ApplyZoom();
    camera.CentreCamera(10300.0f, 49800.0f);
    camera.ScrollLeft();
    camera.ScrollUp();
    EXPECT_FLOAT_EQ(camera.CentreX(), 10000.0f);
    EXPECT_FLOAT_EQ(camera.CentreY(), 50000.0f);
    camera.UpdateScrollFlags();
    EXPECT_EQ(camera.scrollFlags, SCROLL_RIGHT | SCROLL_DOWN) << "at the edge its flag is clear";
    camera.ScrollRight();
    camera.ScrollDown();
    EXPECT_FLOAT_EQ(camera.CentreX(), 10500.0f);
    EXPECT_FLOAT_EQ(camera.CentreY(), 49500.0f);
    // Zooming out again pins the whole map.
    camera.zoomIndex = 0;
    camera.ApplyZoom();
    EXPECT_FLOAT_EQ(camera.CentreX(), 30000.0f);
    EXPECT_FLOAT_EQ(camera.CentreY(), 30000.0f);
}

// Fills the back buffer with a pattern, saves the corner, overdraws it, restores it.
void RoundTripCorner(plat::gfx::Device* device, uint32_t bytesPerPixel)
{
    using namespace plat::gfx;
    Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&back), Result::Ok);
    const uint32_t pitch = back->Pitch();
    uint8_t* bits = back->Bits();
    for (uint32_t i = 0; i < pitch * back->Height(); ++i)
        bits[i] = static_cast<uint8_t>(i * 7 + i / 3);
    std::vector<uint8_t> before(bits, bits + pitch * back->Height());

    ASSERT_TRUE(CreateMapScratchBuffer());
    CFloorMapCamera camera;
    camera.SaveBackBufferRegion(296, 296);
    // The region sits in the scratch rows at 2048 bytes each, the rest of a row untouched.
    const uint8_t* scratch = MapScratchBuffer();
    EXPECT_EQ(std::memcmp(scratch + 2048 * 5, before.data() + pitch * 5, 296 * bytesPerPixel), 0);
    EXPECT_EQ(scratch[2048 * 5 + 1184 + 8], 0) << "a 296-pixel row uses at most 1184 bytes";
    std::memset(bits, 0xAB, pitch * back->Height());
    camera.RestoreBackBufferRegion();
    for (uint32_t row = 0; row < back->Height(); ++row) {
        const uint8_t* now = bits + row * pitch;
        const uint8_t* was = before.data() + row * pitch;
        if (row < 296)
            ASSERT_EQ(std::memcmp(now, was, 296 * bytesPerPixel), 0) << "row " << row;
        else
            ASSERT_EQ(now[0], 0xAB) << "row " << row << " lies outside the region";
    }
    EXPECT_EQ(bits[296 * bytesPerPixel + 16], 0xAB) << "columns right of the region are not written";
    FreeMapScratchBuffer();
    back->Release();
}

TEST(MapViewCamera, CornerSurvivesSaveOverdrawRestoreInX8R8G8B8)
{
    UiTestEnv env;
    RoundTripCorner(env.device, 4);
}

TEST(MapViewCamera, CornerSurvivesSaveOverdrawRestoreInR5G6B5)
{
    using namespace plat::gfx;
    auto backend = std::make_shared<NullBackend>();
    Adapter adapter(backend);
    PresentParams pp;
    pp.backBufferWidth = 640;
    pp.backBufferHeight = 480;
    pp.backBufferFormat = Format::R5G6B5;
    pp.windowed = true;
    Device* device = nullptr;
    ASSERT_EQ(adapter.CreateDevice(DeviceType::Hal, kCreateHardwareVertexProcessing, pp, &device), Result::Ok);
    g_pD3DDevice = device;
    RoundTripCorner(device, 2);
    g_pD3DDevice = nullptr;
    device->Release();
}

} // namespace
