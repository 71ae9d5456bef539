#pragma once
// The headless road: `veldran <slot>` hosts a save slot without a window or display device. The
// calling thread stands in for the interface thread (it drains the frame and UI queues), the game
// thread runs the game; SIGINT or SIGTERM stops through the normal stop path and a second signal a
// second or more later ends the process at once (StopSignals.h).
#include <cstdint>
#include <functional>

#include "app/ProgramExit.h"
#include "app/services/UiServices.h"

// What stands in for the server control window on the headless road: the interface's hosting
// console answers the core's interface calls, keeps its own timers and runs the stop sequence a
// signal asks for. The host's thread stands in for the interface thread and calls all of it.
class IHostingConsole : public IUiServices {
public:
    // One pass of the idle loop, after the interface queues were drained.
    virtual void Step() = 0;
    // A stop signal arrived: warn the clients, wait for them, then stop the area.
    virtual void BeginStop() = 0;
    // The area has stopped after BeginStop, or the session ended on its own.
    virtual bool SessionOver() const = 0;
    // The session ended without a stop request (a failure of the area or of the lobby).
    virtual bool SessionFailed() const = 0;
};

// Parses a save-slot argument: decimal digits giving 0..99; -1 for anything else.
int32_t ParseSlotArgument(const char* text);

// Opens the save slot's area once the host is up (the game's start call).
using OpenAreaFunction = std::function<void(int32_t slot)>;

// Runs the headless host for the save slot named by `slotArgument` (the program's first argument)
// until a stop signal, a quit request or the end of the area session; returns its ProgramExit status.
// The first signal runs the console's stop sequence (the clients are warned and waited for).
// The console is installed as the interface services for the host's lifetime.
int RunHeadlessHost(
    const char* slotArgument, IHostingConsole& console, const OpenAreaFunction& openArea = {});
