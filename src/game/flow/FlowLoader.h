#pragma once
// The background loader as the game flow drives it: clear the tables, start the master thread over
// the load list, poll it without blocking, unload what the next area does not need and free every
// loaded model. Tests install a stand-in that ends after a number of frames with a chosen result.
#include <cstdint>

class IFlowLoader {
public:
    enum class Poll { kRunning, kEnded, kWaitFailed };

    virtual ~IFlowLoader() = default;
    virtual void ClearTables() = 0;
    // False when the thread could not be started.
    virtual bool Start() = 0;
    // Never blocks; after kEnded the thread is joined and `exitCode` holds its result (0 failure).
    virtual Poll PollEnd(uint32_t& exitCode) = 0;
    // Waits for a running thread (before loaded models are freed).
    virtual void Join() = 0;
    virtual void UnloadUnwanted(bool force) = 0;
    virtual void FreeAll() = 0;
};

// The installed loader; the program's real one when none is installed.
extern IFlowLoader* g_pFlowLoader;
IFlowLoader& FlowLoader();
