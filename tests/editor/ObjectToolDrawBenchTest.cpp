// What the object tool's room view and preview draw, read back from the off-screen target: the
// preview's frame, translucent spots, fixed objects, the pending object's square and a refused drag.
#include "ObjectViewBench.h"

#include <algorithm>

namespace {

using namespace objview;

TEST_F(ObjectViewBench, ThePreviewFrameIsAbout24PixelsWideAtZoom10AndAbsentAtZoom0)
{
    const Picture zoom0 = FrameAndRead();
    ASSERT_EQ(zoom0.width, 512);
    SetZoom(1);
    const Picture zoom1 = FrameAndRead();
    // Zoom 1's frame lies inside the preview; a frame at zoom 0 would run along its border.
    for (int32_t i = 0; i < 165; ++i)
        for (const auto& [x, y] : { std::pair { i, 0 }, std::pair { i, 164 }, std::pair { 0, i }, std::pair { 164, i } })
            ASSERT_EQ(zoom0.At(x, y), zoom1.At(x, y)) << x << "," << y;
    EXPECT_NE(zoom1.At(82, 17), zoom0.At(82, 17)) << "zoom 1 shows its frame";

    SetZoom(10);
    const Picture zoom10 = FrameAndRead();
    int32_t left = 165, right = -1, top = 165, bottom = -1, changed = 0;
    for (int32_t y = 0; y < 165; ++y)
        for (int32_t x = 0; x < 165; ++x)
            if (zoom10.At(x, y) != zoom0.At(x, y)) {
                ++changed;
                EXPECT_TRUE(IsRed(zoom10.At(x, y))) << x << "," << y;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(changed, 0);
    EXPECT_NEAR(right - left + 1, 165.0 / 7.0, 1.0);
    EXPECT_NEAR(bottom - top + 1, 165.0 / 7.0, 1.0);
    EXPECT_NEAR((left + right) / 2.0, 82.0, 1.0);
}

TEST_F(ObjectViewBench, OptionalSpotsNotInUseAreTranslucentAndFixedObjectsHaveNoBlueSquare)
{
    // World places clear of the preview's corner of the target and of the room's outline.
    const float wx = 3000.0f, wz = -3000.0f;
    const Picture bare = FrameAndRead();
    CRoomObject* spot = AddObjectAtWorld(0, wx, wz, kPlacementChestSpot | 0x03, kStateActive);
    const Picture inUse = FrameAndRead();
    spot->stateFlags = 0;
    const Picture idle = FrameAndRead();
    for (bool preview : { false, true }) {
        SCOPED_TRACE(preview ? "preview" : "room view");
        int32_t px = 0, py = 0;
        RoomPixel(spot->x, spot->z, preview, &px, &py);
        const int32_t half = preview ? 1 : 4;
        const double opaque = static_cast<double>(Change(inUse, bare, px, py, half));
        ASSERT_GT(opaque, 0.0);
        // Alpha 0x44 of the square and of the icon over it: between 0x44/255 and twice that.
        const double ratio = static_cast<double>(Change(idle, bare, px, py, half)) / opaque;
        EXPECT_GT(ratio, 0.2);
        EXPECT_LT(ratio, 0.55);
    }

    // The blue square shows where the icon is clear; an object the gimmick file placed has none.
    room->DeleteAllObjects();
    CRoomObject* box = AddObjectAtWorld(2, wx, wz, 0x03, 0);
    const Picture own = FrameAndRead();
    box->stateFlags = kStateGenerated;
    const Picture fixed = FrameAndRead();
    for (bool preview : { false, true }) {
        SCOPED_TRACE(preview ? "preview" : "room view");
        int32_t px = 0, py = 0;
        RoomPixel(box->x, box->z, preview, &px, &py);
        const int32_t half = preview ? 1 : 5;
        EXPECT_GT(Count(own, px, py, half, IsBlue), 0);
        EXPECT_EQ(Count(fixed, px, py, half, IsBlue), 0);
        EXPECT_GT(Change(fixed, bare, px, py, half), 0) << "its icon is drawn";
    }
}

TEST_F(ObjectViewBench, ThePendingObjectSitsOnABlueOrARedSquare)
{
    tool->OnControl(tool->icons[1]);
    ASSERT_NE(tool->pendingObject, nullptr);
    struct Case {
        float vx, vy;
        uint8_t valid;
    };
    // The room's middle takes objects; the view's bottom-left corner lies off the room's cells.
    const Case cases[] = { { 176, 176, 1 }, { 20, 340, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vx);
        MouseTo(static_cast<int32_t>(tool->clientX + 10 + c.vx), static_cast<int32_t>(tool->clientY + 10 + c.vy));
        const Picture p = FrameAndRead();
        ASSERT_EQ(tool->placeValid, c.valid);
        int32_t px = 0, py = 0;
        RoomPixel(tool->pendingObject->x, tool->pendingObject->z, false, &px, &py);
        EXPECT_EQ(Count(p, px, py, 5, IsBlue) > 0, c.valid == 1);
        EXPECT_EQ(Count(p, px, py, 5, IsRed) > 0, c.valid == 0);
    }
}

TEST_F(ObjectViewBench, ARefusedDragShowsTheRedOutlineWhereItWasTriedAndTheObjectStays)
{
    for (uint8_t placement : { uint8_t { 0x03 }, uint8_t { 0x02 } }) {
        SCOPED_TRACE(int(placement));
        room->DeleteAllObjects();
        CRoomObject* box = AddObjectAtWorld(2, 0.0f, 0.0f, placement, 0);
        const float x = box->x, z = box->z;
        const Picture before = FrameAndRead();
        // Grab it in the middle of the view and pull it to the view's bottom-left corner.
        MouseTo(static_cast<int32_t>(tool->clientX + 10 + 176), static_cast<int32_t>(tool->clientY + 10 + 176));
        Button(0, true);
        RunFrames(1);
        ASSERT_EQ(tool->selectedObject, box);
        MouseTo(static_cast<int32_t>(tool->clientX + 10 + 20), static_cast<int32_t>(tool->clientY + 10 + 340));
        const Picture during = FrameAndRead();
        EXPECT_EQ(tool->dragValid, 0);
        EXPECT_EQ(box->x, x);
        EXPECT_EQ(box->z, z);
        int32_t ox = 0, oy = 0;
        RoomPixel(x, z, false, &ox, &oy);
        EXPECT_EQ(Change(during, before, ox, oy, 6), 0) << "drawn where it was";
        // The outline's top edge, 270 units (11.5 pixels) wide.
        int32_t tx = 0, ty = 0;
        RoomPixel(tool->lastTriedX, tool->lastTriedZ, false, &tx, &ty);
        int32_t red = 0;
        for (int32_t dy = -7; dy <= -4; ++dy)
            for (int32_t dx = -4; dx <= 4; ++dx)
                red += IsRed(during.At(tx + dx, ty + dy)) && !IsRed(before.At(tx + dx, ty + dy)) ? 1 : 0;
        if (placement & 0x01)
            EXPECT_GE(red, 8);
        else
            EXPECT_EQ(red, 0) << "an object that cannot move shows no outline";
        Button(0, false);
        RunFrames(1);
    }
}

} // namespace
