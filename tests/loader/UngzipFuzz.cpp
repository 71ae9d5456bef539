// Fuzz harness for the gzip decoder: any input must end in a result or a refusal code, never a
// fault; and where zlib reaches the end of a plain member, the decoder gives the same bytes.
#include <cstdint>
#include <cstdlib>

#include "GzipTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the input chunk size so block ends fall everywhere.
    uint32_t chunk = 32768;
    if (size > 0) {
        chunk = 1u + data[0] * 37u;
        ++data;
        --size;
    }
    static qmUngzip dec;
    const gztest::UngzipResult r = gztest::RunUngzip(dec, data, size, chunk, 32768);
    const bool plainHeader = size >= 4 && data[1] == 0x8B && (data[3] & 0xE2) == 0;
    if (plainHeader) {
        gztest::Bytes expect;
        const bool ok = gztest::ZlibGunzip(data, size, expect);
        if (ok != (r.code == 0) || (ok && expect != r.data))
            std::abort();
    }
    if (r.code == 0 && !r.committed)
        std::abort();
    return 0;
}
