// One frame of the area editor as the operator edits a field: the field view zoomed in (factor
// 1.75) with an object held and its red mask, the mini-map, the palettes and every panel, drawn by
// the window manager on the operator start-up and presented on the null window system.
#include "../FrameScreen.h"

#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorServices.h"
#include "editor/FieldMapView.h"
#include "editor/MiniMap.h"
#include "platform/gfx/NullBackend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

struct EditorScreen : FrameScreen {
    EditorScreen()
        : FrameScreen(20048)
    {
        if (!ready)
            return;
        InstallAreaEditor(services);
        installed = true;
        ready = services.AllocEditorScratch();
        if (!ready)
            return;
        CreateAreaEditorWindow();
        for (int i = 0; i < 60; ++i)
            Frame();
        ready = OpenFieldWithHeldObject();
    }
    ~EditorScreen()
    {
        // The windows go with the application, while the editor's hooks still stand.
        app.reset();
        if (installed) {
            services.FreeEditorScratch();
            RemoveAreaEditor();
        }
    }
    bool OpenFieldWithHeldObject()
    {
        CAreaEditorWindow* editor = g_pAreaEditorWindow;
        if (editor == nullptr || editor->NewAreaRecord() != 1 || editor->area->LoadAreaData(0) != 1)
            return false;
        editor->SetSlot(0);
        CWorldData* world = nullptr;
        for (CWorldData* w : editor->area->Worlds())
            if (world == nullptr && w->Field() != nullptr)
                world = w;
        if (world == nullptr || g_pAreaSelectPanel == nullptr)
            return false;
        g_pAreaSelectPanel->SelectWorld(world);
        g_pAreaSelectPanel->SetMapMode(0);
        Frame();
        CFieldMapView* view = g_pFieldMapView;
        if (view == nullptr || view->fieldLayout == nullptr || g_pMiniMapPanel == nullptr)
            return false;
        view->zoomIndex = 3;
        view->ApplyZoom();
        for (int32_t z = 0; z < 40 && view->heldObject == nullptr; ++z)
            for (int32_t x = 0; x < 40 && view->heldObject == nullptr; ++x)
                if (const CFieldObject* o = view->fieldLayout->AnchorAt(x, z); o != nullptr && o->type == 1)
                    view->PickObjectAt(x, z);
        view->dragging = 0;
        for (int i = 0; i < 60; ++i)
            Frame();
        return view->heldObject != nullptr && view->maskQuadCount > 0;
    }
    CEditorServices services;
    bool installed = false;
};

// FNV-1a over the editor's client area of the last presented frame (the screen's status line,
// which shows the wall-clock time, is left out): equal labels show runs presenting the same editor.
uint64_t EditorDigest(const std::vector<uint32_t>& frame)
{
    const CAreaEditorWindow* editor = g_pAreaEditorWindow;
    constexpr int32_t kScreenWidth = 800;
    uint64_t h = 14695981039346656037ull;
    const auto x0 = static_cast<int32_t>(editor->clientX), y0 = static_cast<int32_t>(editor->clientY);
    const auto x1 = x0 + static_cast<int32_t>(editor->clientWidth), y1 = y0 + static_cast<int32_t>(editor->clientHeight);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t p = frame[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)];
            for (int shift = 0; shift < 32; shift += 8) {
                h ^= (p >> shift) & 0xFFu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

void BM_EditorFrame(benchmark::State& state)
{
    EditorScreen screen;
    if (!screen.ready) {
        state.SkipWithError("the editor with the fixture area's field could not be set up");
        return;
    }
    // The editor as presented after the set-up's fixed number of frames: the screen goes on changing
    // while the timed frames run, so their last one depends on the iteration count.
    char digest[32];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(EditorDigest(screen.window.Gfx().LastFrame())));
    for (auto _ : state)
        screen.Frame();
    state.SetLabel(std::string("field view at zoom 3, held object and mask, mini-map, all panels; editor ") + digest);
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond);

} // namespace
