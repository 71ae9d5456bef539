#pragma once
// The operator start-up for a frame benchmark: the run template and the built data set copied into a
// temporary directory, fake game, net and editor services, the application initialised on the null
// window system with its start-up logos ended. Each benchmark adds its own windows on top.
#include "app/FakeServices.h"
#include "support/AppInFolder.h"
#include "support/TempDir.h"

#include "app/ServerCore.h"
#include "app/TarnServerApp.h"
#include "app/TaskList.h"
#include "app/services/TextureCacheServices.h"
#include "app/startup/LogoTask.h"
#include "data/SystemSettings.h"
#include "platform/Time.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/ProgramUiServices.h"
#include "ui/window/TextureCache.h"
#include "ui/window/WindowManager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

struct FrameScreen {
    // `format`: the back buffer's (22 X8R8G8B8; the settings' default is 23, R5G6B5).
    explicit FrameScreen(int port, int32_t format = 22)
    {
        namespace fs = std::filesystem;
        const std::string build = VELDRAN_BINARY_DIR;
        fs::copy(build + "/run-template", dir.Path(), fs::copy_options::recursive | fs::copy_options::skip_existing);
        fs::copy(build + "/data", dir.File("data"), fs::copy_options::recursive | fs::copy_options::skip_existing);
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=" << port << "\n";
        CSystemSettings& s = GetSystemSettings();
        s.SetDirectory(dir.Path());
        s.width = 800;
        s.height = 600;
        s.format = format;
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
        KeepAppInFolder(*app, dir.Path());
        ready = app->InitInstance() && g_pWindowManager != nullptr;
        if (!ready)
            return;
        // The start-up logos are not part of the measured load: end them first.
        for (CTask* t = g_pRenderTaskList->Head(); t != nullptr; t = t->next)
            if (t->id == CTaskLogo::kTaskId)
                t->state = TASK_KILL;
    }
    ~FrameScreen()
    {
        app.reset();
        g_makeTextureCache = nullptr;
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
        g_pEditorServices = nullptr;
        plat::SetClock(nullptr);
        std::filesystem::current_path(previous);
    }
    FrameScreen(const FrameScreen&) = delete;
    FrameScreen& operator=(const FrameScreen&) = delete;

    // One frame of 17 ms.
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
    CProgramUiServices ui;
    CNullWindowSystem window;
    std::unique_ptr<CTarnServerApp> app;
    std::filesystem::path previous;
    bool ready = false;
};
