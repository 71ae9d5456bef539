// What a window system's present is built on: the rows of a frame that changed since the last one
// shown, and the pacing of presents to the display's refresh.
#include "platform/gfx/FramePacer.h"
#include "platform/gfx/ShownFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using plat::gfx::FramePacer;
using plat::gfx::Rect;
using plat::gfx::ShownFrame;

// Rectangles as {left, top, right, bottom}.
using Rects = std::vector<std::array<int32_t, 4>>;
Rects Of(const std::vector<Rect>& rects)
{
    Rects out;
    for (const Rect& r : rects)
        out.push_back({ r.left, r.top, r.right, r.bottom });
    return out;
}

// A frame of 32-bit pixels with a row padding that is not part of the picture.
struct Frame {
    static constexpr int32_t kWidth = 64, kHeight = 48, kPitch = kWidth * 4 + 12;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(static_cast<size_t>(kPitch) * kHeight, 0x11);
    void Set(int32_t x, int32_t y, uint32_t value) { std::memcpy(&bytes[static_cast<size_t>(y) * kPitch + x * 4], &value, 4); }
};

Rects Shown(ShownFrame& shown, const Frame& f)
{
    return Of(shown.Update(f.bytes.data(), Frame::kPitch, Frame::kWidth, Frame::kHeight, 4));
}

TEST(ShownFrame, TheFirstFrameGoesOutWholeAndARepeatNotAtAll)
{
    ShownFrame shown;
    Frame f;
    EXPECT_EQ(Shown(shown, f), (Rects { { 0, 0, Frame::kWidth, Frame::kHeight } }));
    EXPECT_TRUE(Shown(shown, f).empty());
    // Bytes of the padding are no pixels.
    f.bytes[Frame::kWidth * 4 + 3] = 0x77;
    EXPECT_TRUE(Shown(shown, f).empty());
    shown.Forget();
    EXPECT_EQ(Shown(shown, f).size(), 1u);
    EXPECT_TRUE(Shown(shown, f).empty());
}

TEST(ShownFrame, ChangedRowsGoOutAsWideAsTheirChanges)
{
    ShownFrame shown;
    Frame f;
    Shown(shown, f);
    f.Set(5, 10, 1);
    f.Set(7, 12, 2); // within the join distance: one rectangle
    f.Set(63, 40, 3);
    EXPECT_EQ(Shown(shown, f), (Rects { { 5, 10, 8, 13 }, { 63, 40, 64, 41 } }));
    // The changes are now the shown frame; a pixel changed back is a change again.
    EXPECT_TRUE(Shown(shown, f).empty());
    f.Set(63, 40, 0x11111111);
    EXPECT_EQ(Shown(shown, f), (Rects { { 63, 40, 64, 41 } }));
    constexpr int32_t apart = ShownFrame::kJoinRows + 1; // just beyond the join distance: two
    f.Set(0, 0, 9);
    f.Set(0, apart, 9);
    EXPECT_EQ(Shown(shown, f), (Rects { { 0, 0, 1, 1 }, { 0, apart, 1, apart + 1 } }));
}

TEST(ShownFrame, AnotherSizeOrPixelSizeGoesOutWhole)
{
    ShownFrame shown;
    std::vector<uint8_t> bytes(64 * 48 * 4, 0);
    shown.Update(bytes.data(), 64 * 4, 64, 48, 4);
    EXPECT_EQ(Of(shown.Update(bytes.data(), 64 * 4, 64, 40, 4)), (Rects { { 0, 0, 64, 40 } }));
    EXPECT_EQ(Of(shown.Update(bytes.data(), 64 * 2, 64, 40, 2)), (Rects { { 0, 0, 64, 40 } }));
    // A 16-bit pixel whose high byte alone changed is that one pixel.
    bytes[2 * 9 + 1] = 0xF8;
    EXPECT_EQ(Of(shown.Update(bytes.data(), 64 * 2, 64, 40, 2)), (Rects { { 9, 0, 10, 1 } }));
}

TEST(FramePacer, WaitsEndOnTheRefreshesAfterThem)
{
    using namespace std::chrono;
    const FramePacer::Clock::time_point start {};
    const nanoseconds period = nanoseconds(1000000000) / 60;
    FramePacer pacer;
    EXPECT_EQ(pacer.NextRefresh(start), start + period);
    // A frame drawn in 5 ms after a refresh waits for the next one; a call right on a refresh waits
    // for the one after; a late frame for the first one after it.
    EXPECT_EQ(pacer.NextRefresh(start + period + milliseconds(5)), start + nanoseconds(2000000000 / 60));
    EXPECT_EQ(pacer.NextRefresh(start + nanoseconds(2000000000 / 60)), start + nanoseconds(3000000000 / 60));
    EXPECT_EQ(pacer.NextRefresh(start + milliseconds(58)), start + nanoseconds(4000000000 / 60));
    // Hours later the refreshes are still on the grid: sixty to a second.
    EXPECT_EQ(pacer.NextRefresh(start + hours(5) + milliseconds(5)), start + hours(5) + nanoseconds(1000000000 / 60));
    EXPECT_EQ(pacer.NextRefresh(start + hours(5) + seconds(1) - nanoseconds(1)), start + hours(5) + seconds(1));
}

TEST(FramePacer, TheRateIsTheDisplaysOrSixty)
{
    using namespace std::chrono;
    const FramePacer::Clock::time_point start {};
    FramePacer pacer;
    pacer.SetRate(0);
    EXPECT_EQ(pacer.Rate(), 60u);
    pacer.SetRate(144);
    EXPECT_EQ(pacer.NextRefresh(start + seconds(3)), start + seconds(3) + nanoseconds(1000000000 / 144));
    EXPECT_EQ(pacer.NextRefresh(start + seconds(3) + milliseconds(10)), start + seconds(3) + nanoseconds(2000000000 / 144));
}

} // namespace
