#pragma once
// The area blocks are read and written through the platform's little-endian reader and writer; the
// digest feeds write into a sink. The checked file hands its body through these.
#include "platform/ByteReader.h"

#include <cstddef>
#include <cstdint>

using plat::ByteReader;
using plat::ByteWriter;

// Where the digest feeds go: the MD5 of the checked file format, or a recorder in tests.
class IDigestSink {
public:
    virtual ~IDigestSink() = default;
    virtual void Update(const void* data, size_t size) = 0;

    void UpdateU32(uint32_t v)
    {
        uint8_t b[4];
        plat::StoreLe32(b, v);
        Update(b, 4);
    }
};
