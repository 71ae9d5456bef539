// A list view whose cells a worker rewrites while the interface draws and clicks: the worker holds
// a lock of its own and then the view's, the window's report handler takes the worker's lock. The
// reports come after the view's lock is left, so neither side waits on the other for long.
#include "ListTestSupport.h"
#include "Watchdog.h"

#include "ui/controls/ListView.h"
#include "ui/controls/ScrollBar.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

class ListViewThreads : public ListFixture { };

TEST_F(ListViewThreads, AWorkerRewritesCellsWhileTheInterfaceDrawsAndClicks)
{
    Watchdog watchdog(std::chrono::seconds(60), "the interface and the worker");
    CListView* view = CreateListView(&window, 10, 10, 5);
    view->AddColumn(30, "No");
    view->AddColumn(140, "Name");
    for (uint32_t i = 0; i < 20; ++i)
        view->AddRow("row", i);
    window.SetFocusControl(view);

    std::mutex scanLock;
    std::atomic<bool> stop { false };
    std::atomic<int> rewrites { 0 };
    int reportsSeen = 0;
    window.onReport = [&](CControl*) {
        std::lock_guard<std::mutex> hold(scanLock);
        // The handler reads the view too, in the worker's order: its own lock, then the view's.
        reportsSeen += view->IsRowSelectable(view->selectedRow);
    };
    std::thread worker([&] {
        const char* texts[2] = { "scanning", "done" };
        for (int n = 0; !stop.load(); ++n) {
            std::lock_guard<std::mutex> hold(scanLock);
            view->Lock();
            for (int32_t row = 0; row < 20; ++row) {
                view->SetCellText(row, 1, texts[(n + row) & 1]);
                view->SetCellImage(row, 0, 8, 8, 0.0f, 0.0f, 0.25f, 0.25f, texts[n & 1], static_cast<uint8_t>(n & 1));
                view->SetRowSelectable(row, static_cast<uint8_t>(row % 7 != 3));
            }
            view->Unlock();
            rewrites.fetch_add(1);
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int frames = 0;
    while (std::chrono::steady_clock::now() < end) {
        const int32_t row = frames % 5;
        Click(SX(view, 40), SY(view, 20 + 16 * row), frames % 3 == 0);
        Idle(frames % 2 == 0 ? INPUT_KEY_DOWN : INPUT_KEY_UP, frames % 5 == 0 ? INPUT_KEY_CONFIRM : 0);
        if (frames % 11 == 0)
            Click(SX(view->scrollBar, 6), SY(view->scrollBar, view->scrollBar->height - 5));
        ++frames;
    }
    stop.store(true);
    worker.join();
    EXPECT_GT(rewrites.load(), 0);
    EXPECT_GT(reportsSeen, 0);
    EXPECT_GT(frames, 10);
}

} // namespace
