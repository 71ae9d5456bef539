// The text table reader on arbitrary bodies, from memory and through a checked file.
#include "data/CheckedFile.h"
#include "data/TextTable.h"

#include "FuzzFile.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTextTable table;
    if (table.LoadBody(data, size) == 1) {
        // Indices run from -1 through GetCount(), one past each end, so Get must return a string
        // even out of range, and no string may be longer than the whole input.
        for (int32_t i = -1; i <= table.GetCount(); ++i)
            if (std::strlen(table.Get(i)) > size)
                std::abort();
    } else if (table.GetCount() != 0) {
        // A failed load must leave the table empty.
        std::abort();
    }

    FuzzFile file;
    CCheckedFile writer;
    if (writer.Open(file.Path(), 1) != 1)
        std::abort();
    writer.Write(data, static_cast<int32_t>(size));
    if (writer.Close() != 1)
        std::abort();
    CTextTable fromFile;
    fromFile.Load(file.Path());
    // The same bytes read as a checked file's body must give the count LoadBody gave, zero
    // included when both loads fail.
    if (fromFile.GetCount() != table.GetCount())
        std::abort();
    return 0;
}
