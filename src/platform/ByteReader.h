#pragma once
// Little-endian field-by-field reading and writing of file records over a buffer in memory.
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class ByteWriter {
public:
    void PutU8(uint8_t v) { m_bytes.push_back(v); }
    void PutU16(uint16_t v)
    {
        uint8_t b[2];
        StoreLe16(b, v);
        PutSmall(b, 2);
    }
    void PutU32(uint32_t v)
    {
        uint8_t b[4];
        StoreLe32(b, v);
        PutSmall(b, 4);
    }
    void PutI16(int16_t v) { PutU16(static_cast<uint16_t>(v)); }
    void PutI32(int32_t v) { PutU32(static_cast<uint32_t>(v)); }
    void PutBytes(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    // Byte by byte: a ranged insert of a few bytes is slower and trips GCC's overflow check.
    void PutSmall(const uint8_t* b, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            m_bytes.push_back(b[i]);
    }

    std::vector<uint8_t> m_bytes;
};

// Reads past the end fail: the value read is 0 and the reader stays failed, so a caller may read a
// whole record and test Ok() once.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    uint8_t GetU8() { return Need(1) ? m_data[m_pos++] : 0; }
    uint16_t GetU16()
    {
        if (!Need(2))
            return 0;
        uint16_t v = LoadLe16(m_data + m_pos);
        m_pos += 2;
        return v;
    }
    uint32_t GetU32()
    {
        if (!Need(4))
            return 0;
        uint32_t v = LoadLe32(m_data + m_pos);
        m_pos += 4;
        return v;
    }
    int16_t GetI16() { return static_cast<int16_t>(GetU16()); }
    int32_t GetI32() { return static_cast<int32_t>(GetU32()); }
    bool GetBytes(void* out, size_t size)
    {
        if (!Need(size))
            return false;
        if (size)
            std::copy(m_data + m_pos, m_data + m_pos + size, static_cast<uint8_t*>(out));
        m_pos += size;
        return true;
    }
    bool GetString(std::string& out, size_t size)
    {
        if (!Need(size))
            return false;
        out.assign(reinterpret_cast<const char*>(m_data + m_pos), size);
        m_pos += size;
        return true;
    }

    bool Ok() const { return m_ok; }
    size_t Remaining() const { return m_size - m_pos; }
    size_t Position() const { return m_pos; }

private:
    bool Need(size_t n)
    {
        if (!m_ok || m_size - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace plat
