/*
 * Provides memory-backed ends for the qmUngzip decoder, with zlib as the reference it is checked
 * against. MemoryInput hands out a fixed buffer in chunks. MemoryOutput gathers written blocks and
 * records each block's size and whether it was the committed last one. RunUngzip connects both
 * ends to a decoder, runs it, and turns any thrown int into a result code. ZlibGzip builds gzip
 * members with optional header fields and flush points, and ZlibGunzip reports whether zlib
 * decodes a member to its end.
 */
#pragma once
// Memory-backed ends for the gzip decoder and zlib as the reference it is held against.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "loader/GzipPorts.h"
#include "loader/Ungzip.h"

namespace gztest {

using Bytes = std::vector<uint8_t>;

// Hands out a buffer in chunks of `chunk` bytes, as a block stream hands out blocks.
class MemoryInput : public IGzipInput {
public:
    // The buffer is referenced, not copied, so it must outlive the input object.
    MemoryInput(const uint8_t* data, size_t size, uint32_t chunk) : m_data(data), m_size(size), m_chunk(chunk) {}
    uint32_t BeginRead(const uint8_t** data) override
    {
        // A new chunk opens only once the current one is used up. For example, with size 100 and
        // chunk 32, the chunks end at 32, 64, 96 and 100, and a read at 100 returns 0.
        if (m_pos == m_blockEnd) {
            if (m_pos == m_size) {
                *data = m_data + m_pos;
                return 0;
            }
            m_blockEnd = m_pos + m_chunk < m_size ? m_pos + m_chunk : m_size;
        }
        *data = m_data + m_pos;
        return uint32_t(m_blockEnd - m_pos);
    }
    void AdvanceRead(uint32_t n) override { m_pos += n; }
    // Only records the call; ReleaseRead uses the flag to decide how far to skip.
    void WaitReadable() override { m_waited = true; }
    void ReleaseRead() override
    {
        m_released = true;
        // After a WaitReadable call, releasing jumps to the end of the buffer. Otherwise it skips
        // only the rest of the current chunk, and the next BeginRead opens a chunk from there.
        m_pos = m_blockEnd = m_waited ? m_size : m_blockEnd;
    }
    size_t Position() const { return m_pos; }
    // True only when both calls happened and the position reached the end.
    bool Drained() const { return m_waited && m_released && m_pos == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    uint32_t m_chunk;
    size_t m_pos = 0;
    size_t m_blockEnd = 0;
    bool m_waited = false;
    bool m_released = false;
};

// Collects the output in blocks of `blockSize` bytes and records how each was handed over.
class MemoryOutput : public IGzipOutput {
public:
    explicit MemoryOutput(uint32_t blockSize) : m_blockSize(blockSize), m_block(blockSize) {}
    uint32_t BeginWrite(uint8_t** data) override
    {
        // A full block is handed over as not-last at the next BeginWrite rather than in
        // AdvanceWrite. A block filled exactly by the final write can then still be closed as the
        // last one by CommitWrite.
        if (m_open && m_used == m_blockSize) {
            Close(false);
        }
        if (!m_open) {
            m_open = true;
            m_used = 0;
        }
        *data = m_block.data() + m_used;
        return m_blockSize - m_used;
    }
    void AdvanceWrite(uint32_t n) override
    {
        m_used += n;
        // Lets a test act after every write, for example to set readerWaiting partway through an
        // output.
        if (onAdvance)
            onAdvance(*this);
    }
    void CommitWrite() override
    {
        // Closes the open block as last, even an empty one. If no block is open, the commit
        // records no last block.
        if (m_open)
            Close(true);
        committed = true;
        readerWaiting = false;
    }
    bool IsReaderWaiting() override { return readerWaiting; }

    Bytes data;                          // bytes of every block handed over
    std::vector<uint32_t> blockSizes;    // size of each handed-over block
    std::vector<bool> blockLast;         // whether it was the committed last block
    bool committed = false;
    bool readerWaiting = false;
    std::function<void(MemoryOutput&)> onAdvance;

private:
    void Close(bool last)
    {
        data.insert(data.end(), m_block.begin(), m_block.begin() + m_used);
        blockSizes.push_back(m_used);
        blockLast.push_back(last);
        m_open = false;
    }
    uint32_t m_blockSize;
    Bytes m_block;
    uint32_t m_used = 0;
    bool m_open = false;
};

struct GzipOptions {
    int level = 6;
    int strategy = Z_DEFAULT_STRATEGY;
    const char* name = nullptr;
    const char* comment = nullptr;
    const char* extra = nullptr;
    bool headerCrc = false;
    int flushEvery = 0;  // a full flush after this many input bytes: many deflate blocks
};

inline Bytes ZlibGzip(const Bytes& input, const GzipOptions& opt = {})
{
    z_stream s{};
    // A windowBits of 15 + 16 makes zlib write a gzip wrapper instead of a zlib one.
    deflateInit2(&s, opt.level, Z_DEFLATED, 15 + 16, 9, opt.strategy);
    gz_header head{};
    head.os = 3;
    std::string extra = opt.extra ? opt.extra : "";
    // The header is set only when an option asks for a field; otherwise zlib writes its default
    // gzip header.
    if (opt.name || opt.comment || opt.extra || opt.headerCrc) {
        head.name = reinterpret_cast<Bytef*>(const_cast<char*>(opt.name));
        head.comment = reinterpret_cast<Bytef*>(const_cast<char*>(opt.comment));
        if (opt.extra) {
            // Points into the local copy, which lives until deflateEnd at the end of the function.
            head.extra = reinterpret_cast<Bytef*>(extra.data());
            head.extra_len = uInt(extra.size());
        }
        head.hcrc = opt.headerCrc ? 1 : 0;
        deflateSetHeader(&s, &head);
    }
    // Adds slack beyond deflateBound, which does not count the bytes each full flush adds.
    Bytes out(deflateBound(&s, uLong(input.size())) + 1024 + input.size() / 8);
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    size_t fed = 0;
    // With flushEvery at 0 the whole input goes in a single Z_FINISH call. With 1000 and 2500
    // input bytes, the calls feed 1000 and 1000 with Z_FULL_FLUSH, then 500 with Z_FINISH.
    const size_t step = opt.flushEvery > 0 ? size_t(opt.flushEvery) : input.size();
    for (;;) {
        // On empty input n is 0 and fed already equals the size, so the first call finishes the
        // stream.
        const size_t n = std::min(step, input.size() - fed);
        s.next_in = const_cast<Bytef*>(input.data() + fed);
        s.avail_in = uInt(n);
        fed += n;
        const bool last = fed == input.size();
        const int rc = deflate(&s, last ? Z_FINISH : Z_FULL_FLUSH);
        if (last && rc == Z_STREAM_END)
            break;
        // A hard error ends the loop, and the result is whatever was written so far.
        if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END)
            break;
    }
    // Trims the buffer to the bytes deflate actually produced.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// zlib's verdict on one gzip member: true with the output when it decodes to its end.
inline bool ZlibGunzip(const uint8_t* data, size_t size, Bytes& out)
{
    z_stream s{};
    if (inflateInit2(&s, 15 + 16) != Z_OK)
        return false;
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = uInt(size);
    out.clear();
    uint8_t buf[16384];
    int rc;
    do {
        s.next_out = buf;
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - s.avail_out));
        // Stops collecting past 64 MiB; unless that same call reached the stream end, the result
        // is false.
        if (out.size() > (64u << 20))
            break;
    } while (rc == Z_OK);
    inflateEnd(&s);
    // Only a member decoded through its trailer counts; bytes after it are not examined.
    return rc == Z_STREAM_END;
}

struct UngzipResult {
    // Stays 0 when Run returns normally.
    int code = 0;  // 0 or the int thrown
    uint32_t returned = 0;
    Bytes data;
    bool committed = false;
};

inline UngzipResult RunUngzip(qmUngzip& dec, const uint8_t* data, size_t size, uint32_t inChunk = 32768,
                              uint32_t outBlock = 32768, MemoryOutput* outSpy = nullptr)
{
    MemoryInput in(data, size, inChunk);
    MemoryOutput localOut(outBlock);
    // A caller-supplied output lets a test set onAdvance or readerWaiting and inspect the blocks
    // afterwards.
    MemoryOutput& out = outSpy ? *outSpy : localOut;
    dec.SetStreams(&in, &out);
    UngzipResult r;
    try {
        // Only int exceptions are caught; any other type propagates to the test.
        r.returned = dec.Run();
    } catch (int code) {
        r.code = code;
    }
    // Output and the commit flag are copied even after a throw, so a test sees what was written
    // before the failure.
    r.data = out.data;
    r.committed = out.committed;
    return r;
}

} // namespace gztest
