#include "app/HeadlessHost.h"

#include "app/CallQueue.h"
#include "app/GameCalls.h"
#include "app/ProgramExit.h"
#include "app/ServerCore.h"
#include "app/StopSignals.h"
#include "app/services/GameServices.h"
#include "data/SaveFailures.h"

#include "platform/Cp932.h"
#include "platform/InstanceLock.h"
#include "platform/Log.h"
#include "platform/Thread.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kIdlePollMs = 20;

void Log(const std::string& line)
{
    plat::WriteLogLine(line);
}

void LogError(const std::string& cp932)
{
    std::string utf8 = plat::ToUtf8(cp932);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
}

// One pass of the interface thread's idle loop without rendering.
void DrainInterfaceQueues()
{
    if (CFrameCallQueue* frame = g_pFrameCallQueue.load(std::memory_order_acquire))
        frame->Drain();
    if (CUiCallQueue* ui = g_pUiCallQueue.load(std::memory_order_acquire))
        ui->Drain();
}

bool QuitRequested()
{
    CFrameCallQueue* frame = g_pFrameCallQueue.load(std::memory_order_acquire);
    return frame != nullptr && frame->IsQuitRequested();
}

} // namespace

int32_t ParseSlotArgument(const char* text)
{
    if (text == nullptr || *text == '\0' || std::strlen(text) > 2)
        return -1;
    int32_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        value = value * 10 + (*p - '0');
    }
    return value;
}

int RunHeadlessHost(const char* slotArgument, IHostingConsole& console, const OpenAreaFunction& openArea)
{
    int32_t slot = ParseSlotArgument(slotArgument);
    if (slot < 0) {
        LogError(std::string("veldran: the area number must be a save slot from 0 to 99, not \"")
            + (slotArgument != nullptr ? slotArgument : "") + "\" (veldran --help shows the usage)");
        return kExitUsage;
    }
    InstallStopSignals();

    plat::InstanceLock instance;
    if (!instance.Acquire("VELDRAN")) {
        LogError(LockFailureText(instance));
        return kExitFailed;
    }
    // The exit status counts this host's own saves only.
    ForgetUnsavedFiles();

    IUiServices* previousUi = g_pUiServices;
    g_pUiServices = &console;
    struct RestoreUi {
        IUiServices* previous;
        ~RestoreUi() { g_pUiServices = previous; }
    } restoreUi { previousUi };
    auto core = std::make_unique<CServerCore>();
    if (!core->StartHeadless(slot)) {
        LogError(core->GetErrorText());
        core->StopMainLoop();
        core->ShutDown();
        return kExitFailed;
    }
    Log("Veldran headless host started: save slot " + std::to_string(slot) + ", port "
        + std::to_string(core->GetPort()));

    if (openArea)
        openArea(slot);
    // The interface queues carry texts and notices only: a look every 20 ms keeps an idle host
    // from waking the processor hundreds of times a second.
    bool stopBegun = false;
    while (!QuitRequested() && !console.SessionOver()) {
        if (IsStopSignalled() && !stopBegun) {
            Log("Stopping the area");
            console.BeginStop();
            stopBegun = true;
        }
        DrainInterfaceQueues();
        console.Step();
        plat::Sleep(kIdlePollMs);
    }
    int exitCode = console.SessionFailed() && !IsStopSignalled() ? kExitFailed : kExitStopped;
    Log("Stopping the host");

    // An open area runs its own stop sequence (with its save) before the game thread ends.
    if (g_pGameServices != nullptr && g_pGameServices->HasAreaMainTask()) {
        PostStopArea();
        while (g_pGameServices->HasAreaMainTask()) {
            DrainInterfaceQueues();
            plat::Sleep(2);
        }
    }
    core->StopMainLoop();
    DrainInterfaceQueues();
    core->ShutDown();
    core.reset();
    // Each failed save has logged its file and reason; the exit status must not call it success.
    if (ReportUnsavedFiles())
        return kExitSaveFailed;
    Log("Veldran headless host stopped");
    return exitCode;
}
