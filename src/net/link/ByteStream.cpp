#include "net/link/ByteStream.h"

#include <bit>
#include <cstring>

void CByteStream::Open(uint8_t* buffer, uint32_t size)
{
    if (!buffer)
        return;
    m_buffer = buffer;
    m_size = size;
    m_position = 0;
}

uint8_t* CByteStream::Detach()
{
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
        if (offset < 0 || uint32_t(offset) > m_size)
            return false;
        m_position = uint32_t(offset);
        return true;
    case kFromEnd:
        if (offset > 0 || uint32_t(-int64_t(offset)) > m_size)
            return false;
        m_position = m_size - uint32_t(-int64_t(offset));
        return true;
    case kFromCurrent: {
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
    SeekTo(offset, origin);
    return m_position;
}

int32_t CByteStream::WriteBlock(const void* source, int32_t count, int32_t offset, int32_t origin)
{
    if (!source || count < 0 || !SeekTo(offset, origin))
        return -1;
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
    uint32_t n = uint32_t(count) < Remaining() ? uint32_t(count) : Remaining();
    if (n)
        std::memcpy(destination, m_buffer + m_position, n);
    m_position += n;
    return int32_t(n);
}

// ---- reading

const uint8_t* CRawInStream::Take(uint32_t count, int32_t type)
{
    if (!m_buffer || Remaining() < count)
        throw mtStreamInputException(type, m_position);
    const uint8_t* at = m_buffer + m_position;
    m_position += count;
    return at;
}

namespace {

template <typename T>
T LoadNative(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

uint16_t LoadBe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t LoadBe32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void StoreBe16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void StoreBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

} // namespace

CRawInStream& CRawInStream::ReadString(std::string& value)
{
    if (!m_buffer || m_position >= m_size)
        throw mtStreamInputException(kStreamString, m_position);
    const uint8_t* start = m_buffer + m_position;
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
    value = LoadNative<int64_t>(Take(8, kStreamI64));
    return *this;
}

CRawInStream& CRawInStream::ReadF32(float& value)
{
    value = LoadNative<float>(Take(4, kStreamF32));
    return *this;
}

CRawInStream& CRawInStream::ReadU32(uint32_t& value)
{
    value = LoadNative<uint32_t>(Take(4, kStreamU32));
    return *this;
}

CRawInStream& CRawInStream::ReadU16(uint16_t& value)
{
    value = LoadNative<uint16_t>(Take(2, kStreamU16));
    return *this;
}

CRawInStream& CRawInStream::ReadU8(uint8_t& value)
{
    value = *Take(1, kStreamU8);
    return *this;
}

CRawInStream& CRawInStream::ReadI32(int32_t& value)
{
    value = LoadNative<int32_t>(Take(4, kStreamI32));
    return *this;
}

CRawInStream& CRawInStream::ReadI16(int16_t& value)
{
    value = LoadNative<int16_t>(Take(2, kStreamI16));
    return *this;
}

CRawInStream& CRawInStream::ReadI8(int8_t& value)
{
    value = static_cast<int8_t>(*Take(1, kStreamI8));
    return *this;
}

CNetInStream& CNetInStream::ReadString(std::string& value)
{
    CRawInStream::ReadString(value);
    return *this;
}

CNetInStream& CNetInStream::ReadI64(int64_t& value)
{
    const uint8_t* p = Take(8, kStreamI64);
    uint64_t high = LoadBe32(p), low = LoadBe32(p + 4);
    value = static_cast<int64_t>(high << 32 | low);
    return *this;
}

CNetInStream& CNetInStream::ReadF32(float& value)
{
    value = std::bit_cast<float>(LoadBe32(Take(4, kStreamF32)));
    return *this;
}

CNetInStream& CNetInStream::ReadU32(uint32_t& value)
{
    value = LoadBe32(Take(4, kStreamU32));
    return *this;
}

CNetInStream& CNetInStream::ReadU16(uint16_t& value)
{
    value = LoadBe16(Take(2, kStreamU16));
    return *this;
}

CNetInStream& CNetInStream::ReadU8(uint8_t& value)
{
    CRawInStream::ReadU8(value);
    return *this;
}

CNetInStream& CNetInStream::ReadI32(int32_t& value)
{
    value = static_cast<int32_t>(LoadBe32(Take(4, kStreamI32)));
    return *this;
}

CNetInStream& CNetInStream::ReadI16(int16_t& value)
{
    value = static_cast<int16_t>(LoadBe16(Take(2, kStreamI16)));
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
    if (!m_buffer || Remaining() < count)
        throw mtStreamOutputException(type, m_position);
    uint8_t* at = m_buffer + m_position;
    m_position += count;
    return at;
}

void CRawOutStream::PutText(const char* text, uint32_t length)
{
    uint8_t* at = Make(length + 1, kStreamString);
    if (length)
        std::memcpy(at, text, length);
    at[length] = 0;
}

CRawOutStream& CRawOutStream::WriteString(const std::string& value)
{
    PutText(value.data(), static_cast<uint32_t>(value.size()));
    return *this;
}

CRawOutStream& CRawOutStream::WriteCString(const char* text)
{
    PutText(text ? text : "", text ? static_cast<uint32_t>(std::strlen(text)) : 0);
    return *this;
}

CRawOutStream& CRawOutStream::WriteU32(uint32_t value)
{
    std::memcpy(Make(4, kStreamU32), &value, 4);
    return *this;
}

CRawOutStream& CRawOutStream::WriteU16(uint16_t value)
{
    std::memcpy(Make(2, kStreamU16), &value, 2);
    return *this;
}

CRawOutStream& CRawOutStream::WriteU8(uint8_t value)
{
    *Make(1, kStreamU8) = value;
    return *this;
}

CRawOutStream& CRawOutStream::WriteI64(int64_t value)
{
    std::memcpy(Make(8, kStreamI64), &value, 8);
    return *this;
}

CRawOutStream& CRawOutStream::WriteF32(float value)
{
    std::memcpy(Make(4, kStreamF32), &value, 4);
    return *this;
}

CRawOutStream& CRawOutStream::WriteI32(int32_t value)
{
    std::memcpy(Make(4, kStreamI32), &value, 4);
    return *this;
}

CRawOutStream& CRawOutStream::WriteI16(int16_t value)
{
    std::memcpy(Make(2, kStreamI16), &value, 2);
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
    StoreBe32(Make(4, kStreamU32), value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteU16(uint16_t value)
{
    StoreBe16(Make(2, kStreamU16), value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteU8(uint8_t value)
{
    CRawOutStream::WriteU8(value);
    return *this;
}

CNetOutStream& CNetOutStream::WriteI64(int64_t value)
{
    uint8_t* p = Make(8, kStreamI64);
    uint64_t bits = static_cast<uint64_t>(value);
    StoreBe32(p, static_cast<uint32_t>(bits >> 32));
    StoreBe32(p + 4, static_cast<uint32_t>(bits));
    return *this;
}

CNetOutStream& CNetOutStream::WriteF32(float value)
{
    StoreBe32(Make(4, kStreamF32), std::bit_cast<uint32_t>(value));
    return *this;
}

CNetOutStream& CNetOutStream::WriteI32(int32_t value)
{
    StoreBe32(Make(4, kStreamI32), static_cast<uint32_t>(value));
    return *this;
}

CNetOutStream& CNetOutStream::WriteI16(int16_t value)
{
    StoreBe16(Make(2, kStreamI16), static_cast<uint16_t>(value));
    return *this;
}

CNetOutStream& CNetOutStream::WriteI8(int8_t value)
{
    CRawOutStream::WriteI8(value);
    return *this;
}
