#pragma once
// Vertex fields as the graphics device reads them: vertex memory is the device's own, read back with
// the machine's byte order, so these copy values as they lie in memory. Files and the wire go through
// platform/ByteOrder.h instead.
#include <cstdint>
#include <cstring>

namespace draw {

inline void PutVertexFloat(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}

inline void PutVertexColour(uint8_t* p, uint32_t argb)
{
    std::memcpy(p, &argb, 4);
}

} // namespace draw
