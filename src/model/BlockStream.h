#pragma once
// A ring of fixed-size blocks that carries bytes from one producer thread to one consumer thread
// without a lock: the block states are the hand-off. The same class also reads a complete buffer in
// memory without waiting. Typed readers are little-endian.
#include <atomic>
#include <cstddef>
#include <cstdint>

struct BlockDescriptor {
    enum : uint8_t { kFree = 0, kFull = 1, kLast = 2 };
    std::atomic<uint32_t> size{0};  // bytes of data in the block
    uint8_t* memory = nullptr;
    std::atomic<uint8_t> state{kFree};
};

class CBlockStream {
public:
    enum : uint8_t { kModeStream = 0, kModeMemory = 2 };
    static constexpr uint32_t kStallMs = 5000;

    CBlockStream() = default;
    ~CBlockStream();
    CBlockStream(const CBlockStream&) = delete;
    CBlockStream& operator=(const CBlockStream&) = delete;

    // Streams between threads over `memory` (not owned) or over a block of its own (owned).
    // blockSize must be a multiple of 128 and blockCount at least 1; returns false when out of memory.
    bool Init(uint8_t* memory, uint32_t blockSize, uint16_t blockCount);
    // Reads a complete buffer of `size` bytes: one last block, readable at once.
    void InitOverMemory(const uint8_t* memory, size_t size);

    // Producer side.
    uint32_t BeginWrite(uint8_t** out);
    void AdvanceWrite(uint32_t n) { m_writePos += n; }
    void CommitWrite();
    bool IsReaderWaiting() const { return m_readerWaiting.load(std::memory_order_acquire) != 0; }

    // Consumer side.
    uint32_t BeginRead(const uint8_t** out);
    void AdvanceRead(uint32_t n) { m_readPos += n; }
    BlockDescriptor* WaitReadable();
    void ReleaseRead();
    const uint8_t* ReadPosition() const { return m_mode == kModeStream ? nullptr : m_readPos; }

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    float ReadF32();
    // Copies up to n bytes; at the end of the stream the rest of `dest` is left alone.
    void ReadBytes(void* dest, size_t n);
    void Skip(size_t n);
    void Align(uint32_t n);
    // True once a reader asked for bytes after the end of the stream (it got zeros).
    bool PastEnd() const { return m_pastEnd; }

    uint64_t WrittenTotal() const { return m_writtenTotal; }
    uint64_t ReadTotal() const { return m_readTotal; }
    uint8_t Mode() const { return m_mode; }
    uint16_t BlockCount() const { return m_blockCount; }

    // One polling step of a wait: throws the loader's error code, 10 when the loader stopped, or 7
    // after kStallMs without progress.
    void WaitStep();

private:
    void Release();
    void Stamp();
    // Makes at least `n` bytes readable in place when the stream has them; false at the end.
    bool EnsureReadable(uint32_t n);

    uint64_t m_capacity = 0;
    uint8_t* m_memory = nullptr;
    bool m_ownsMemory = false;
    uint8_t m_mode = kModeStream;
    std::atomic<uint8_t> m_readerWaiting{0};

    BlockDescriptor* m_writeDesc = nullptr;
    uint8_t* m_writePos = nullptr;
    uint8_t* m_writeEnd = nullptr;
    uint64_t m_writtenTotal = 0;

    BlockDescriptor* m_readDesc = nullptr;
    const uint8_t* m_readPos = nullptr;
    const uint8_t* m_readEnd = nullptr;
    uint64_t m_readTotal = 0;
    bool m_pastEnd = false;

    uint32_t m_blockSize = 0;
    uint16_t m_blockCount = 0;
    BlockDescriptor* m_descriptors = nullptr;
    std::atomic<uint32_t> m_progress{0};
};
