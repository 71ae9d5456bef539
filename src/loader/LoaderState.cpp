/*
 * Holds the loader's running flag, error code and run number in one static record, and reads or
 * writes each under its recursive lock. A worker gets its number from BeginLoaderRun and passes it
 * to StopLoaderWithError, which ignores reports from retired runs and keeps only the first error.
 * StreamStatus and CoreLoaderServices expose the same flag and code to the model library's streams
 * and to the application core.
 */
#include "loader/LoaderState.h"

#include "app/services/LoaderServices.h"
#include "model/LoaderStatus.h"

#include "platform/Thread.h"

namespace {

struct LoaderStatus {
    plat::RecursiveLock lock;
    // Starts as running, so the first load needs no prior SetLoaderRunning(1).
    uint8_t running = 1;
    int32_t error = 0;
    uint32_t run = 0;
};

LoaderStatus& Status()
{
    static LoaderStatus status;
    return status;
}

} // namespace

void SetLoaderRunning(uint8_t on)
{
    LoaderStatus& s = Status();
    plat::LockGuard guard(s.lock);
    s.running = on;
    if (on)
        s.error = 0;
}

uint8_t IsLoaderRunning()
{
    LoaderStatus& s = Status();
    plat::LockGuard guard(s.lock);
    return s.running;
}

void SetLoaderError(int32_t code)
{
    LoaderStatus& s = Status();
    plat::LockGuard guard(s.lock);
    s.error = code;
}

int32_t GetLoaderError()
{
    LoaderStatus& s = Status();
    plat::LockGuard guard(s.lock);
    return s.error;
}

void StopLoaderWithError(uint32_t run, int32_t code)
{
    LoaderStatus& s = Status();
    plat::LockGuard guard(s.lock);
    // A run number other than the current one belongs to a retired run, so its report is dropped.
    if (run != s.run)
        return;
    // Only the first code sticks, and later failures of the same run do not overwrite the cause.
    if (s.error == 0)
        s.error = code;
    s.running = 0;
}

uint32_t BeginLoaderRun()
{
    LoaderStatus& s = Status();
    plat::LockGuard guard(s.lock);
    return ++s.run;
}

uint32_t CurrentLoaderRun()
{
    LoaderStatus& s = Status();
    plat::LockGuard guard(s.lock);
    return s.run;
}

namespace {

// The state as the model library's streams see it.
class StreamStatus : public ILoaderStatus {
public:
    int32_t GetLoaderError() override { return ::GetLoaderError(); }
    bool IsLoaderRunning() override { return ::IsLoaderRunning() != 0; }
};

class CoreLoaderServices : public ILoaderServices {
public:
    void CancelLoad() override { SetLoaderRunning(0); }
};

} // namespace

void InstallLoaderStatusForStreams()
{
    static StreamStatus status;
    SetLoaderStatus(&status);
}

void InstallLoaderServices()
{
    static CoreLoaderServices services;
    g_pLoaderServices = &services;
}
