// The notices, the countdown window and the log window in the real operator start-up on the null
// window system: regression snapshots of a notice and of a countdown window, and the log's lines
// as they land in the stretched client area.
#include "PanelTestWindow.h"
#include "UiBench.h"

#include "app/DisplayDevice.h"
#include "app/LogText.h"
#include "platform/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageIo.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/StatusNotice.h"
#include "ui/console/LogWindow.h"
#include "ui/window/UiRandom.h"

#include <cstdlib>
#include <ctime>

namespace {

std::time_t FixedClock()
{
    return 1700000000;
}

class PanelsBench : public UiBench {
protected:
    PanelTestWindow* OpenControl()
    {
        auto* w = new PanelTestWindow();
        g_pWindowManager->OpenWindow(w, 1);
        RunFrames(2);
        return w;
    }
};

TEST_F(PanelsBench, NoticeGolden)
{
    PanelTestWindow* control = OpenControl();
    CGameStatusNotice* notice = CreateGameStatusNotice(control);
    control->AddChild(notice);
    notice->SetCaption("Opening the area");
    // Past the fade-in, at a bright moment of the pulse.
    RunFrames(30);
    ExpectGolden("status_notice.png", Crop(notice->frameRect.left, notice->frameRect.top, 320, 80), 320, 80);
}

TEST_F(PanelsBench, CountdownGolden)
{
    PanelTestWindow* control = OpenControl();
    ui::SeedRand(2708534849u);
    CCountdownInfoWindow* countdown = CreateCountdownInfoWindow(control);
    ASSERT_NE(countdown, nullptr);
    RunFrames(25);
    ExpectGolden("countdown_window.png", Crop(countdown->frameRect.left, countdown->frameRect.top, 370, 103), 370,
                 103);
}

TEST_F(PanelsBench, LogLinesLandInOrderInTheStretchedClientArea)
{
    CLogWindow::SetCalendarClock(FixedClock);
    PanelTestWindow* control = OpenControl();
    for (int n : { 1, 25, 26, 131 }) {
        SCOPED_TRACE(n);
        CLogWindow* log = CreateLogWindow(control, 0);
        control->AddChild(log);
        // Line i is i % 25 + 5 marks long, so neighbouring lines differ in length.
        auto length = [](int i) { return i % 25 + 5; };
        for (int i = 0; i < n; ++i)
            LogText(std::string(static_cast<size_t>(length(i)), '#').c_str());
        RunFrames(25);
        const int first = n > 25 ? n - 25 : 0;
        ASSERT_EQ(log->ShownLines().size(), static_cast<size_t>(n - first));
        // The 468 x 422 texels of the target fill the 296 x 277 client area.
        const float sx = log->clientWidth / (0.915f * 512.0f), sy = log->clientHeight / (0.825f * 512.0f);
        for (int k = 0; k < n - first; ++k) {
            const int32_t top = ui::Trunc(log->clientY + (10.0f + 16.0f * static_cast<float>(k) + 3.0f) * sy);
            const int32_t bottom = ui::Trunc(log->clientY + (10.0f + 16.0f * static_cast<float>(k) + 13.0f) * sy);
            int32_t rightmost = -1;
            for (int32_t y = top; y <= bottom; ++y)
                for (int32_t x = log->clientRect.left; x < log->clientRect.right; ++x)
                    if ((Probe(x, y) & 0xFF) > 0xA0)
                        rightmost = std::max(rightmost, x);
            // The stamp "11/14 22:13 " is 12 bytes before the marks.
            const float texels = 2.0f + static_cast<float>(12 + length(first + k)) * 0.99f * 8.0f;
            const int32_t expected = ui::Trunc(log->clientX + texels * sx);
            EXPECT_NEAR(rightmost, expected, 4) << "row " << k;
        }
        log->Close();
        RunFrames(22);
        EXPECT_EQ(g_pLogWindow, nullptr);
    }
    CLogWindow::SetCalendarClock(nullptr);
}

// What the log window shows of a line after its time stamp is what the program's messages are
// written for: a line that differs from another only past that many bytes looks the same, and one
// that differs in the last of them does not.
TEST_F(PanelsBench, TheLogShowsTheBytesItsMessagesAreWrittenFor)
{
    CLogWindow::SetCalendarClock(FixedClock);
    PanelTestWindow* control = OpenControl();
    // Each line in a window of its own, faded in, so that it takes the same row.
    const auto clientWith = [&](const std::string& line) {
        CLogWindow* log = CreateLogWindow(control, 0);
        control->AddChild(log);
        LogText(line.c_str());
        RunFrames(25);
        std::vector<uint32_t> pixels;
        for (int32_t y = log->clientRect.top; y < log->clientRect.bottom; ++y)
            for (int32_t x = log->clientRect.left; x < log->clientRect.right; ++x)
                pixels.push_back(Probe(x, y));
        log->Close();
        RunFrames(22);
        EXPECT_EQ(g_pLogWindow, nullptr);
        return pixels;
    };
    const std::string shown(plat::kLogShownBytes - 1, 'M');
    const std::vector<uint32_t> one = clientWith(shown + "MW" + std::string(40, 'W'));
    EXPECT_EQ(clientWith(shown + "MW" + std::string(40, '#')), one) << "a byte past the cut one showed";
    EXPECT_NE(clientWith(shown + "M#" + std::string(40, 'W')), one) << "the byte the edge cuts did not show";
    EXPECT_NE(clientWith(shown + "#W" + std::string(40, 'W')), one) << "the last shown byte did not show";
    CLogWindow::SetCalendarClock(nullptr);
}

// The off-screen lines are drawn again when anything else drew into the target or the lines changed.
TEST_F(PanelsBench, LogTargetIsRedrawnWhenItWasOverwrittenOrTheLinesChanged)
{
    CLogWindow::SetCalendarClock(FixedClock);
    PanelTestWindow* control = OpenControl();
    CLogWindow* log = CreateLogWindow(control, 0);
    control->AddChild(log);
    for (int i = 0; i < 5; ++i)
        LogText(("line " + std::to_string(i)).c_str());
    RunFrames(25);
    auto client = [&] {
        std::vector<uint32_t> pixels;
        for (int32_t y = log->clientRect.top; y < log->clientRect.bottom; ++y)
            for (int32_t x = log->clientRect.left; x < log->clientRect.right; ++x)
                pixels.push_back(Probe(x, y));
        return pixels;
    };
    const std::vector<uint32_t> settled = client();
    RunFrames(1);
    EXPECT_EQ(client(), settled);

    plat::gfx::Device* device = g_pD3DDevice;
    plat::gfx::Viewport saved {};
    device->GetViewport(&saved);
    g_pDisplayDevice->SelectOffscreenTarget();
    device->Clear(0, nullptr, plat::gfx::kClearTarget, 0xFFFF0000u, 1.0f, 0);
    g_pDisplayDevice->SelectBackBuffer();
    device->SetViewport(&saved);
    RunFrames(1);
    EXPECT_EQ(client(), settled);

    LogText("one more");
    RunFrames(1);
    EXPECT_NE(client(), settled);
    log->Close();
    RunFrames(22);
    CLogWindow::SetCalendarClock(nullptr);
}

} // namespace
