/*
 * Implements the block ring. The producer fills a free block, marks it full (or last on commit)
 * and moves to the next; the consumer waits for a block that is not free, reads it through the
 * typed readers and marks it free again. Each descriptor's size is stored before its state, and
 * the state store uses release order, so a reader that acquires the state also sees the size and
 * the bytes. Both sides stamp a shared progress clock before they wait, and WaitStep turns a
 * loader error, a stopped loader or a stall into a thrown int. In memory mode one last block
 * covers the buffer and is never handed back as free, so reads finish without waiting.
 */
#include "model/BlockStream.h"

#include <cstring>
#include <new>

#include "model/LoaderStatus.h"
#include "platform/Memory.h"
#include "platform/Thread.h"
#include "platform/Time.h"

CBlockStream::~CBlockStream() { Release(); }

// Returns the stream to the empty state that Init and InitOverMemory both start from; it is also
// the failure path of Init.
void CBlockStream::Release()
{
    // The descriptors were built with placement new, so each one is destroyed by hand before the
    // raw aligned block is freed.
    if (m_descriptors) {
        for (uint16_t i = 0; i < m_blockCount; ++i)
            m_descriptors[i].~BlockDescriptor();
        plat::AlignedFree(m_descriptors);
    }
    // Memory passed in by the caller is left alone; only a buffer this class allocated is freed.
    if (m_ownsMemory)
        plat::AlignedFree(m_memory);
    m_descriptors = nullptr;
    m_memory = nullptr;
    m_ownsMemory = false;
    m_capacity = 0;
    m_blockSize = 0;
    m_blockCount = 0;
    m_mode = kModeStream;
    m_readerWaiting.store(0, std::memory_order_release);
    m_writeDesc = m_readDesc = nullptr;
    m_writePos = m_writeEnd = nullptr;
    m_readPos = m_readEnd = nullptr;
    m_writtenTotal = m_readTotal = 0;
    m_pastEnd = false;
}

bool CBlockStream::Init(uint8_t* memory, uint32_t blockSize, uint16_t blockCount)
{
    Release();
    // A zero size or count leaves the stream released and unusable.
    if (blockSize == 0 || blockCount == 0)
        return false;
    // Computed in 64 bits, so 65535 blocks of a large size cannot overflow before it is used as an
    // allocation size.
    m_capacity = uint64_t(blockSize) * blockCount;
    if (memory) {
        m_memory = memory;
    } else {
        m_memory = static_cast<uint8_t*>(plat::AlignedAlloc(size_t(m_capacity), 128));
        if (!m_memory)
            return false;
        m_ownsMemory = true;
    }
    void* raw = plat::AlignedAlloc(sizeof(BlockDescriptor) * blockCount, 128);
    if (!raw) {
        // Frees the data buffer as well when Init allocated it, so a failed Init leaks nothing.
        Release();
        return false;
    }
    m_descriptors = static_cast<BlockDescriptor*>(raw);
    for (uint16_t i = 0; i < blockCount; ++i) {
        // Block i starts at i * blockSize in the one buffer; for example, with blockSize 4096,
        // block 2 starts at byte 8192.
        BlockDescriptor* d = new (&m_descriptors[i]) BlockDescriptor;
        d->memory = m_memory + size_t(i) * blockSize;
    }
    m_blockSize = blockSize;
    m_blockCount = blockCount;
    m_writeDesc = m_readDesc = m_descriptors;
    return true;
}

// Lets the stream act as if a producer had already written the whole buffer and committed it.
void CBlockStream::InitOverMemory(const uint8_t* memory, size_t size)
{
    Release();
    // The stream only reads this memory; the block pointer is shared with the writable layout.
    m_memory = const_cast<uint8_t*>(memory);
    m_capacity = size;
    m_descriptors = static_cast<BlockDescriptor*>(plat::AlignedAlloc(sizeof(BlockDescriptor), 128));
    if (!m_descriptors)
        throw std::bad_alloc();
    new (m_descriptors) BlockDescriptor;
    m_blockCount = 1;
    // The block size is only 32 bits wide, so a larger buffer is readable only up to 4294967295
    // bytes.
    m_blockSize = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    m_descriptors->memory = m_memory;
    m_descriptors->size.store(m_blockSize, std::memory_order_relaxed);
    // Marking the block last without a producer makes BeginRead return its bytes at once and then
    // report the end, with no wait.
    m_descriptors->state.store(BlockDescriptor::kLast, std::memory_order_release);
    m_writtenTotal = m_blockSize;
    m_writeDesc = m_readDesc = m_descriptors;
    m_mode = kModeMemory;
}

void CBlockStream::Stamp() { m_progress.store(plat::timeGetTime(), std::memory_order_release); }

void CBlockStream::WaitStep()
{
    // The other side stamps progress too: load the stamp before reading the clock, or a stamp made in
    // between would lie after "now" and the wrapped difference would look like a stall.
    const uint32_t progress = m_progress.load(std::memory_order_acquire);
    uint32_t elapsed = plat::Elapsed(plat::timeGetTime(), progress);
    if (ILoaderStatus* status = GetLoaderStatus()) {
        // A failing job records its code and stops the loader in one step. Reading the running flag
        // first means a stop seen here is never missing its code, which takes precedence.
        bool running = status->IsLoaderRunning();
        if (int32_t code = status->GetLoaderError())
            throw int(code);
        if (!running)
            throw int(kLoaderErrorStopped);
    }
    // A stamp counts as progress from either side, so only 5000 ms with neither side moving raises
    // the timeout.
    if (elapsed > kStallMs)
        throw int(kLoaderErrorTimeout);
    // Yields the thread instead of blocking, so the poll resumes as soon as the scheduler allows.
    plat::Sleep(0);
}

uint32_t CBlockStream::BeginWrite(uint8_t** out)
{
    if (m_writeEnd) {
        // A block is still open with room left, so the caller keeps filling it.
        if (m_writePos < m_writeEnd) {
            *out = m_writePos;
            return uint32_t(m_writeEnd - m_writePos);
        }
        // The open block is full: its size is stored before the release store of kFull, so the
        // reader sees both together.
        uint32_t size = uint32_t(m_writePos - m_writeDesc->memory);
        m_writeDesc->size.store(size, std::memory_order_relaxed);
        m_writeDesc->state.store(BlockDescriptor::kFull, std::memory_order_release);
        m_writtenTotal += size;
        // Moves to the next descriptor, wrapping from the last to the first; with 4 blocks, index
        // 3 goes to 0.
        m_writeDesc = m_writeDesc + 1 == m_descriptors + m_blockCount ? m_descriptors : m_writeDesc + 1;
        m_writeEnd = nullptr;
    }
    // Stamps before waiting, so the stall time counts from this request and not from older
    // progress.
    Stamp();
    while (m_writeDesc->state.load(std::memory_order_acquire) != BlockDescriptor::kFree)
        WaitStep();
    m_writePos = m_writeDesc->memory;
    m_writeEnd = m_writePos + m_blockSize;
    *out = m_writePos;
    return m_blockSize;
}

// Ends the stream: the block being written, however short, becomes the last block, and the reader
// stops after its bytes.
void CBlockStream::CommitWrite()
{
    if (!m_writeEnd) {
        // Nothing open (an empty stream): the reader still needs a last block to see the end.
        Stamp();
        while (m_writeDesc->state.load(std::memory_order_acquire) != BlockDescriptor::kFree)
            WaitStep();
        m_writePos = m_writeEnd = m_writeDesc->memory;
    }
    uint32_t size = uint32_t(m_writePos - m_writeDesc->memory);
    m_writeDesc->size.store(size, std::memory_order_relaxed);
    m_writeDesc->state.store(BlockDescriptor::kLast, std::memory_order_release);
    m_writtenTotal += size;
    m_writeDesc = m_writeDesc + 1 == m_descriptors + m_blockCount ? m_descriptors : m_writeDesc + 1;
    m_writeEnd = nullptr;
    // The reader has reached the end, so it is no longer waiting.
    m_readerWaiting.store(0, std::memory_order_release);
    Stamp();
}

// Returns the bytes still unread in the current block, moving on to the next block when this one
// is used up; returns 0 at the end of the stream.
uint32_t CBlockStream::BeginRead(const uint8_t** out)
{
    if (m_readEnd) {
        if (m_readPos < m_readEnd) {
            *out = m_readPos;
            return uint32_t(m_readEnd - m_readPos);
        }
        // A used-up last block stays current, so every later call also returns 0 and the end does
        // not move.
        if (m_readDesc->state.load(std::memory_order_acquire) == BlockDescriptor::kLast) {
            *out = m_readPos;
            return 0;
        }
        // Only in stream mode does a used-up block go back to the producer, and only there does it
        // count towards ReadTotal.
        if (m_mode == kModeStream) {
            m_readTotal += m_readDesc->size.load(std::memory_order_relaxed);
            m_readDesc->size.store(0, std::memory_order_relaxed);
            m_readDesc->state.store(BlockDescriptor::kFree, std::memory_order_release);
        }
        m_readDesc = m_readDesc + 1 == m_descriptors + m_blockCount ? m_descriptors : m_readDesc + 1;
        m_readEnd = nullptr;
    }
    Stamp();
    // Any state but free means the producer has published the block; the size is loaded after the
    // acquire, so it is the published one.
    while (m_readDesc->state.load(std::memory_order_acquire) == BlockDescriptor::kFree)
        WaitStep();
    uint32_t size = m_readDesc->size.load(std::memory_order_relaxed);
    m_readPos = m_readDesc->memory;
    // The bytes after a last block's size are left over from earlier use, not data.
    m_readEnd = m_readPos + size;
    *out = m_readPos;
    return size;
}

// Skips ahead to the last block, freeing each full block on the way whether its bytes were read or
// not, and sets the reader-waiting flag while it waits for the producer.
BlockDescriptor* CBlockStream::WaitReadable()
{
    for (;;) {
        uint8_t state = m_readDesc->state.load(std::memory_order_acquire);
        if (state == BlockDescriptor::kLast)
            break;
        if (state == BlockDescriptor::kFull) {
            if (m_mode == kModeStream)
                m_readTotal += m_readDesc->size.load(std::memory_order_relaxed);
            m_readDesc->size.store(0, std::memory_order_relaxed);
            m_readDesc->state.store(BlockDescriptor::kFree, std::memory_order_release);
            m_readDesc = m_readDesc + 1 == m_descriptors + m_blockCount ? m_descriptors : m_readDesc + 1;
            m_readEnd = nullptr;
            continue;
        }
        // The current block is free: flag the wait so the producer can see that the reader has
        // caught up.
        m_readEnd = nullptr;
        m_readerWaiting.store(1, std::memory_order_release);
        Stamp();
        while (m_readDesc->state.load(std::memory_order_acquire) == BlockDescriptor::kFree)
            WaitStep();
    }
    // Hold the last block open so that ReleaseRead gives it back to the producer.
    if (!m_readEnd) {
        m_readPos = m_readDesc->memory;
        m_readEnd = m_readPos + m_readDesc->size.load(std::memory_order_relaxed);
    }
    return m_readDesc;
}

// Ends reading of the held block: in stream mode it goes back to the producer. It also clears the
// past-end mark, so the next record starts fresh.
void CBlockStream::ReleaseRead()
{
    if (m_readEnd) {
        if (m_mode == kModeStream) {
            m_readTotal += m_readDesc->size.load(std::memory_order_relaxed);
            m_readDesc->size.store(0, std::memory_order_relaxed);
            m_readDesc->state.store(BlockDescriptor::kFree, std::memory_order_release);
        }
        m_readDesc = m_readDesc + 1 == m_descriptors + m_blockCount ? m_descriptors : m_readDesc + 1;
        m_readEnd = nullptr;
        m_readPos = nullptr;
    }
    m_pastEnd = false;
    Stamp();
}

// Returns false in two different cases: the bytes straddle two blocks (PastEnd stays false) or the
// stream has ended (PastEnd becomes true).
bool CBlockStream::EnsureReadable(uint32_t n)
{
    // Opens a new block only once the current one is empty, so bytes left at the end of a block
    // are never skipped.
    if (m_readEnd && uint64_t(m_readEnd - m_readPos) >= n)
        return true;
    if (m_readEnd && m_readPos < m_readEnd)
        return false;  // the value straddles a block end: the caller copies it in pieces
    const uint8_t* p;
    if (BeginRead(&p) == 0) {
        m_pastEnd = true;
        return false;
    }
    return uint64_t(m_readEnd - m_readPos) >= n;
}

// Crosses block borders as needed; with a null dest it only moves the read position, which is how
// Skip works.
void CBlockStream::ReadBytes(void* dest, size_t n)
{
    uint8_t* d = static_cast<uint8_t*>(dest);
    while (n > 0) {
        if (!m_readEnd || m_readPos >= m_readEnd) {
            const uint8_t* p;
            if (BeginRead(&p) == 0) {
                m_pastEnd = true;
                return;
            }
        }
        size_t chunk = size_t(m_readEnd - m_readPos);
        if (chunk > n)
            chunk = n;
        if (d) {
            std::memcpy(d, m_readPos, chunk);
            d += chunk;
        }
        m_readPos += chunk;
        n -= chunk;
    }
}

void CBlockStream::Skip(size_t n) { ReadBytes(nullptr, n); }

uint8_t CBlockStream::ReadU8()
{
    if (!EnsureReadable(1))
        return 0;
    return *m_readPos++;
}

// Assembles the value from bytes, so it is little-endian on any host; for example, bytes 0x34 0x12
// give 0x1234.
uint16_t CBlockStream::ReadU16()
{
    uint8_t b[2] = {0, 0};
    if (EnsureReadable(2)) {
        std::memcpy(b, m_readPos, 2);
        m_readPos += 2;
    } else if (!m_pastEnd) {
        ReadBytes(b, 2);
    }
    // Once the end is passed, any bytes that were read are discarded and 0 is returned, so a
    // cut-off value always reads as zero.
    if (m_pastEnd)
        return 0;
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t CBlockStream::ReadU32()
{
    uint8_t b[4] = {0, 0, 0, 0};
    if (EnsureReadable(4)) {
        std::memcpy(b, m_readPos, 4);
        m_readPos += 4;
    } else if (!m_pastEnd) {
        ReadBytes(b, 4);
    }
    if (m_pastEnd)
        return 0;
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// Copying the bits with memcpy reinterprets them as a float without breaking the aliasing rules.
float CBlockStream::ReadF32()
{
    uint32_t bits = ReadU32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Aligns within the current block, counting from the block start, so the result is aligned in the
// stream only when blocks start at aligned offsets; does nothing when no block is open or n is 0
// or 1.
void CBlockStream::Align(uint32_t n)
{
    if (!m_readEnd || n <= 1)
        return;
    uint64_t offset = uint64_t(m_readPos - m_readDesc->memory);
    // The mask needs n to be a power of two; for example, offset 5 with n 4 gives 8.
    uint64_t aligned = (offset + n - 1) & ~uint64_t(n - 1);
    uint64_t limit = uint64_t(m_readEnd - m_readDesc->memory);
    // Alignment never passes the block's data; passing the end of the last block counts as reading
    // past the end.
    if (aligned > limit) {
        aligned = limit;
        if (m_readDesc->state.load(std::memory_order_acquire) == BlockDescriptor::kLast)
            m_pastEnd = true;
    }
    m_readPos = m_readDesc->memory + aligned;
}
