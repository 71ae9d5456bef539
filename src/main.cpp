// The Veldran area host. Without arguments it is the operator program; with an area number it
// hosts that save slot headless.
#include "app/HeadlessHost.h"
#include "app/TarnServerApp.h"
#include "editor/EditorLinks.h"
#include "editor/EditorServices.h"
#include "area/AreaBuilderTable.h"
#include "area/AreaCtrl.h"
#include "game/flow/GameServices.h"
#include "game/flow/PendingTimeoutTask.h"
#include "game/records/GameRecords.h"
#include "loader/LoaderState.h"
#include "net/messages/MessageHub.h"
#include "net/messages/ProgramHubGame.h"
#include "net/messages/ProgramNetServices.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/ProgramUiServices.h"
#include "ui/console/HostingConsole.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/window/TextureCache.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

void OnStopSignal(int)
{
    CNullWindowSystem::RequestCloseFromSignal();
}

// The operator's disconnect from the player info dialog: the game's pending time-out closes the
// client unless it leaves by itself first. The interface does not link the game, so the link is made
// here.
void AddPendingDisconnect(uint16_t clientId, uint32_t ms)
{
    if (CTaskPendingTimeout* task = g_pTaskPendingTimeout.load())
        task->Add(clientId, static_cast<int32_t>(ms));
}

// The operator program: the window system (SDL, or null when VELDRAN_VIDEO=null), then the
// application's start and its loop.
int RunOperatorProgram()
{
    std::unique_ptr<IWindowSystem> window;
    if (IsNullVideoRequested()) {
        // Without a window a signal ends the session: the program quits.
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        window = std::make_unique<CNullWindowSystem>();
    } else {
        std::string error;
        window = plat::sdl::CreateSdlWindowSystem(&error);
        if (!window) {
            std::fprintf(stderr, "veldran: %s (VELDRAN_VIDEO=null runs without a display)\n", error.c_str());
            return 1;
        }
    }
    // The operator interface: its services (the window manager and the session setters) and the
    // texture cache the core makes at start-up.
    CProgramUiServices ui;
    // The area editor: the main menu's icon, its halves of the interface queue and its services.
    // Whether the viewer is in the game is the message hub's to say.
    CEditorServices editor;
    InstallAreaEditor(editor);
    SetViewerInGameQuery([] {
        CMessageHub* hub = g_pMessageHub;
        return hub != nullptr && hub->IsViewerInGame();
    });
    g_makeTextureCache = MakeTextureCache;
    SetPendingTimeoutAdd(AddPendingDisconnect);

    int exitCode;
    {
        CTarnServerApp app(window.get());
        if (!app.InitInstance()) {
            app.ExitInstance();
            exitCode = 1;
        } else {
            exitCode = app.Run();
        }
    }
    SetPendingTimeoutAdd(nullptr);
    g_makeTextureCache = nullptr;
    SetViewerInGameQuery(nullptr);
    RemoveAreaEditor();
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    // The core cancels a running model load through the loader it cannot see.
    InstallLoaderServices();
    // Both roads open an area through the same game, area controller and network services.
    InstallAreaBuilders();
    // The area code picks items and sizes enemy groups from the game's records.
    InstallGameRecordLookups();
    CAreaCtrl areaCtrl;
    CGameServices game;
    CProgramHubGame hubGame;
    CProgramNetServices network(&hubGame);
    int exitCode;
    if (argc > 1) {
        // The interface's hosting console plays the control window's part.
        CHostingConsole console;
        exitCode = RunHeadlessHost(argv[1], console, [](int32_t slot) { OpenHostedArea(slot, nullptr); });
    } else {
        exitCode = RunOperatorProgram();
    }
    ShutdownAreaCtrl();
    RemoveAreaBuilders();
    return exitCode;
}
