// Feeds arbitrary bytes to the word block reader: it must fail or succeed cleanly and never keep a
// text longer than the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "area/AreaWord.h"
#include "area/ByteStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAreaWordData words;
    ByteReader in(data, size);
    words.Read(in);
    for (int32_t list = 0; list < 3; ++list)
        for (const AreaWord* w : words.List(list))
            if (w->text.size() > size)
                std::abort();
    words.FindFreeWordId();
    words.Clear();
    return 0;
}
