// The Veldran area host. Without arguments it is the operator program; with an area number it
// hosts that save slot headless.
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/window/NullWindowSystem.h"
#include "program/Program.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

void OnStopSignal(int)
{
    CNullWindowSystem::RequestCloseFromSignal();
}

// The operator program on SDL, or on the null window system when VELDRAN_VIDEO=null.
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
    return RunOperatorRoad(*window);
}

} // namespace

int main(int argc, char** argv)
{
    return argc > 1 ? RunHeadlessRoad(argv[1]) : RunOperatorProgram();
}
