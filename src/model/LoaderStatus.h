#pragma once
// What the block stream's waits and the model reader need to know of the background loader that owns
// the threads: its error code and whether it still runs, and the codes a failed load reports. The
// model library declares it because it calls it; the loader library, above, implements it and
// installs its implementation. Until then a stream behaves as if the loader ran without error.
#include <cstdint>

// The loader's result codes: what a failed load reports through its status and the worker's exit
// code, and the integers thrown out of stream waits and model parsing (the loader catches them).
// 1-3 and 7-10 are the loader's own, 11 is the model reader's (a file that breaks its format), 12 and
// up are the refusals added for missing and damaged data.
enum LoaderCode : int32_t {
    kLoaderOk = 0,
    kLoaderLooseOpenFailed = 1,  // a loose file cannot be opened
    kLoaderPackOpenFailed = 2,   // a pack file cannot be opened
    kLoaderReadFailed = 3,       // a read from the file failed
    kLoaderStalled = 7,          // no stream progress for more than 5,000 ms (the parser's side)
    kLoaderReadStalled = 8,      // the same, seen by the file-read thread
    kLoaderUngzipStalled = 9,    // the same, seen by the gzip thread
    kLoaderStopped = 10,         // the loader was stopped
    kLoaderBadModel = 11,        // a model file that breaks its own format (thrown by the reader)
    kLoaderNotInDirectory = 12,  // a request whose name its pack's directory does not hold
    kLoaderFileTruncated = 13,   // a pack or loose file ends before its record's size
    kLoaderGzipHeader = 14,      // not a gzip member (bad magic) or not deflate
    kLoaderGzipData = 15,        // corrupt or truncated deflate data
    kLoaderGzipTrailer = 16,     // CRC-32 or length of the inflated image does not match the trailer

    // The names the block streams and the model reader throw under: the same codes seen from below.
    kLoaderErrorTimeout = kLoaderStalled,
    kLoaderErrorStopped = kLoaderStopped,
    kLoaderErrorBadModel = kLoaderBadModel,
};

// A stall is the one failure worth another try.
inline bool IsLoaderTimeout(int32_t code)
{
    return code == kLoaderStalled || code == kLoaderReadStalled || code == kLoaderUngzipStalled;
}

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
