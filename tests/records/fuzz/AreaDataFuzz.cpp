// Feeds arbitrary bytes to the AreaData body reader; whatever reads must write and read back.
#include "area/AreaData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAreaData area;
    ByteReader in(data, size);
    if (!area.ReadAreaDataBody(in))
        return 0;
    ByteWriter out;
    if (!area.WriteAreaDataBody(out))
        return 0;
    CAreaData again;
    ByteReader back(out.Bytes());
    if (!again.ReadAreaDataBody(back))
        std::abort();
    return 0;
}
