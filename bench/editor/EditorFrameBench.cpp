// One frame of the area editor as the operator edits a field: the field view zoomed in (factor
// 1.75) with an object held and its red mask, the mini-map, the palettes and every panel, drawn by
// the window manager on the operator start-up and presented on the null window system.
#include "app/FakeServices.h"
#include "support/TempDir.h"

#include "app/ServerCore.h"
#include "app/TarnServerApp.h"
#include "app/TaskList.h"
#include "app/services/TextureCacheServices.h"
#include "app/startup/LogoTask.h"
#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/WorldData.h"
#include "data/SystemSettings.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorServices.h"
#include "editor/FieldMapView.h"
#include "editor/MiniMap.h"
#include "platform/Time.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/ProgramUiServices.h"
#include "ui/window/TextureCache.h"
#include "ui/window/WindowManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct EditorScreen {
    EditorScreen()
    {
        namespace fs = std::filesystem;
        const std::string build = VELDRAN_BINARY_DIR;
        fs::copy(build + "/run-template", dir.Path(), fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(build + "/data", dir.File("data"), fs::copy_options::recursive | fs::copy_options::skip_existing);
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20048\n";
        CSystemSettings& s = GetSystemSettings();
        s.SetDirectory(dir.Path());
        s.width = 800;
        s.height = 600;
        s.format = 22;
        s.fullScreen = 0;
        s.Save();
        s.Reset();
        previous = fs::current_path();
        fs::current_path(dir.Path());
        plat::SetClock(&clock);
        g_pGameServices = &game;
        g_pNetServices = &net;
        g_pEditorServices = &fakeEditor;
        g_makeTextureCache = MakeTextureCache;
        app = std::make_unique<CTarnServerApp>(&window);
        app->SetLockDirectory(dir.Path());
        app->SetIdleSleep(0);
        const std::string path = dir.Path();
        app->SetCoreSetup([path](CServerCore& core) {
            core.SetDirectory(path);
            core.SetShutDownPause(0);
        });
        if (!app->InitInstance() || g_pWindowManager == nullptr)
            return;
        InstallAreaEditor(services);
        installed = true;
        if (!services.AllocEditorScratch())
            return;
        for (CTask* t = g_pRenderTaskList->Head(); t != nullptr; t = t->next)
            if (t->id == CTaskLogo::kTaskId)
                t->state = TASK_KILL;
        CreateAreaEditorWindow();
        for (int i = 0; i < 60; ++i)
            Frame();
        ready = OpenFieldWithHeldObject();
    }
    ~EditorScreen()
    {
        app.reset();
        if (installed) {
            services.FreeEditorScratch();
            RemoveAreaEditor();
        }
        g_makeTextureCache = nullptr;
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
        g_pEditorServices = nullptr;
        plat::SetClock(nullptr);
        std::filesystem::current_path(previous);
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
    void Frame()
    {
        clock.Advance(17);
        int code = 0;
        app->RunOnce(&code);
    }

    TempDir dir;
    plat::TestClock clock { 0x10000u };
    CallJournal journal;
    FakeGame game { &journal };
    FakeNet net { &journal };
    FakeEditor fakeEditor { &journal };
    CEditorServices services;
    CProgramUiServices ui;
    CNullWindowSystem window;
    std::unique_ptr<CTarnServerApp> app;
    std::filesystem::path previous;
    bool installed = false;
    bool ready = false;
};

void BM_EditorFrame(benchmark::State& state)
{
    EditorScreen screen;
    if (!screen.ready) {
        state.SkipWithError("the editor with the fixture area's field could not be set up");
        return;
    }
    for (auto _ : state)
        screen.Frame();
    state.SetLabel("field view at zoom 3, held object and mask, mini-map, all panels");
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond);

} // namespace
