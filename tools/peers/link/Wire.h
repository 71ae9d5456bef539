#pragma once
// Big-endian building and reading of link payloads, plus the link checksum.
#include <cstdint>
#include <string>
#include <vector>

namespace peers {

using Bytes = std::vector<uint8_t>;

// The XOR of the bytes taken as little-endian 32-bit words (a short tail XORed into the lowest
// byte), with the two halves of the result XORed together.
uint16_t LinkChecksum(const uint8_t* data, size_t size);

class WireWriter {
public:
    WireWriter& U8(uint8_t v);
    WireWriter& U16(uint16_t v);
    WireWriter& U32(uint32_t v);
    WireWriter& F32(float v);
    WireWriter& Raw(const Bytes& bytes);
    WireWriter& Raw(const uint8_t* data, size_t size);
    WireWriter& Text(const std::string& text); // bytes and a NUL
    Bytes& Get() { return m_bytes; }
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

// Reads stop (ok() turns false) at the first field that would run past the end.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit WireReader(const Bytes& bytes) : WireReader(bytes.data(), bytes.size()) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    float F32();
    Bytes Raw(size_t count);
    std::string Text();
    bool ok() const { return m_ok; }
    size_t Left() const { return m_ok ? m_size - m_at : 0; }
    size_t At() const { return m_at; }

private:
    bool Need(size_t n);
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

} // namespace peers
