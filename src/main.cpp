// The Veldran area host. Without arguments it is the operator program; with an area number it
// hosts that save slot headless; --help prints the usage.
#include "app/StopSignals.h"
#include "platform/sdl/SdlWindowSystem.h"
#include "platform/window/NullWindowSystem.h"
#include "program/CommandLine.h"
#include "program/Program.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The operator program on SDL, or on the null window system when VELDRAN_VIDEO=null.
int RunOperatorProgram()
{
    // A signal quits without a question on either window system. Installed first: SDL then leaves
    // them in place instead of turning a signal into a close of the window, which would only open
    // the exit confirmation.
    InstallStopSignals();
    std::unique_ptr<IWindowSystem> window;
    if (IsNullVideoRequested()) {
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
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.road) {
    case ProgramRoad::kUsage:
        std::fputs(UsageText(), stdout);
        return 0;
    case ProgramRoad::kRefused:
        std::fprintf(stderr, "veldran: unexpected argument \"%s\"\n\n%s", line.argument.c_str(), UsageText());
        return 2;
    case ProgramRoad::kHeadless:
        return RunHeadlessRoad(line.argument.c_str());
    case ProgramRoad::kOperator:
        break;
    }
    return RunOperatorProgram();
}
