// One interface frame of a screen made of windows, labels and pictures at about the console's load:
// ten standard windows with two hundred glyphs each, drawn by the window manager on the operator
// start-up and presented on the null window system.
#include "../FrameScreen.h"

#include "app/LogText.h"
#include "area/AreaStore.h"
#include "ui/common/PanelPosts.h"
#include "ui/console/ServerControlWindow.h"
#include "area/FieldMapCopy.h"
#include "ui/console/AreaMapPanel.h"
#include "ui/console/MainMenuHooks.h"
#include <cmath>
#include <string>
#include "ui/controls/Label.h"
#include "ui/window/WindowBase.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

class LoadWindow : public CWindowBase {
public:
    LoadWindow(float px, float py, int index)
        : m_x(px)
        , m_y(py)
    {
        std::snprintf(m_caption, sizeof m_caption, "Window %d", index);
        runningPhase = StandardRunningPhase;
    }
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        caption = m_caption;
        closeBoxShown = closeBoxActive = 1;
        SetSize(250, 190);
        MoveTo(m_x, m_y);
        // Ten lines of twenty characters, a picture and a spot with the keyboard focus.
        for (int i = 0; i < 10; ++i)
            CreateLabel(this, 6, 4 + 16.0f * i, "0123456789abcdefghij", 0xFFFFFF, 0);
        CImageRect* icon = CreateImageRect(this, 220, 4, 14, 13);
        icon->SetUV(17 / 512.0f, 450 / 512.0f, 31 / 512.0f, 463 / 512.0f);
    }
    void Draw() override { DrawStandard(); }

private:
    float m_x, m_y;
    char m_caption[32];
};

struct Screen : FrameScreen {
    explicit Screen(bool loadWindows = true)
        : FrameScreen(20047)
    {
        if (!ready)
            return;
        for (int i = 0; loadWindows && i < 10; ++i)
            g_pWindowManager->OpenWindow(new LoadWindow(20.0f + 50.0f * (i % 5), 20.0f + 40.0f * i, i), 1);
        Frame();
    }
};

void BM_InterfaceFrame(benchmark::State& state)
{
    Screen screen;
    if (!screen.ready) {
        state.SkipWithError("the operator start-up failed");
        return;
    }
    for (auto _ : state)
        screen.Frame();
    state.SetLabel("10 windows, about 2,150 glyphs");
}
BENCHMARK(BM_InterfaceFrame)->Unit(benchmark::kMillisecond);

// The hosting console as the operator watches an area: the control window with its panels, three
// players, a full log, a game-status notice and the player info dialog open.
void BM_ConsoleFrame(benchmark::State& state)
{
    Screen screen(false);
    if (!screen.ready) {
        state.SkipWithError("the operator start-up failed");
        return;
    }
    CServerControlWindow* window = CreateServerControlWindow();
    CClientSlotTable& slots = GetAreaStore()->clientSlots;
    const char* names[] = { "Ann", "Ben", "Cid" };
    for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
        CClientSlot& slot = slots.Player(i);
        slot.inUse = slot.valid = slot.dataWord = 1;
        slot.SetName(names[i]);
        slot.characterType = static_cast<int16_t>(10 + i);
        for (int k = 0; k < 4; ++k)
            slot.status[k] = 100 * (k + 1);
    }
    for (int i = 0; i < 25; ++i)
        LogText(("log line " + std::to_string(i) + " of the hosted area").c_str());
    GetAreaStore()->mode.store(0);
    ShowGameStatusPost("status");
    for (int i = 0; i < 60; ++i)
        screen.Frame();
    window->OpenPlayerInfo(&slots.Player(0));
    for (int i = 0; i < 60; ++i)
        screen.Frame();
    for (auto _ : state)
        screen.Frame();
    state.SetLabel("control window, 3 players, 25 log lines, a notice, player info");
    GetAreaStore()->mode.store(2);
    slots.ClearAll();
}
BENCHMARK(BM_ConsoleFrame)->Unit(benchmark::kMillisecond);

// A window that holds the field map the way the console's area view does: the map paints its
// client area and pulses with it.
class FieldMapHost : public CWindowBase {
public:
    FieldMapHost() { runningPhase = Run; }
    ~FieldMapHost() override { delete map; }
    void Open() override
    {
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        SetClientSize(320, 320);
        MoveTo(400, 100);
        map = CreateAreaMapPanel(this, 0);
        map->Open();
    }
    void Draw() override
    {
        DrawStandard();
        map->Draw();
    }
    static void Run(CWindowBase* w)
    {
        static_cast<FieldMapHost*>(w)->map->PulseMarkers();
        StandardRunningPhase(w);
    }
    CAreaMapPanel* map = nullptr;
};

// A rolling field with 200 objects, three players and ten portals.
void PublishBenchField()
{
    FieldMapCopy field;
    field.worldType = 0;
    for (int i = 0; i < 80; ++i)
        for (int j = 0; j < 80; ++j)
            field.heights[i][j] = 300.0f * std::sin(0.2f * static_cast<float>(i)) * std::cos(0.15f * static_cast<float>(j));
    for (int k = 0; k < 200; ++k)
        field.items.push_back({ 3 + k % 2, k % 3, k % 40, k / 40, 600.0f + 1200.0f * static_cast<float>(k % 40),
                                600.0f + 1200.0f * static_cast<float>((k * 7) % 40) });
    PublishFieldMapCopy(std::move(field));
    CClientSlotTable& slots = GetAreaStore()->clientSlots;
    for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
        CClientSlot& slot = slots.Player(i);
        slot.inUse = slot.valid = slot.dataWord = 1;
        slot.position[0] = 10000.0f + 8000.0f * static_cast<float>(i);
        slot.position[2] = 20000.0f;
    }
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    lists.Lock();
    for (int k = 0; k < 10; ++k) {
        CActorSnapshot* s = lists.AddToList0();
        s->x = 4000.0f * static_cast<float>(k + 1);
        s->y = 30000.0f;
    }
    lists.Unlock();
}

void ClearBenchField()
{
    ClearFieldMapCopy();
    GetAreaStore()->clientSlots.ClearAll();
    CActorSnapshotLists& lists = GetAreaStore()->snapshots;
    lists.Lock();
    lists.Clear();
    lists.Unlock();
}

// The console frame with the field map drawing: the map through the off-screen target, the
// portals and the blinking arrows, every frame.
void BM_FieldMapFrame(benchmark::State& state)
{
    Screen screen(false);
    if (!screen.ready) {
        state.SkipWithError("the operator start-up failed");
        return;
    }
    PublishBenchField();
    auto* host = new FieldMapHost();
    g_pWindowManager->OpenWindow(host, 1);
    screen.Frame();
    host->map->RequestShow();
    RenderAreaMapView();
    host->map->flashActive = 0;
    for (int i = 0; i < 30; ++i)
        screen.Frame();
    if (host->map->shown == 0)
        state.SkipWithError("the field map was not built");
    for (auto _ : state)
        screen.Frame();
    state.SetLabel("one 320 x 320 field map, 3 arrows, 10 portals");
    ClearBenchField();
}
BENCHMARK(BM_FieldMapFrame)->Unit(benchmark::kMillisecond);

// One rebuild of the field map: the 12,800-triangle mesh, 200 icons and the 565 copy.
void BM_FieldMapRebuild(benchmark::State& state)
{
    Screen screen(false);
    if (!screen.ready) {
        state.SkipWithError("the operator start-up failed");
        return;
    }
    PublishBenchField();
    auto* host = new FieldMapHost();
    g_pWindowManager->OpenWindow(host, 1);
    screen.Frame();
    for (auto _ : state) {
        host->map->RequestShow();
        RenderAreaMapView();
    }
    state.SetLabel("80 x 80 terrain, 200 objects");
    ClearBenchField();
}
BENCHMARK(BM_FieldMapRebuild)->Unit(benchmark::kMillisecond);

} // namespace
