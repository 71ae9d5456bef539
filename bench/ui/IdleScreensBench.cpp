// The frames the operator program draws while nothing happens: the main menu after its intro, and
// the console (the control window over the menu) with no area open, on both back-buffer formats
// (23, R5G6B5, is the settings' default). A frame here is what the program renders and presents
// sixty times a second while it idles; tools/idlecost/idlecost.sh measures the whole program.
#include "../FrameScreen.h"

#include "app/startup/BootScreen.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/console/ServerControlWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

struct IdleScreen : FrameScreen {
    explicit IdleScreen(int32_t format)
        : FrameScreen(20049, format)
    {
        if (!ready)
            return;
        // The boot screen's loader thread checks the files in real time: frames until the menu runs.
        CreateBootScreenTask();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!MenuRunning() && std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ready = MenuRunning();
    }
    static bool MenuRunning()
    {
        const CMainMenuScreen* menu = g_pMainMenuScreen;
        return menu != nullptr && menu->currentPhase == MainMenuRunningPhase;
    }
};

void BM_MainMenuIdle(benchmark::State& state)
{
    IdleScreen screen(static_cast<int32_t>(state.range(0)));
    if (!screen.ready) {
        state.SkipWithError("the main menu did not come up");
        return;
    }
    for (auto _ : state)
        screen.Frame();
    state.SetLabel(state.range(0) == 23 ? "R5G6B5" : "X8R8G8B8");
}
BENCHMARK(BM_MainMenuIdle)->Arg(23)->Arg(22)->Unit(benchmark::kMillisecond);

void BM_ConsoleIdle(benchmark::State& state)
{
    IdleScreen screen(static_cast<int32_t>(state.range(0)));
    if (!screen.ready || CreateServerControlWindow() == nullptr) {
        state.SkipWithError("the console did not come up");
        return;
    }
    // Past the window's fade-in.
    for (int i = 0; i < 60; ++i)
        screen.Frame();
    for (auto _ : state)
        screen.Frame();
    state.SetLabel(state.range(0) == 23 ? "R5G6B5, no area" : "X8R8G8B8, no area");
}
BENCHMARK(BM_ConsoleIdle)->Arg(23)->Arg(22)->Unit(benchmark::kMillisecond);

} // namespace
