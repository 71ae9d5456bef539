/*
 * Inflates one gzip member from an input block stream into an output block stream. Run resets the
 * per-member state and parses the header. Inflate then walks the deflate blocks, sending each to
 * StoredBlock, or to HuffmanBlock with either the fixed tables or tables DynamicTables builds from
 * the block header. Decoded bytes land in a sliding window that Flush hands on through Deliver,
 * which also keeps the running CRC-32 and byte count that ReadTrailer checks. Input comes through
 * one little-endian bit buffer, refilled eight bytes at a time where possible and byte by byte
 * near a block's end, with counted zero bytes past the end.
 */
#include "loader/Ungzip.h"

#include <cstring>

#include "loader/Crc32.h"
#include "model/LoaderStatus.h"
#include "platform/ByteOrder.h"

// Table entries: value << 16 | op << 8 | bits to consume.
//   op 0x00-0x0F: a length or distance base in `value` with `op` extra bits;
//   op 0x10: a literal byte; 0x20: end of block; 0x60: an invalid code;
//   op 0x40 | n: the first root bits of a longer code; its sub-table of 2^n entries starts at `value`.
namespace {

// The op field of a table entry, kept in bits 8-15; HuffmanBlock recognises a sub-table pointer by
// the high nibble 4, which leaves the low nibble for the sub-table's bit count.
constexpr uint32_t kOpLiteral = 0x10;
constexpr uint32_t kOpEnd = 0x20;
constexpr uint32_t kOpSub = 0x40;
constexpr uint32_t kOpInvalid = 0x60;

constexpr uint32_t kHistory = 32768;        // the deflate window
constexpr uint32_t kSlack = 1024;           // room for the last match and word-sized copies past it
// The window holds up to 32 KB of history plus up to 32 KB not yet flushed. A match starts only
// below FlushAt, which is at most 65536, so its last write ends by 65535 + 258 + 7 = 65800
// (counting the eight-byte overshoot of match copies), inside the 66560 bytes.
constexpr uint32_t kWindowBytes = 2 * kHistory + kSlack;

// The bit count is left at zero here and ORed in by BuildInflateTable once the code's length is
// known. Example: Entry(11, 1) is 0x000B0100.
constexpr uint32_t Entry(uint32_t value, uint32_t op) { return value << 16 | op << 8; }

// Deflate's length symbols 257-285 in order, as base length and extra bits: symbol 265 is 11 or 12
// with one extra bit, and 285 is exactly 258.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance symbols 0-29 as base and extra bits; the largest, 24577 plus 13 extra bits, reaches
// 32768, the whole history.
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block header lists the code-length code lengths; symbols it does
// not reach keep length 0.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Per-symbol entries without a bit count, one array per alphabet, handed to BuildInflateTable as
// `entries`.
struct SymbolEntries {
    uint32_t lit[288];
    uint32_t dist[32];
    uint32_t codeLength[19];
};

// Literals 0-255 carry the byte, 256 ends the block, and 257-285 carry their base length with the
// extra-bit count as op. Symbols 286-287, which the fixed code gives lengths to, decode as
// invalid. Code-length symbols 0-18 are marked literal with their own number as value, which
// DynamicTables relies on.
constexpr SymbolEntries MakeSymbolEntries()
{
    SymbolEntries s{};
    for (uint32_t i = 0; i < 256; ++i)
        s.lit[i] = Entry(i, kOpLiteral);
    s.lit[256] = Entry(0, kOpEnd);
    for (uint32_t i = 0; i < 29; ++i)
        s.lit[257 + i] = Entry(kLengthBase[i], kLengthExtra[i]);
    s.lit[286] = s.lit[287] = Entry(0, kOpInvalid);
    for (uint32_t i = 0; i < 30; ++i)
        s.dist[i] = Entry(kDistBase[i], kDistExtra[i]);
    s.dist[30] = s.dist[31] = Entry(0, kOpInvalid);
    for (uint32_t i = 0; i < 19; ++i)
        s.codeLength[i] = Entry(i, kOpLiteral);
    return s;
}

constexpr SymbolEntries kSymbols = MakeSymbolEntries();

// Deflate packs Huffman codes starting from their top bit, while the bit buffer is read from its
// low bit, so tables are indexed by the reversed code. Example: Reverse(0b110, 3) is 0b011.
uint32_t Reverse(uint32_t code, uint32_t bits)
{
    uint32_t r = 0;
    for (uint32_t i = 0; i < bits; ++i) {
        r = r << 1 | (code & 1);
        code >>= 1;
    }
    return r;
}

// The fixed codes of block type 1, built once for every decoder.
struct FixedTables {
    uint32_t lit[qmUngzip::kLitTableSize];
    uint32_t dist[qmUngzip::kDistTableSize];
    FixedTables()
    {
        uint8_t lengths[288];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        BuildInflateTable(lit, qmUngzip::kLitTableSize, qmUngzip::kLitRootBits, lengths, 288, kSymbols.lit, false);
        std::memset(lengths, 5, 32);
        BuildInflateTable(dist, qmUngzip::kDistTableSize, qmUngzip::kDistRootBits, lengths, 32, kSymbols.dist, false);
    }
};

const FixedTables& GetFixedTables()
{
    // A function-local static: constructed on the first call and then shared by every decoder.
    static const FixedTables tables;
    return tables;
}

using plat::LoadLe64;

// Thrown as a plain int; the decoder's members keep whatever state the failing step left.
[[noreturn]] void Refuse(int32_t code) { throw int(code); }

} // namespace

// Builds a two-level table: a root of 2^rootBits entries indexed by the next input bits. Codes
// longer than rootBits go into sub-tables appended after the root, reached through a root entry
// with op 0x40 | bits.
bool BuildInflateTable(uint32_t* table, uint32_t capacity, uint32_t rootBits, const uint8_t* lengths,
                       uint32_t count, const uint32_t* entries, bool allowSingle)
{
    uint32_t lengthCount[16] = {};
    for (uint32_t s = 0; s < count; ++s)
        ++lengthCount[lengths[s]];
    // Symbols of length 0 have no code and must not count toward the Kraft sum below.
    lengthCount[0] = 0;
    uint32_t maxLength = 15;
    while (maxLength > 0 && lengthCount[maxLength] == 0)
        --maxLength;

    const uint32_t rootSize = 1u << rootBits;
    if (rootSize > capacity)
        return false;
    for (uint32_t i = 0; i < rootSize; ++i)
        table[i] = Entry(0, kOpInvalid);
    // This is accepted before the completeness test, so an all-zero set builds even without
    // allowSingle; decoding then refuses on the first code read.
    if (maxLength == 0)
        return true;  // no codes: every lookup meets an invalid entry

    // Kraft check: left counts the unused codes at each length. Example: lengths {1, 2, 2} give
    // 2-1 = 1 at length 1 and 2-2 = 0 at length 2, a complete set; {1, 1, 2} goes negative at
    // length 2.
    int32_t left = 1;
    for (uint32_t len = 1; len <= 15; ++len) {
        left = left * 2 - int32_t(lengthCount[len]);
        if (left < 0)
            return false;  // over-subscribed
    }
    // A lone one-bit code leaves left > 0 with maxLength 1, and it is the only incomplete set let
    // through.
    if (left > 0 && (!allowSingle || maxLength != 1))
        return false;  // incomplete

    // Symbols sorted by code length, then by symbol: the order of the canonical codes.
    uint16_t offsets[17] = {};
    // offsets[len] becomes the first slot for length len in `sorted`. This is a counting sort, so
    // symbols of equal length stay in ascending order.
    for (uint32_t len = 1; len <= 15; ++len)
        offsets[len + 1] = uint16_t(offsets[len] + lengthCount[len]);
    uint16_t sorted[288];
    for (uint32_t s = 0; s < count; ++s)
        if (lengths[s] != 0)
            sorted[offsets[lengths[s]]++] = uint16_t(s);

    // Codes of each length not yet placed; the sub-table sizing looks ahead with these counts.
    uint32_t remaining[16];
    std::memcpy(remaining, lengthCount, sizeof remaining);
    const uint32_t rootMask = rootSize - 1;
    // Sub-tables are allocated one after another from the end of the root.
    uint32_t next = rootSize;
    uint32_t currentPrefix = UINT32_MAX;
    uint32_t subBase = 0;
    uint32_t subBits = 0;
    uint32_t code = 0;
    uint32_t index = 0;
    // Canonical codes: each code is the previous one plus one, and moving to a longer length
    // shifts in a zero. Example: lengths B=1, A=2, C=3, D=3 give B=0, A=10, C=110, D=111.
    for (uint32_t len = 1; len <= maxLength; ++len, code <<= 1) {
        for (uint32_t k = 0; k < lengthCount[len]; ++k, ++code) {
            const uint32_t symbolEntry = entries[sorted[index++]];
            const uint32_t reversed = Reverse(code, len);
            if (len <= rootBits) {
                // A short code matches every index whose low len bits equal its reversed code, so
                // it is copied every 2^len entries. Example: a 7-bit code with 10 root bits fills
                // 8 entries.
                for (uint32_t j = reversed; j < rootSize; j += 1u << len)
                    table[j] = symbolEntry | len;
            } else {
                // These are the first rootBits bits read. Codes are placed in ascending order, so
                // codes sharing a prefix arrive together and a changed prefix always starts a new
                // sub-table.
                const uint32_t prefix = reversed & rootMask;
                if (prefix != currentPrefix) {
                    // Size the sub-table for every code still to come under this prefix.
                    uint32_t bits = len - rootBits;
                    int32_t room = 1 << bits;
                    while (bits + rootBits < maxLength) {
                        room -= int32_t(remaining[bits + rootBits]);
                        if (room <= 0)
                            break;
                        ++bits;
                        room <<= 1;
                    }
                    subBits = bits;
                    subBase = next;
                    next += 1u << bits;
                    if (next > capacity)
                        return false;
                    for (uint32_t j = 0; j < (1u << bits); ++j)
                        table[subBase + j] = Entry(0, kOpInvalid);
                    // The root entry consumes only the root bits; the sub-table entries count the
                    // rest.
                    table[prefix] = Entry(subBase, kOpSub | subBits) | rootBits;
                    currentPrefix = prefix;
                }
                const uint32_t subLen = len - rootBits;
                // The same replication as in the root, applied to the bits that follow the root.
                for (uint32_t j = reversed >> rootBits; j < (1u << subBits); j += 1u << subLen)
                    table[subBase + j] = symbolEntry | subLen;
            }
            --remaining[len];
        }
    }
    return true;
}

qmUngzip::qmUngzip() = default;
qmUngzip::~qmUngzip() = default;

// Must be called before Run; the decoder stores both pointers but owns neither.
void qmUngzip::SetStreams(IGzipInput* input, IGzipOutput* output)
{
    m_in = input;
    m_out = output;
}

// Reports how much of the current block was consumed before asking for the next, since AdvanceRead
// is the only way the input learns how far the reader got. On an empty answer all three pointers
// collapse to one place, so m_cur == m_end stays true.
bool qmUngzip::NextChunk()
{
    m_in->AdvanceRead(uint32_t(m_cur - m_blockStart));
    const uint8_t* data = nullptr;
    const uint32_t size = m_in->BeginRead(&data);
    if (size == 0) {
        m_blockStart = m_cur = m_end = data;
        return false;
    }
    m_blockStart = m_cur = data;
    m_end = data + size;
    return true;
}

// Needs eight readable bytes and m_bitCount below 64. It moves m_cur by whole bytes only, so the
// count ends at 56-63 with its low three bits kept. Example: with 13 bits held it advances 6
// bytes, and 13 + 48 = 61, which equals 13 | 56.
void qmUngzip::FastRefill()
{
    // Bits above m_bitCount are either zero or the same input bits loaded again here.
    m_bitBuf |= LoadLe64(m_cur) << m_bitCount;
    m_cur += (63 - m_bitCount) >> 3;
    m_bitCount |= 56;
}

void qmUngzip::SlowRefill()
{
    // Stops above 56 bits, the same floor FastRefill reaches, so Bits(32), or a whole code with
    // its extra bits, always fits.
    while (m_bitCount <= 56) {
        if (m_cur == m_end && !NextChunk()) {
            // Past the end: zeros, counted so that using them is caught. More than the bit buffer
            // holds means some were already used.
            if (++m_phantom > 8)
                Refuse(m_method < 0 ? kLoaderGzipHeader : kLoaderGzipData);
            m_bitCount += 8;
            continue;
        }
        m_bitBuf |= uint64_t(*m_cur++) << m_bitCount;
        m_bitCount += 8;
    }
}

uint32_t qmUngzip::Bits(uint32_t n)
{
    if (m_bitCount < n)
        Refill();
    const uint32_t v = uint32_t(m_bitBuf & ((uint64_t(1) << n) - 1));
    m_bitBuf >>= n;
    m_bitCount -= n;
    return v;
}

// The window position at which the unflushed bytes reach 32 KB, capped at 64 KB so a slide always
// happens at the window's end. Example: m_flushed 0 gives 32768, and m_flushed 40000 gives 65536.
uint32_t qmUngzip::FlushAt() const
{
    const uint32_t at = m_flushed + kHistory;
    return at < 2 * kHistory ? at : 2 * kHistory;
}

void qmUngzip::Deliver(const uint8_t* data, uint32_t size)
{
    // The CRC and count cover every byte handed on, which are the bytes ReadTrailer checks
    // against.
    m_crc = Crc32Update(m_crc, data, size);
    m_total += size;
    while (size > 0) {
        if (m_outAvail == 0)
            m_outAvail = m_out->BeginWrite(&m_outPtr);
        const uint32_t n = size < m_outAvail ? size : m_outAvail;
        std::memcpy(m_outPtr, data, n);
        m_out->AdvanceWrite(n);
        m_outPtr += n;
        m_outAvail -= n;
        data += n;
        size -= n;
    }
    // A block that is now full goes to the reader at once rather than with the next flush.
    if (m_outAvail == 0)
        m_outAvail = m_out->BeginWrite(&m_outPtr);
}

void qmUngzip::Flush()
{
    uint8_t* window = m_window.get();
    Deliver(window + m_flushed, m_pos - m_flushed);
    // Past 64 KB the last 32 KB are slid to the front, the history a distance of up to 32768
    // needs. Example: m_pos 65700 keeps bytes 32932-65699 and restarts at 32768.
    if (m_pos >= 2 * kHistory) {
        std::memmove(window, window + m_pos - kHistory, kHistory);
        m_pos = kHistory;
    }
    m_flushed = m_pos;
}

uint32_t qmUngzip::Run()
{
    // All per-member state is reset so one decoder can run member after member; the window is
    // allocated on the first run only and then kept.
    m_method = -1;
    m_flags = 0;
    m_total = 0;
    m_crc = 0;
    m_phantom = 0;
    m_bitBuf = 0;
    m_bitCount = 0;
    m_blockStart = m_cur = m_end = nullptr;
    const uint8_t* first = nullptr;
    // The first block is taken without an AdvanceRead; later blocks come through NextChunk.
    const uint32_t size = m_in->BeginRead(&first);
    m_blockStart = m_cur = first;
    m_end = first + size;
    if (!m_window)
        m_window.reset(new uint8_t[kWindowBytes]);
    m_pos = m_flushed = 0;
    m_outAvail = m_out->BeginWrite(&m_outPtr);

    ReadHeader();
    if (!Inflate()) {
        // The reader has what it needs: end its stream and skip the rest of ours.
        m_out->CommitWrite();
        m_in->WaitReadable();
        m_in->ReleaseRead();
        return m_total;
    }
    // The last unflushed bytes are delivered before the trailer check, but the block holding them
    // is committed only after the check passes.
    Flush();
    ReadTrailer();
    m_out->CommitWrite();
    m_in->AdvanceRead(uint32_t(m_cur - m_blockStart));
    m_blockStart = m_cur;
    m_in->WaitReadable();
    m_in->ReleaseRead();
    return m_total;
}

void qmUngzip::ReadHeader()
{
    // Reading bits from the low end makes each byte-aligned multi-byte field little-endian, as
    // gzip stores them.
    const uint32_t id1 = Bits(8);
    const uint32_t id2 = Bits(8);
    // 0x1F 0x8B is the gzip magic, and 0x9E is also accepted as the second byte. Method 8
    // (deflate) is the only method decoded.
    if (id1 != 0x1F || (id2 != 0x8B && id2 != 0x9E))
        Refuse(kLoaderGzipHeader);
    const int32_t method = int32_t(Bits(8));
    if (method != 8)
        Refuse(kLoaderGzipHeader);
    m_flags = Bits(8);
    Bits(32);  // modification time
    Bits(16);  // extra flags, operating system
    // Gzip flag bits: 0x04 marks an extra field with a 16-bit length, 0x08 a zero-ended name, 0x10
    // a zero-ended comment and 0x02 a 16-bit header CRC. All four are skipped without checking.
    if (m_flags & 0x04) {
        uint32_t extra = Bits(16);
        while (extra-- > 0)
            Bits(8);
    }
    if (m_flags & 0x08)
        while (Bits(8) != 0) {
        }
    if (m_flags & 0x10)
        while (Bits(8) != 0) {
        }
    if (m_flags & 0x02)
        Bits(16);  // header CRC
    // Catches a header that only looks complete because zero bytes from past the end filled it.
    if (Overrun())
        Refuse(kLoaderGzipHeader);
    // Set only once the header has passed, which switches SlowRefill's error code to the data
    // code.
    m_method = method;
}

void qmUngzip::ReadTrailer()
{
    // The trailer starts at a byte boundary, so the partial byte after the last block is dropped.
    m_bitBuf >>= m_bitCount & 7;
    m_bitCount &= ~7u;
    // CRC-32, then size modulo 2^32; m_total is a uint32_t and wraps the same way.
    const uint32_t crc = Bits(32);
    const uint32_t size = Bits(32);
    if (Overrun())
        Refuse(kLoaderGzipData);
    if (crc != m_crc || size != m_total)
        Refuse(kLoaderGzipTrailer);
    // Whole bytes still buffered were read ahead; they belong to whatever follows the member.
    m_bitBuf = 0;
    m_bitCount = 0;
}

bool qmUngzip::Inflate()
{
    bool last = false;
    while (!last) {
        // The reader is checked only between blocks, so a block, once started, is always decoded
        // to its end.
        if (m_out->IsReaderWaiting())
            return false;
        // BFINAL, then the two-bit block type; type 3 is reserved and refused.
        last = Bits(1) != 0;
        switch (Bits(2)) {
        case 0:
            StoredBlock();
            break;
        case 1:
            HuffmanBlock(GetFixedTables().lit, GetFixedTables().dist);
            break;
        case 2:
            DynamicTables();
            HuffmanBlock(m_lit, m_dist);
            break;
        default:
            Refuse(kLoaderGzipData);
        }
        // Checked after each block, so a member cut short cannot pass on zeros as data.
        if (Overrun())
            Refuse(kLoaderGzipData);
    }
    return true;
}

void qmUngzip::StoredBlock()
{
    // A stored block's LEN starts on a byte boundary.
    m_bitBuf >>= m_bitCount & 7;
    m_bitCount &= ~7u;
    uint32_t length = Bits(16);
    // NLEN must be the one's complement of LEN. Example: LEN 0x0005 needs NLEN 0xFFFA.
    if (Bits(16) != (~length & 0xFFFF))
        Refuse(kLoaderGzipData);
    uint8_t* window = m_window.get();
    // Whole bytes already in the bit buffer come first.
    while (length > 0 && m_bitCount >= 8) {
        if (m_pos >= FlushAt())
            Flush();
        window[m_pos++] = uint8_t(m_bitBuf);
        m_bitBuf >>= 8;
        m_bitCount -= 8;
        --length;
    }
    if (Overrun())
        Refuse(kLoaderGzipData);
    if (length == 0)
        return;
    m_bitBuf = 0;  // the bits above the count are the input bytes copied next
    while (length > 0) {
        if (m_cur == m_end && !NextChunk())
            Refuse(kLoaderGzipData);
        if (m_pos >= FlushAt())
            Flush();
        // Each copy is limited by the input block, the bytes still owed and the room left before
        // 64 KB, so the window's end is never passed; Flush makes room first.
        uint32_t n = uint32_t(m_end - m_cur);
        if (n > length)
            n = length;
        if (n > 2 * kHistory - m_pos)
            n = 2 * kHistory - m_pos;
        std::memcpy(window + m_pos, m_cur, n);
        m_pos += n;
        m_cur += n;
        length -= n;
    }
}

void qmUngzip::DynamicTables()
{
    // These are HLIT, HDIST and HCLEN. Deflate allows at most 286 literal/length codes and 30
    // distance codes.
    const uint32_t litCount = Bits(5) + 257;
    const uint32_t distCount = Bits(5) + 1;
    const uint32_t lengthCodes = Bits(4) + 4;
    if (litCount > 286 || distCount > 30)
        Refuse(kLoaderGzipData);

    uint8_t lengths[288 + 32] = {};
    for (uint32_t i = 0; i < lengthCodes; ++i)
        lengths[kCodeLengthOrder[i]] = uint8_t(Bits(3));
    uint32_t* codeTable = m_dist;  // free until the distance table is built
    // Code-length codes are at most 7 bits long, so with 7 root bits every code is a single lookup
    // and no sub-table is made.
    if (!BuildInflateTable(codeTable, kDistTableSize, 7, lengths, 19, kSymbols.codeLength, false))
        Refuse(kLoaderGzipData);

    uint8_t all[288 + 32] = {};
    const uint32_t total = litCount + distCount;
    uint32_t n = 0;
    while (n < total) {
        // 14 bits cover a 7-bit code plus the 7 extra bits of symbol 18.
        if (m_bitCount < 14)
            Refill();
        const uint32_t e = codeTable[m_bitBuf & 0x7F];
        const uint32_t op = (e >> 8) & 0xFF;
        if (op != kOpLiteral)
            Refuse(kLoaderGzipData);
        m_bitBuf >>= e & 0xFF;
        m_bitCount -= e & 0xFF;
        const uint32_t symbol = e >> 16;
        // 0-15 are lengths; 16 repeats the previous length 3-6 times, 17 writes 3-10 zeros and 18
        // writes 11-138 zeros. Example: symbol 18 with extra bits 127 writes 138 zeros. Repeats
        // may run from the literal lengths into the distance lengths, because both share `all`.
        if (symbol < 16) {
            all[n++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        uint32_t repeat;
        if (symbol == 16) {
            if (n == 0)
                Refuse(kLoaderGzipData);
            value = all[n - 1];
            repeat = 3 + Bits(2);
        } else if (symbol == 17) {
            repeat = 3 + Bits(3);
        } else {
            repeat = 11 + Bits(7);
        }
        if (n + repeat > total)
            Refuse(kLoaderGzipData);
        while (repeat-- > 0)
            all[n++] = value;
    }
    if (Overrun())
        Refuse(kLoaderGzipData);
    // A block without a code for symbol 256 could never end.
    if (all[256] == 0)
        Refuse(kLoaderGzipData);  // no end-of-block code
    // The distance lengths start right after the litCount literal lengths. Either set may be a
    // single one-bit code; an all-zero distance set also builds, and any match in that block is
    // then refused.
    if (!BuildInflateTable(m_lit, kLitTableSize, kLitRootBits, all, litCount, kSymbols.lit, true) ||
        !BuildInflateTable(m_dist, kDistTableSize, kDistRootBits, all + litCount, distCount, kSymbols.dist, true))
        Refuse(kLoaderGzipData);
}

// Decodes one block of literals and matches into the window until the end code. Each turn flushes
// if needed, refills, and decodes a literal/length symbol through at most one sub-table. For a
// match it then decodes the distance and copies from the history.
void qmUngzip::HuffmanBlock(const uint32_t* lit, const uint32_t* dist)
{
    constexpr uint64_t litMask = (1u << kLitRootBits) - 1;
    constexpr uint64_t distMask = (1u << kDistRootBits) - 1;
    uint8_t* const window = m_window.get();
    // The hot state lives in locals: stores through the window's byte pointer would otherwise make
    // the compiler reload every member after each byte.
    uint64_t bitBuf = m_bitBuf;
    uint32_t bitCount = m_bitCount;
    const uint8_t* cur = m_cur;
    const uint8_t* end = m_end;
    uint32_t pos = m_pos;
    // Only Flush moves m_flushed, so the bound is recomputed only after a flush.
    uint32_t flushAt = FlushAt();

#define VELDRAN_SAVE() (m_bitBuf = bitBuf, m_bitCount = bitCount, m_cur = cur, m_end = end, m_pos = pos)
#define VELDRAN_LOAD() (bitBuf = m_bitBuf, bitCount = m_bitCount, cur = m_cur, end = m_end, pos = m_pos)

    for (;;) {
        if (pos >= flushAt) {
            VELDRAN_SAVE();
            Flush();
            VELDRAN_LOAD();
            flushAt = FlushAt();
        }
        // One refill gives at least 56 bits: enough for a length, a distance and their extra bits.
        if (end - cur >= 8) {
            bitBuf |= LoadLe64(cur) << bitCount;
            cur += (63 - bitCount) >> 3;
            bitCount |= 56;
        } else {
            VELDRAN_SAVE();
            SlowRefill();
            VELDRAN_LOAD();
        }
        uint32_t e = lit[bitBuf & litMask];
        // For a sub-table pointer, the root bits are dropped and the sub-table is indexed with as
        // many of the next bits as the low nibble of its op gives.
        if ((e & 0xF000) == (kOpSub << 8)) {
            bitBuf >>= kLitRootBits;
            bitCount -= kLitRootBits;
            e = lit[(e >> 16) + (bitBuf & ((1u << ((e >> 8) & 0xF)) - 1))];
        }
        bitBuf >>= e & 0xFF;
        bitCount -= e & 0xFF;
        uint32_t op = (e >> 8) & 0xFF;
        if (op == kOpLiteral) {
            window[pos++] = uint8_t(e >> 16);
            // A second literal often follows; the buffer still holds enough bits for it.
            e = lit[bitBuf & litMask];
            // The second literal must come from the root table and must stay below the flush
            // bound; otherwise the loop goes round again.
            if (((e >> 8) & 0xFF) == kOpLiteral && pos < flushAt) {
                bitBuf >>= e & 0xFF;
                bitCount -= e & 0xFF;
                window[pos++] = uint8_t(e >> 16);
            }
            continue;
        }
        // The literal op was handled above, so what is left here is end, invalid, or a sub-table
        // pointer met inside a sub-table; only end is accepted.
        if (op >= 0x10) {
            if (op == kOpEnd)
                break;
            VELDRAN_SAVE();
            Refuse(kLoaderGzipData);
        }
        // Example: for symbol 266 (base 13, one extra bit) with next bit 1, the length is 14.
        const uint32_t length = (e >> 16) + uint32_t(bitBuf & ((1u << op) - 1));
        bitBuf >>= op;
        bitCount -= op;

        e = dist[bitBuf & distMask];
        if ((e & 0xF000) == (kOpSub << 8)) {
            bitBuf >>= kDistRootBits;
            bitCount -= kDistRootBits;
            e = dist[(e >> 16) + (bitBuf & ((1u << ((e >> 8) & 0xF)) - 1))];
        }
        bitBuf >>= e & 0xFF;
        bitCount -= e & 0xFF;
        op = (e >> 8) & 0xFF;
        if (op >= 0x10) {
            VELDRAN_SAVE();
            Refuse(kLoaderGzipData);
        }
        const uint32_t distance = (e >> 16) + uint32_t(bitBuf & ((1u << op) - 1));
        bitBuf >>= op;
        bitCount -= op;
        // Before the first slide, pos counts from the member's start; after it, pos is at least
        // 32768, so no in-range distance is refused.
        if (distance > pos) {
            VELDRAN_SAVE();
            Refuse(kLoaderGzipData);  // reaches before the start of the output
        }

        uint8_t* dst = window + pos;
        const uint8_t* src = dst - distance;
        pos += length;
        // Copies of distance 8 or more may write up to 7 bytes past the match; those bytes land in
        // the slack or are overwritten by the next output.
        if (distance >= 8) {
            // Eight bytes a time; the source always lies wholly behind what is being written.
            uint8_t* const stop = dst + length;
            do {
                std::memcpy(dst, src, 8);
                dst += 8;
                src += 8;
            } while (dst < stop);
        } else if (distance == 1) {
            std::memset(dst, *src, length);
        } else {
            // Distances 2-7 overlap within one word, so bytes go one at a time to repeat the
            // pattern. Example: distance 3 and length 7 over "abc" give "abcabca".
            for (uint32_t i = 0; i < length; ++i)
                dst[i] = src[i];
        }
    }
    // Stores the locals back so that Inflate, Overrun and the next block see the position reached.
    VELDRAN_SAVE();
#undef VELDRAN_SAVE
#undef VELDRAN_LOAD
}
