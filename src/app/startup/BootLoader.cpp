// The boot screen's loader thread: it runs beside the rendering thread while the bar pulses, and
// what it finds decides whether the main menu opens or the program quits. Every step runs, so the
// screen can show the first failure once the loader is done.
#include "app/ServerCore.h"
#include "app/services/GameServices.h"
#include "app/startup/BootScreen.h"
#include "app/startup/BootSteps.h"

void BootLoaderThread(CTaskBootScreen* task)
{
    const BootMessageSink report = [task](const std::string& text, const std::string&) {
        task->SetMessage(text);
    };
    task->settingsOk.store(CheckSettingsFile(report), std::memory_order_release);
    if (g_pServerCore != nullptr)
        g_pServerCore->saveDigestFailed.store(CheckSaveFileDigests(), std::memory_order_release);
    task->started.store(1, std::memory_order_release);
    task->dataFilesOk.store(CheckInstalledDataFiles(g_pServerCore, report), std::memory_order_release);
    RunSaveSlotPasses(g_pGameServices);
    task->loaderDone.store(1, std::memory_order_release);
}
