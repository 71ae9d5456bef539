/*
 * Builds and reads link payloads with every multi-byte field high byte first. The writer builds
 * wide fields from narrower ones, so each byte goes through U8. The reader checks each field
 * against the bytes left through Need; after the first field that does not fit, every later read
 * returns zero or empty and ok() stays false. LinkChecksum folds a byte range into 16 bits.
 */
#include "link/Wire.h"

#include <bit>
#include <cstring>

namespace peers {

// Example: bytes 01 02 03 04 05 give the word 0x04030201, then the tail byte gives 0x04030204, and
// the halves fold to 0x0403 ^ 0x0204 = 0x0607. An empty range gives 0.
uint16_t LinkChecksum(const uint8_t* data, size_t size)
{
    uint32_t acc = 0;
    size_t i = 0;
    // The fourth byte is widened to uint32_t before the shift by 24, so the value is never shifted
    // as a signed int.
    for (; i + 4 <= size; i += 4)
        acc ^= data[i] | data[i + 1] << 8 | data[i + 2] << 16 | uint32_t(data[i + 3]) << 24;
    for (; i < size; ++i)
        acc ^= data[i];
    return static_cast<uint16_t>((acc >> 16) ^ (acc & 0xFFFF));
}

WireWriter& WireWriter::U8(uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

WireWriter& WireWriter::U16(uint16_t v)
{
    // 0x1234 is written as 12 34.
    return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v));
}

WireWriter& WireWriter::U32(uint32_t v)
{
    // 0x12345678 is written as 12 34 56 78.
    return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v));
}

WireWriter& WireWriter::F32(float v)
{
    // Writes the float's raw bit pattern, so WireReader::F32 gets back the same value.
    return U32(std::bit_cast<uint32_t>(v));
}

WireWriter& WireWriter::Raw(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

WireWriter& WireWriter::Raw(const uint8_t* data, size_t size)
{
    m_bytes.insert(m_bytes.end(), data, data + size);
    return *this;
}

// The reader's Text stops at the first NUL, so a text that contains one reads back cut short.
WireWriter& WireWriter::Text(const std::string& text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return U8(0);
}

bool WireReader::Need(size_t n)
{
    // m_at never passes m_size, so this subtraction cannot wrap. Once m_ok is false it never turns
    // true again.
    if (!m_ok || m_size - m_at < n)
        m_ok = false;
    return m_ok;
}

uint8_t WireReader::U8()
{
    return Need(1) ? m_data[m_at++] : 0;
}

uint16_t WireReader::U16()
{
    if (!Need(2))
        return 0;
    uint16_t v = static_cast<uint16_t>(m_data[m_at] << 8 | m_data[m_at + 1]);
    m_at += 2;
    return v;
}

uint32_t WireReader::U32()
{
    // When the first half fails, the second fails too and the result is 0.
    uint32_t high = U16();
    uint32_t low = U16();
    return high << 16 | low;
}

float WireReader::F32()
{
    return std::bit_cast<float>(U32());
}

Bytes WireReader::Raw(size_t count)
{
    if (!Need(count))
        return {};
    Bytes out(m_data + m_at, m_data + m_at + count);
    m_at += count;
    return out;
}

std::string WireReader::Text()
{
    if (!m_ok)
        return {};
    // Only the bytes still unread are searched. When no NUL is found, the read fails; otherwise
    // m_at moves past the NUL.
    const void* nul = std::memchr(m_data + m_at, 0, m_size - m_at);
    if (!nul) {
        m_ok = false;
        return {};
    }
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (m_data + m_at));
    std::string text(reinterpret_cast<const char*>(m_data + m_at), length);
    m_at += length + 1;
    return text;
}

} // namespace peers
