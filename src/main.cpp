// The Veldran area host. Without arguments it is the operator program; with an area number it
// hosts that save slot headless.
#include "app/HeadlessHost.h"
#include "app/ServerCore.h"

#include "platform/Cp932.h"
#include "platform/InstanceLock.h"

#include <cstdio>
#include <memory>

namespace {

// The operator program. The frame window, the splash and the render loop come with the window and
// display issues; until then the core's start-up reports that it cannot show anything, and the
// error goes where the message box will.
int RunOperatorProgram(int argc, char** argv)
{
    plat::InstanceLock instance;
    if (!instance.Acquire("VELDRAN"))
        return 1;
    auto core = std::make_unique<CServerCore>(argc, argv);
    if (!core->Start()) {
        if (core->IsErrorSet()) {
            std::string text = plat::ToUtf8(core->GetErrorText());
            std::fprintf(stderr, "%s\n", text.c_str());
        }
        core->StopMainLoop();
        core->ShutDown();
        return 1;
    }
    // The render loop runs here until the frame queue's quit flag is set.
    core->StopMainLoop();
    core->ShutDown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return RunHeadlessHost(argc, argv);
    return RunOperatorProgram(argc, argv);
}
