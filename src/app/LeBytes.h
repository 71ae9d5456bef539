#pragma once
// Little-endian field access for the program's own files. Files are read and written field by field
// through these, never by copying structs, so the layout does not depend on the compiler.
#include <cstdint>
#include <string>
#include <vector>

inline uint32_t GetLeU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t GetLeI32(const uint8_t* p)
{
    return static_cast<int32_t>(GetLeU32(p));
}

inline void PutLeU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void AppendLeU32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    PutLeU32(b, v);
    out.insert(out.end(), b, b + 4);
}

inline void AppendLeI32(std::vector<uint8_t>& out, int32_t v)
{
    AppendLeU32(out, static_cast<uint32_t>(v));
}

inline void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
}
