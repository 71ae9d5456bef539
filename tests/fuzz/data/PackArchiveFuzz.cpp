// The pack directory reader on arbitrary bodies: the input is written as the plain body of a checked
// file so that the digest passes and the directory itself is exercised.
#include "data/PackArchive.h"

#include "FuzzFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file;
    {
        CCheckedFile writer;
        if (writer.Open(file.Path(), 1) != 1)
            std::abort();
        writer.Write(data, static_cast<int32_t>(size));
        if (writer.Close() != 1)
            std::abort();
    }
    CPackArchive pack;
    int result = pack.Open(file.Path());
    if (result != CPackArchive::kOpenOk && result != CPackArchive::kOpenBadFormat)
        std::abort();
    for (const PackEntry& e : pack.GetEntries()) {
        // Every accepted record lies inside the body, so every entry reads whole.
        if (static_cast<uint64_t>(e.offset) + e.size > size)
            std::abort();
        std::vector<uint8_t> out(e.size);
        if (pack.ReadEntry(e, out.data()) != 1)
            std::abort();
        std::vector<uint8_t> byName;
        pack.ReadEntry(e.name.c_str(), byName);
    }
    int32_t list[4];
    ReadPackInt32List(pack, "Enemy.lst", list, 4);
    pack.FindEntry("ngwordlist.txt");
    return 0;
}
