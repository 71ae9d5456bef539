#pragma once
// What the block stream's waits need to know of the background loader that owns the threads: its
// error code and whether it still runs. The loader installs its implementation; until then a stream
// behaves as if the loader ran without error.
#include <cstdint>

// Integer codes thrown out of stream waits and model parsing; the loader catches them.
enum : int32_t {
    kLoaderErrorTimeout = 7,    // no stream progress for more than 5,000 ms
    kLoaderErrorStopped = 10,   // the loader was stopped
    kLoaderErrorBadModel = 11,  // a model file broke its own format
};

// A failing job sets its error code no later than it clears the running flag (one locked step), so a
// wait that sees the loader stopped also sees why.
class ILoaderStatus {
public:
    virtual ~ILoaderStatus() = default;
    // 0 when there is no error.
    virtual int32_t GetLoaderError() = 0;
    virtual bool IsLoaderRunning() = 0;
};

// Installs the loader's status for every stream (nullptr: running, no error). The object must outlive
// every stream wait that can see it.
void SetLoaderStatus(ILoaderStatus* status);
ILoaderStatus* GetLoaderStatus();
