#pragma once
// The two ends of the block streams the gzip decoder works between. The decoder sees them through
// these interfaces so that its tests and benchmark can feed it from memory in any chunking; the calls
// are made once per block, never per byte.
#include <cstdint>

class IGzipInput {
public:
    virtual ~IGzipInput() = default;
    // Readable bytes at *data (waits for a block); 0 at the end of the stream.
    virtual uint32_t BeginRead(const uint8_t** data) = 0;
    virtual void AdvanceRead(uint32_t n) = 0;
    // Skips to the last block of the stream, so the producer can finish.
    virtual void WaitReadable() = 0;
    virtual void ReleaseRead() = 0;
};

class IGzipOutput {
public:
    virtual ~IGzipOutput() = default;
    // Free bytes at *data (hands over a full block and may wait for a free one); never 0.
    virtual uint32_t BeginWrite(uint8_t** data) = 0;
    virtual void AdvanceWrite(uint32_t n) = 0;
    // Hands over the last block; called once after the last byte.
    virtual void CommitWrite() = 0;
    // The consumer has finished its own reading and only waits for the end of the stream.
    virtual bool IsReaderWaiting() = 0;
};
