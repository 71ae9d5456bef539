#pragma once
// The loader's error codes: what a failed load reports through GetLoaderError and the worker's exit
// code. 1-3 and 7-10 are the loader's own, 11 is the model reader's (a file that breaks its format),
// 12 and up are the refusals added for missing and damaged data.
#include <cstdint>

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
};

// A stall is the one failure worth another try.
inline bool IsLoaderTimeout(int32_t code)
{
    return code == kLoaderStalled || code == kLoaderReadStalled || code == kLoaderUngzipStalled;
}
