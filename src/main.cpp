// The Veldran area host. Without arguments it is the operator program; with an area number it
// hosts that save slot headless.
#include "app/HeadlessHost.h"
#include "app/TarnServerApp.h"
#include "loader/LoaderState.h"
#include "net/messages/ProgramNetServices.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/window/NullWindowSystem.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

void OnStopSignal(int)
{
    CNullWindowSystem::RequestCloseFromSignal();
}

// The operator program: the window system (SDL, or null when VELDRAN_VIDEO=null), then the
// application's start and its loop.
int RunOperatorProgram()
{
    std::unique_ptr<IWindowSystem> window;
    if (IsNullVideoRequested()) {
        // Without a window a signal stands in for the close box.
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
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    // The core cancels a running model load through the loader it cannot see.
    InstallLoaderServices();
    // Both roads host clients through the same network services.
    CProgramNetServices network;
    if (argc > 1)
        return RunHeadlessHost(argv[1]);
    return RunOperatorProgram();
}
