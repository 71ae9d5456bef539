#include "data/DataFileTables.h"
#include "data/Md5.h"

#include "platform/File.h"

#include <cstdio>
#include <cstring>

namespace {

// 0 when the file cannot be opened; otherwise 1 with its MD5 in *md5.
int32_t DigestOfFile(const std::string& path, CMd5* md5)
{
    FILE* file = plat::OpenFile(path, "rb");
    if (file == nullptr)
        return 0;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        md5->Update(buffer, n);
    std::fclose(file);
    md5->Final();
    return 1;
}

} // namespace

DataFileCheck CheckDataFileDigests(const std::string& dataDirectory, const DataFileDigest* table, size_t count,
    std::string* failedPath)
{
    for (size_t i = 0; i < count; ++i) {
        std::string path = dataDirectory + "/" + table[i].name;
        CMd5 md5;
        DataFileCheck failure = DataFileCheck::kOk;
        if (!DigestOfFile(path, &md5))
            failure = DataFileCheck::kMissing;
        else if (std::memcmp(md5.GetDigest(), table[i].digest, 16) != 0)
            failure = DataFileCheck::kChanged;
        if (failure != DataFileCheck::kOk) {
            if (failedPath != nullptr)
                *failedPath = path;
            return failure;
        }
    }
    return DataFileCheck::kOk;
}
