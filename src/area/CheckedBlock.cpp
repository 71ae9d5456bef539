/*
 * Writes an area block held in memory into a checked file, splitting it to fit the file's 32-bit
 * size argument.
 */
#include "area/CheckedBlock.h"

#include <algorithm>
#include <limits>

// A 3,000,000,000-byte block goes out as 2,147,483,647 then 852,516,353 bytes. An empty block
// writes nothing and succeeds.
bool WriteCheckedBlock(CCheckedFile& file, const ByteWriter& block)
{
    const std::vector<uint8_t>& bytes = block.Bytes();
    size_t done = 0;
    // The file takes at most 2^31 - 1 bytes a call.
    while (done < bytes.size()) {
        const size_t chunk = std::min<size_t>(bytes.size() - done, std::numeric_limits<int32_t>::max());
        if (file.Write(bytes.data() + done, static_cast<int32_t>(chunk)) < 0)
            return false;
        done += chunk;
    }
    return true;
}
