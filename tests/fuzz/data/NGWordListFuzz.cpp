// The NG-word list reader and both filters on arbitrary lists and texts: the input up to its first
// 0xFF byte is the list file, the rest the text (lone lead bytes at its end included).
#include "data/NGWordList.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = data + size;
    const uint8_t* split = std::find(data, end, 0xFF);
    CNGWordList list;
    list.LoadText(reinterpret_cast<const char*>(data), static_cast<size_t>(split - data));
    std::string text(reinterpret_cast<const char*>(split == end ? end : split + 1),
        static_cast<size_t>(end - (split == end ? end : split + 1)));
    list.Contains(text.c_str());
    std::string masked = list.Mask(text.c_str());
    // Masking replaces bytes one for one and never grows or shrinks the text.
    if (masked.size() != std::string(text.c_str()).size())
        std::abort();
    for (const std::string& word : list.GetWords())
        if (word.empty())
            std::abort();
    return 0;
}
