// Feeds arbitrary bytes to the Areakif body reader. The record takes its identifier from the input so
// that the reader gets past the identity check and into the visitor blocks.
#include "area/AreaData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAreaData area;
    if (size >= 13) {
        ByteReader id(data + 5, 8);
        area.identifier[0] = id.GetU32();
        area.identifier[1] = id.GetU32();
    }
    ByteReader in(data, size);
    if (!area.ReadAreakifBody(in))
        return 0;
    ByteWriter out;
    if (!area.WriteAreakifBody(out))
        return 0;
    CAreaData again;
    again.identifier[0] = area.identifier[0];
    again.identifier[1] = area.identifier[1];
    ByteReader back(out.Bytes());
    if (!again.ReadAreakifBody(back))
        std::abort();
    return 0;
}
