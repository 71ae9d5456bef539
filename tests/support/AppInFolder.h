#pragma once
// The application kept inside one folder for a test or a benchmark: its instance lock and its
// server core's files there, no idle sleep between frames, no pause when the core shuts down.
#include "app/ServerCore.h"
#include "app/TarnServerApp.h"

#include <string>

inline void KeepAppInFolder(CTarnServerApp& app, const std::string& path)
{
    app.SetLockDirectory(path);
    app.SetIdleSleep(0);
    app.SetCoreSetup([path](CServerCore& core) {
        core.SetDirectory(path);
        core.SetShutDownPause(0);
    });
}
