// Feeds arbitrary bytes to the online-event body reader.
#include "area/AreaData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    COnlineEventArea events;
    events.Reset();
    ByteReader in(data, size);
    events.ReadBody(in);
    ByteWriter out;
    events.WriteBody(out);
    return 0;
}
