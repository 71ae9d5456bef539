#pragma once
// qmUngzip: inflates one gzip member (RFC 1952 around an RFC 1951 deflate stream) from one block
// stream into another, handing the output over a block at a time so that the model parser can start
// before the member is decoded.
#include <cstdint>
#include <memory>

#include "loader/GzipPorts.h"

class qmUngzip {
public:
    qmUngzip();
    ~qmUngzip();
    qmUngzip(const qmUngzip&) = delete;
    qmUngzip& operator=(const qmUngzip&) = delete;

    void SetStreams(IGzipInput* input, IGzipOutput* output);

    // Decodes one member and returns the bytes written. Throws an int code: whatever the stream waits
    // throw, or kLoaderGzipHeader, kLoaderGzipData or kLoaderGzipTrailer for a damaged member, in
    // which case the output's last block is never committed (no short image is handed on as whole).
    // When the output's reader stops waiting for more before the member ends, decoding stops at the
    // next deflate block, the rest of the input is skipped and the trailer is not checked.
    uint32_t Run();

    int32_t Method() const { return m_method; }
    uint32_t Flags() const { return m_flags; }
    const char* Name() const { return "qmUngzip"; }

    // Decode tables: one 32-bit entry per index (see Ungzip.cpp).
    static constexpr uint32_t kLitRootBits = 10;
    static constexpr uint32_t kDistRootBits = 8;
    static constexpr uint32_t kLitTableSize = 4096;
    static constexpr uint32_t kDistTableSize = 2048;

private:
    void ReadHeader();
    bool Inflate();  // false when the reader stopped waiting (early stop)
    void StoredBlock();
    void DynamicTables();
    void HuffmanBlock(const uint32_t* lit, const uint32_t* dist);
    void ReadTrailer();

    bool NextChunk();
    void SlowRefill();
    void Refill()
    {
        if (m_end - m_cur >= 8)
            FastRefill();
        else
            SlowRefill();
    }
    void FastRefill();
    uint32_t Bits(uint32_t n);  // n <= 32; refills as needed
    bool Overrun() const { return m_bitCount < m_phantom * 8; }

    uint32_t FlushAt() const;
    void Flush();
    void Deliver(const uint8_t* data, uint32_t size);

    IGzipInput* m_in = nullptr;
    IGzipOutput* m_out = nullptr;
    int32_t m_method = -1;
    uint32_t m_flags = 0;

    // Input: the unread part of the current input block.
    const uint8_t* m_blockStart = nullptr;
    const uint8_t* m_cur = nullptr;
    const uint8_t* m_end = nullptr;
    uint32_t m_phantom = 0;  // zero bytes supplied past the end of the input

    // Bits not yet consumed, lowest first. Kept per decoder rather than process-wide, so two
    // decoders may run at once.
    uint64_t m_bitBuf = 0;
    uint32_t m_bitCount = 0;

    // Output: 32 KB of history followed by the bytes not yet handed to the output stream.
    std::unique_ptr<uint8_t[]> m_window;
    uint32_t m_pos = 0;
    uint32_t m_flushed = 0;
    uint8_t* m_outPtr = nullptr;
    uint32_t m_outAvail = 0;
    uint32_t m_total = 0;
    uint32_t m_crc = 0;

    uint32_t m_lit[kLitTableSize];
    uint32_t m_dist[kDistTableSize];
};

// Builds a canonical Huffman decode table (exposed for the tests). `entries[s]` is the symbol's
// entry without its bit count. Refuses an over-subscribed set, and an incomplete one unless
// `allowSingle` is set and the set is a single one-bit code. Returns false when refused.
bool BuildInflateTable(uint32_t* table, uint32_t capacity, uint32_t rootBits, const uint8_t* lengths,
                       uint32_t count, const uint32_t* entries, bool allowSingle);
