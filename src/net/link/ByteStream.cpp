/*
 * Reads and writes values at a moving position in a caller-supplied byte buffer. CByteStream holds
 * the buffer pointer, its size and the position, and offers seeking plus block copies that clamp
 * to what fits and report failure as -1. The typed readers and writers go through Take or Make,
 * which throw the stream exceptions instead of clamping and move the position only on success. The
 * raw classes use the plat LoadLe/StoreLe helpers for multi-byte values and the network classes
 * the LoadBe/StoreBe helpers, while strings and single bytes share the raw code.
 */
#include "net/link/ByteStream.h"

#include <bit>
#include <cstring>

#include "platform/ByteOrder.h"

void CByteStream::Open(uint8_t* buffer, uint32_t size)
{
    // A null buffer leaves the previous buffer, size and position in place.
    if (!buffer)
        return;
    m_buffer = buffer;
    m_size = size;
    m_position = 0;
}

uint8_t* CByteStream::Detach()
{
    // Hands back the pointer without freeing it and leaves the stream empty, so later typed reads
    // and writes throw and block copies copy nothing.
    uint8_t* buffer = m_buffer;
    m_buffer = nullptr;
    m_size = 0;
    m_position = 0;
    return buffer;
}

bool CByteStream::SeekTo(int32_t offset, int32_t origin)
{
    switch (origin) {
    case kFromStart:
        // The position may equal m_size, which places it at the end with nothing remaining.
        if (offset < 0 || uint32_t(offset) > m_size)
            return false;
        m_position = uint32_t(offset);
        return true;
    case kFromEnd:
        // The offset is widened to 64 bits before negation so that INT32_MIN does not overflow;
        // with size 10 and offset -3 the position becomes 7.
        if (offset > 0 || uint32_t(-int64_t(offset)) > m_size)
            return false;
        m_position = m_size - uint32_t(-int64_t(offset));
        return true;
    case kFromCurrent: {
        // A negative offset wraps in unsigned arithmetic: position 8 plus uint32_t(-3) gives 5,
        // while position 2 plus uint32_t(-3) wraps to a value above m_size and is refused.
        uint32_t target = m_position + uint32_t(offset);
        if (target > m_size)
            return false;
        m_position = target;
        return true;
    }
    default:
        return false;
    }
}

uint32_t CByteStream::Seek(int32_t offset, int32_t origin)
{
    // A failed seek is ignored and the caller gets the unchanged position.
    SeekTo(offset, origin);
    return m_position;
}

int32_t CByteStream::WriteBlock(const void* source, int32_t count, int32_t offset, int32_t origin)
{
    // A failed seek returns -1 before anything moves, so the position stays where it was.
    if (!source || count < 0 || !SeekTo(offset, origin))
        return -1;
    // The count is clamped to the bytes left, so a short copy shows only in the returned count: 6
    // bytes asked with 4 left copies 4 and returns 4.
    uint32_t n = uint32_t(count) < Remaining() ? uint32_t(count) : Remaining();
    if (n)
        std::memcpy(m_buffer + m_position, source, n);
    m_position += n;
    return int32_t(n);
}

int32_t CByteStream::ReadBlock(void* destination, int32_t count, int32_t offset, int32_t origin)
{
    if (!destination || count < 0 || !SeekTo(offset, origin))
        return -1;
    // Clamped like WriteBlock; reading at the end returns 0, not -1.
    uint32_t n = uint32_t(count) < Remaining() ? uint32_t(count) : Remaining();
    if (n)
        std::memcpy(destination, m_buffer + m_position, n);
    m_position += n;
    return int32_t(n);
}

// ---- reading

const uint8_t* CRawInStream::Take(uint32_t count, int32_t type)
{
    // The exception records the position before the read; the position moves only when all count
    // bytes are there.
    if (!m_buffer || Remaining() < count)
        throw mtStreamInputException(type, m_position);
    const uint8_t* at = m_buffer + m_position;
    m_position += count;
    return at;
}

CRawInStream& CRawInStream::ReadString(std::string& value)
{
    // An empty remainder throws kStreamString and bytes with no zero among them throw
    // kStreamStringUnterminated, both with the position unchanged.
    if (!m_buffer || m_position >= m_size)
        throw mtStreamInputException(kStreamString, m_position);
    const uint8_t* start = m_buffer + m_position;
    // Searches only the bytes left for the terminator; with a, b and a zero byte at position 0 the
    // length is 2 and the position moves to 3, past the zero.
    const void* nul = std::memchr(start, 0, m_size - m_position);
    if (!nul)
        throw mtStreamInputException(kStreamStringUnterminated, m_position);
    uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - start);
    value.assign(reinterpret_cast<const char*>(start), length);
    m_position += length + 1;
    return *this;
}

CRawInStream& CRawInStream::ReadI64(int64_t& value)
{
    value = static_cast<int64_t>(plat::LoadLe64(Take(8, kStreamI64)));
    return *this;
}

CRawInStream& CRawInStream::ReadF32(float& value)
{
    // The four bytes are reinterpreted bit for bit as a float, not converted numerically.
    value = std::bit_cast<float>(plat::LoadLe32(Take(4, kStreamF32)));
    return *this;
}

CRawInStream& CRawInStream::ReadU32(uint32_t& value)
{
    value = plat::LoadLe32(Take(4, kStreamU32));
    return *this;
}

CRawInStream& CRawInStream::ReadU16(uint16_t& value)
{
    value = plat::LoadLe16(Take(2, kStreamU16));
    return *this;
}

CRawInStream& CRawInStream::ReadU8(uint8_t& value)
{
    value = *Take(1, kStreamU8);
    return *this;
}

CRawInStream& CRawInStream::ReadI32(int32_t& value)
{
    value = static_cast<int32_t>(plat::LoadLe32(Take(4, kStreamI32)));
    return *this;
}

CRawInStream& CRawInStream::ReadI16(int16_t& value)
{
    value = static_cast<int16_t>(plat::LoadLe16(Take(2, kStreamI16)));
    return *this;
}

CRawInStream& CRawInStream::ReadI8(int8_t& value)
{
    value = static_cast<int8_t>(*Take(1, kStreamI8));
    return *this;
}

CNetInStream& CNetInStream::ReadString(std::string& value)
{
    // Strings and single bytes have no byte order, so the network class reuses the raw code and
    // overrides only to return itself for chaining.
    CRawInStream::ReadString(value);
    return *this;
}

CNetInStream& CNetInStream::ReadI64(int64_t& value)
{
    value = static_cast<int64_t>(plat::LoadBe64(Take(8, kStreamI64)));
    return *this;
}

CNetInStream& CNetInStream::ReadF32(float& value)
{
    value = std::bit_cast<float>(plat::LoadBe32(Take(4, kStreamF32)));
    return *this;
}

CNetInStream& CNetInStream::ReadU32(uint32_t& value)
{
    value = plat::LoadBe32(Take(4, kStreamU32));
    return *this;
}

CNetInStream& CNetInStream::ReadU16(uint16_t& value)
{
    value = plat::LoadBe16(Take(2, kStreamU16));
    return *this;
}

CNetInStream& CNetInStream::ReadU8(uint8_t& value)
{
    CRawInStream::ReadU8(value);
    return *this;
}

CNetInStream& CNetInStream::ReadI32(int32_t& value)
{
    value = static_cast<int32_t>(plat::LoadBe32(Take(4, kStreamI32)));
    return *this;
}

CNetInStream& CNetInStream::ReadI16(int16_t& value)
{
    value = static_cast<int16_t>(plat::LoadBe16(Take(2, kStreamI16)));
    return *this;
}

CNetInStream& CNetInStream::ReadI8(int8_t& value)
{
    CRawInStream::ReadI8(value);
    return *this;
}

// ---- writing

uint8_t* CRawOutStream::Make(uint32_t count, int32_t type)
{
    // Like Take, it throws before moving the position, so a failed write leaves the buffer and
    // position untouched.
    if (!m_buffer || Remaining() < count)
        throw mtStreamOutputException(type, m_position);
    uint8_t* at = m_buffer + m_position;
    m_position += count;
    return at;
}

void CRawOutStream::PutText(const char* text, uint32_t length)
{
    // Reserves one byte more than the text for the zero terminator; an empty string writes that
    // single byte.
    uint8_t* at = Make(length + 1, kStreamString);
    if (length)
        std::memcpy(at, text, length);
    at[length] = 0;
}

CRawOutStream& CRawOutStream::WriteString(const std::string& value)
{
    // A string holding a zero byte is written whole but reads back through ReadString only up to
    // that byte.
    PutText(value.data(), static_cast<uint32_t>(value.size()));
    return *this;
}

CRawOutStream& CRawOutStream::WriteCString(const char* text)
{
    // A null pointer is written as an empty string, a single zero byte.
    PutText(text ? text : "", text ? static_cast<uint32_t>(std::strlen(text)) : 0);
    return *this;
}

CRawOutStream& CRawOutStream::WriteU32(uint32_t value)
{
    plat::StoreLe32(Make(4, kStreamU32), value);
    return *this;
}

CRawOutStream& CRawOutStream::WriteU16(uint16_t value)
{
    plat::StoreLe16(Make(2, kStreamU16), value);
    return *this;
}

CRawOutStream& CRawOutStream::WriteU8(uint8_t value)
{
    *Make(1, kStreamU8) = value;
    return *this;
}

CRawOutStream& CRawOutStream::WriteI64(int64_t value)
{
    plat::StoreLe64(Make(8, kStreamI64), static_cast<uint64_t>(value));
    return *this;
}

CRawOutStream& CRawOutStream::WriteF32(float value)
{
    plat::StoreLe32(Make(4, kStreamF32), std::bit_cast<uint32_t>(value));
    return *this;
}

CRawOutStream& CRawOutStream::WriteI32(int32_t value)
{
    plat::StoreLe32(Make(4, kStreamI32), static_cast<uint32_t>(value));
    return *this;
}

CRawOutStream& CRawOutStream::WriteI16(int16_t value)
{
    plat::StoreLe16(Make(2, kStreamI16), static_cast<uint16_t>(value));
    return *this;
}

CRawOutStream& CRawOutStream::WriteI8(int8_t value)
{
    *Make(1, kStreamI8) = static_cast<uint8_t>(value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteString(const std::string& value)
{
    CRawOutStream::WriteString(value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteCString(const char* text)
{
    CRawOutStream::WriteCString(text);
    return *this;
}

CNetOutStream& CNetOutStream::WriteU32(uint32_t value)
{
    plat::StoreBe32(Make(4, kStreamU32), value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteU16(uint16_t value)
{
    plat::StoreBe16(Make(2, kStreamU16), value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteU8(uint8_t value)
{
    CRawOutStream::WriteU8(value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteI64(int64_t value)
{
    plat::StoreBe64(Make(8, kStreamI64), static_cast<uint64_t>(value));
    return *this;
}

CNetOutStream& CNetOutStream::WriteF32(float value)
{
    plat::StoreBe32(Make(4, kStreamF32), std::bit_cast<uint32_t>(value));
    return *this;
}

CNetOutStream& CNetOutStream::WriteI32(int32_t value)
{
    plat::StoreBe32(Make(4, kStreamI32), static_cast<uint32_t>(value));
    return *this;
}

CNetOutStream& CNetOutStream::WriteI16(int16_t value)
{
    plat::StoreBe16(Make(2, kStreamI16), static_cast<uint16_t>(value));
    return *this;
}

CNetOutStream& CNetOutStream::WriteI8(int8_t value)
{
    CRawOutStream::WriteI8(value);
    return *this;
}
