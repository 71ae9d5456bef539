// The object tool's view in the editor on the bench: zoom and its buttons, scrolling and its
// clamp, the keys' own timing on the test clock and the preview drag.
#include "ObjectViewBench.h"

namespace {

using namespace objview;

TEST_F(ObjectViewBench, ZoomSetsTheWidthAndTheButtonsAndStopsAtBothEnds)
{
    EXPECT_EQ(tool->zoomLevel, 0);
    EXPECT_FLOAT_EQ(tool->visibleWidth, 12000.0f);
    EXPECT_EQ(States(), "----I-") << "the whole room is in view";
    struct Case {
        int8_t level;
        float width;
    };
    const Case cases[] = { { 1, 9600.0f }, { 3, 12000.0f / 1.75f }, { 5, 4800.0f }, { 9, 2000.0f }, { 10, 12000.0f / 7.0f } };
    for (const Case& c : cases) {
        while (tool->zoomLevel < c.level)
            tool->OnControl(tool->zoomInButton);
        EXPECT_FLOAT_EQ(tool->visibleWidth, c.width) << int(c.level);
        // The projection follows: the view's right edge lands on the clip space's edge.
        plat::Vec3 edge { CameraX() + c.width / 2.0f, 0.0f, CameraZ() }, clip {};
        plat::Mat4 viewProjection {};
        plat::MatrixMultiply(&viewProjection, &tool->roomCamera.GetViewMatrix(), &tool->roomProjection);
        plat::Vec3TransformCoord(&clip, &edge, &viewProjection);
        EXPECT_NEAR(clip.x, 1.0f, 1e-4f) << int(c.level);
    }
    EXPECT_NEAR(tool->visibleWidth, 1714.2857f, 0.01f);
    EXPECT_EQ(States(), "UDLR-O");

    // Neither the button nor a key goes past 10.
    tool->OnControl(tool->zoomInButton);
    Press(kKeyPrior);
    RunFrames(2);
    EXPECT_EQ(tool->zoomLevel, 10);
    EXPECT_NEAR(tool->visibleWidth, 1714.2857f, 0.01f);
    EXPECT_EQ(tool->zoomInButton->enabled, 0);

    // Down to 0: the camera is pulled back to the middle, every scroll button off.
    tool->OnControl(tool->scrollRightButton);
    EXPECT_FLOAT_EQ(CameraX(), 100.0f);
    for (int i = 0; i < 12; ++i)
        tool->OnControl(tool->zoomOutButton);
    EXPECT_EQ(tool->zoomLevel, 0);
    EXPECT_FLOAT_EQ(CameraX(), 0.0f);
    EXPECT_EQ(States(), "----I-");
}

TEST_F(ObjectViewBench, ScrollingClampsToTheRoomAndIdlesOverThePreview)
{
    SetZoom(4);
    const float h = 3000.0f;
    for (int i = 0; i < 60; ++i)
        tool->OnControl(tool->scrollLeftButton);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f);
    RunFrames(1);
    EXPECT_EQ(States(), "UD-RIO");
    for (int i = 0; i < 60; ++i)
        tool->OnControl(tool->scrollUpButton);
    EXPECT_FLOAT_EQ(CameraZ(), 6000.0f - h);
    RunFrames(1);
    EXPECT_EQ(States(), "-D-RIO");
    tool->OnControl(tool->scrollDownButton);
    tool->OnControl(tool->scrollRightButton);
    EXPECT_FLOAT_EQ(CameraZ(), 6000.0f - h - 100.0f);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f + 100.0f);

    // Over the preview the buttons do nothing; just off it they scroll again.
    MouseToPreview(164.0f, 164.0f);
    RunFrames(1);
    for (CButton* b : { tool->scrollUpButton, tool->scrollDownButton, tool->scrollLeftButton, tool->scrollRightButton })
        tool->OnControl(b);
    EXPECT_FLOAT_EQ(CameraZ(), 6000.0f - h - 100.0f);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f + 100.0f);
    MouseToPreview(165.0f, 100.0f);
    RunFrames(1);
    tool->OnControl(tool->scrollRightButton);
    EXPECT_FLOAT_EQ(CameraX(), h - 6000.0f + 200.0f);
}

TEST_F(ObjectViewBench, HeldKeysScrollAfterMoreThan50MsAndZoomAfterMoreThan200Ms)
{
    SetZoom(5);
    // Frames of 10 ms: a held arrow moves the camera on its first frame, then every sixth.
    GetScriptedInput().SetKey(kKeyRight, true);
    RunFrames(1, 10);
    const float first = CameraX();
    EXPECT_FLOAT_EQ(first, 100.0f);
    RunFrames(5, 10);
    EXPECT_FLOAT_EQ(CameraX(), first) << "50 ms is not more than 50 ms";
    RunFrames(1, 10);
    EXPECT_FLOAT_EQ(CameraX(), first + 100.0f);
    RunFrames(12, 10);
    EXPECT_FLOAT_EQ(CameraX(), first + 300.0f);
    GetScriptedInput().SetKey(kKeyRight, false);
    // Numpad 8 and 4 together move on both axes in one step (the step's clock runs on without keys).
    RunFrames(10, 10);
    const float x = CameraX(), z = CameraZ();
    GetScriptedInput().SetKey(kKeyNumpad8, true);
    GetScriptedInput().SetKey(kKeyNumpad4, true);
    RunFrames(6, 10);
    EXPECT_FLOAT_EQ(CameraX(), x - 100.0f);
    EXPECT_FLOAT_EQ(CameraZ(), z + 100.0f);
    GetScriptedInput().ReleaseAllKeys();
    RunFrames(10, 10);

    // A zoom key acts on its press, then again only once more than 200 ms have passed.
    GetScriptedInput().SetKey(kKeyAdd, true);
    RunFrames(1, 10);
    EXPECT_EQ(tool->zoomLevel, 6);
    RunFrames(20, 10);
    EXPECT_EQ(tool->zoomLevel, 6) << "200 ms is not more than 200 ms";
    RunFrames(1, 10);
    EXPECT_EQ(tool->zoomLevel, 7);
    RunFrames(21, 10);
    EXPECT_EQ(tool->zoomLevel, 8);
    GetScriptedInput().SetKey(kKeyAdd, false);
    // A new press zooms at once, whatever the time since the last zoom.
    RunFrames(1, 10);
    Press(kKeyNext);
    EXPECT_EQ(tool->zoomLevel, 7);
    // Both held: in and out cancel each other once the wait is over.
    RunFrames(30, 10);
    GetScriptedInput().SetKey(kKeyNumpad9, true);
    GetScriptedInput().SetKey(kKeyNumpad3, true);
    RunFrames(25, 10);
    EXPECT_EQ(tool->zoomLevel, 8) << "the press of the zoom-in key wins; the repeat does both";
}

TEST_F(ObjectViewBench, APreviewDragCentresTheViewAndClamps)
{
    struct Case {
        int8_t zoom;
        float qx, qy, x, z;
    };
    const float h10 = 6000.0f / 7.0f;
    const Case cases[] = {
        { 10, 82, 83, 0, 0 },
        { 10, 120, 40, 38.0f * 12000.0f / 165.0f, 43.0f * 12000.0f / 165.0f },
        { 10, 0, 0, h10 - 6000.0f, 6000.0f - h10 },
        { 10, 164, 164, 6000.0f - h10, h10 - 6000.0f },
        { 0, 120, 40, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.zoom) << " at " << c.qx << "," << c.qy);
        SetZoom(c.zoom);
        MouseToPreview(c.qx, c.qy);
        Button(0, true);
        RunFrames(1);
        EXPECT_NEAR(CameraX(), c.x, 0.01f);
        EXPECT_NEAR(CameraZ(), c.z, 0.01f);
        Button(0, false);
        RunFrames(1);
    }
    // A held button outside the preview leaves the camera.
    SetZoom(10);
    const float x = CameraX();
    MouseToPreview(200.0f, 40.0f);
    Button(0, true);
    RunFrames(1);
    Button(0, false);
    EXPECT_FLOAT_EQ(CameraX(), x);
}

} // namespace
