#include "data/DataFileTables.h"
#include "data/Md5.h"

#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The file's MD5 in *md5 and kOk; kMissing when nothing stands there; kUnreadable, with the reason
// in *reason, when a file stands there that cannot be opened; kChanged when what stands there is not
// a regular file (it has been replaced) or a read fails.
DataFileCheck DigestOfFile(const std::string& path, CMd5* md5, std::string* reason)
{
    plat::FileRefusal refusal;
    const int fd = plat::OpenRegularFileAnyCase(path, &refusal);
    if (fd < 0) {
        *reason = refusal.reason;
        return refusal.Unreadable() ? DataFileCheck::kUnreadable
            : refusal.notRegular    ? DataFileCheck::kChanged
                                    : DataFileCheck::kMissing;
    }
    uint8_t buffer[65536];
    DataFileCheck result = DataFileCheck::kOk;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = DataFileCheck::kChanged;
        if (n <= 0)
            break;
        md5->Update(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    md5->Final();
    return result;
}

} // namespace

DataFileCheck CheckDataFileDigests(const std::string& dataDirectory, const DataFileDigest* table, size_t count,
    FileReadFailure* failed)
{
    for (size_t i = 0; i < count; ++i) {
        std::string path = dataDirectory + "/" + table[i].name;
        CMd5 md5;
        std::string reason;
        DataFileCheck failure = DigestOfFile(path, &md5, &reason);
        if (failure == DataFileCheck::kOk && std::memcmp(md5.GetDigest(), table[i].digest, 16) != 0)
            failure = DataFileCheck::kChanged;
        if (failure != DataFileCheck::kOk) {
            if (failed != nullptr)
                *failed = { path, failure == DataFileCheck::kUnreadable ? reason : std::string() };
            return failure;
        }
    }
    return DataFileCheck::kOk;
}
