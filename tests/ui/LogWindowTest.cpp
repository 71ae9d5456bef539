// The log: LogText and LogPrintf without a window (standard output, unchanged) and with one (its
// ring of stamped lines, kept whole, the last 25 shown in order), the calendar clock's failure, and
// lines of other threads while the window draws.
#include "PanelTestWindow.h"
#include "UiTestEnv.h"

#include "app/CallQueue.h"
#include "app/FrameCalls.h"
#include "app/LogText.h"
#include "data/TextTable.h"
#include "platform/Log.h"
#include "ui/ProgramUiServices.h"
#include "ui/console/LogWindow.h"
#include "ui/window/WindowManager.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>
#include "support/BuildPaths.h"

namespace {

// 2023-11-14 22:13:20 UTC.
std::time_t FixedClock()
{
    return 1700000000;
}

std::time_t FailingClock()
{
    return -1;
}

class LogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        const char* tz = std::getenv("TZ");
        m_savedTz = tz != nullptr ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        CLogWindow::SetCalendarClock(FixedClock);
    }
    void TearDown() override
    {
        CLogWindow::SetCalendarClock(nullptr);
        if (m_hadTz)
            setenv("TZ", m_savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static std::string Stamped(const std::string& text) { return "11/14 22:13 " + text; }

    UiTestEnv env;
    CTextTable texts;

private:
    std::string m_savedTz;
    bool m_hadTz = false;
};

TEST_F(LogWindow, WithoutAWindowLinesGoToStandardOutputUnchanged)
{
    ASSERT_EQ(g_pLogWindow, nullptr);
    CFrameCallQueue queue;
    queue.Clear();
    testing::internal::CaptureStdout();
    LogText("100%s done");
    LogPrintf("%d%% of %s", 50, "lines");
    // A line posted by another thread is not dropped either, with or without the interface, nor
    // cut where a call's argument block would end.
    PostLogText("posted 1");
    queue.Drain();
    const std::string longLine = "posted 2 " + std::string(600, 'x') + " end";
    {
        CProgramUiServices ui;
        PostLogText(longLine.c_str());
        queue.Drain();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100%s done\n50% of lines\nposted 1\n" + longLine + "\n");
}

TEST_F(LogWindow, LogPrintfCutsALongResultOnACharacterBoundary)
{
    std::vector<std::string> lines;
    plat::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // Byte 1022 starts a double-byte character that would end past the 1023 bytes kept.
    LogPrintf("%s\x82\xA0tail", std::string(1022, 'x').c_str());
    LogPrintf("%s", std::string(1021, 'y').append("\x82\xA0").c_str());
    plat::SetLogSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(1022, 'x'));
    EXPECT_EQ(lines[1], std::string(1021, 'y') + "\x82\xA0");
}

TEST_F(LogWindow, TheLastTwentyFiveLinesShowInOrder)
{
    for (int n : { 1, 25, 26, 131 }) {
        SCOPED_TRACE(n);
        auto window = std::make_unique<CLogWindow>();
        window->Open();
        for (int i = 0; i < n; ++i)
            LogPrintf("line %d", i);
        std::vector<std::string> expected;
        for (int i = n > 25 ? n - 25 : 0; i < n; ++i)
            expected.push_back(Stamped("line " + std::to_string(i)));
        EXPECT_EQ(window->ShownLines(), expected);
    }
    // The window gone, standard output takes the lines again.
    testing::internal::CaptureStdout();
    LogText("after");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after\n");
}

TEST_F(LogWindow, StampsWholeLinesAndClockFailure)
{
    CLogWindow window;
    window.Open();
    window.AddLine("%s is not a conversion");
    // A line is kept whole, however long: the program's own lines name hosts and paths.
    const std::string longLine = std::string(1500, 'a') + "\x82\xA0z";
    window.AddLine(longLine.c_str());
    CLogWindow::SetCalendarClock(FailingClock);
    window.AddLine("no clock");
    const std::vector<std::string> shown = window.ShownLines();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], Stamped("%s is not a conversion"));
    EXPECT_EQ(shown[1], Stamped(longLine));
    EXPECT_EQ(shown[2], "--/-- --:-- no clock");
}

TEST_F(LogWindow, OtherThreadsLogWhileTheWindowDraws)
{
    CWindowManager* manager = CreateWindowManagerTask();
    ASSERT_NE(manager, nullptr);
    auto* control = new PanelTestWindow();
    manager->OpenWindow(control, 1);
    CLogWindow* log = CreateLogWindow(control, 0);
    control->AddChild(log);
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 300; ++i)
                LogPrintf("thread %d line %d", t, i);
        });
    for (int frame = 0; frame < 60; ++frame) {
        env.vsync.lastTime += 17;
        manager->Step();
    }
    for (std::thread& w : writers)
        w.join();
    const std::vector<std::string> shown = log->ShownLines();
    ASSERT_EQ(shown.size(), 25u);
    // The last line of some thread is the last one shown.
    EXPECT_TRUE(shown.back() == Stamped("thread 0 line 299") || shown.back() == Stamped("thread 1 line 299"))
        << shown.back();
    control->Close();
    for (int frame = 0; frame < 25; ++frame)
        manager->Step();
    EXPECT_EQ(g_pLogWindow, nullptr);
}

} // namespace
