// The checked-file reader on arbitrary files, and the writer's round trip on arbitrary bodies.
#include "data/CheckedFile.h"

#include "FuzzFile.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file;
    file.Fill(data, size);
    {
        CCheckedFile reader;
        if (reader.Open(file.Path(), 0) != 1)
            std::abort();
        reader.VerifyDigest();
        uint8_t digest[16];
        reader.ReadDigest(digest);
        uint8_t buffer[300];
        int32_t step = size > 0 ? static_cast<int32_t>(data[0] % 200) + 1 : 7;
        for (int i = 0; i < 4; ++i) {
            int32_t got = reader.Read(buffer, step);
            if (got < 0 || got > step)
                std::abort();
        }
        reader.Seek(size > 1 ? data[1] : 3, 0);
        reader.Read(buffer, 50);
        reader.Seek(-5, 1);
        reader.Close();
    }

    // Writing the input as a body and reading it back gives the input and a matching digest.
    CCheckedFile writer;
    if (writer.Open(file.Path(), 1) != 1)
        std::abort();
    if (writer.Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size) || writer.Close() != 1)
        std::abort();
    CCheckedFile reader;
    if (reader.Open(file.Path(), 0) != 1 || reader.VerifyDigest() != 1
        || reader.GetBodySize() != static_cast<int64_t>(size))
        std::abort();
    std::vector<uint8_t> back(size);
    if (size > 0
        && (reader.Read(back.data(), static_cast<int32_t>(size)) != static_cast<int32_t>(size)
            || std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
