/*
 * Builds the save slot paths under one directory, which is guarded by a mutex. It also reads
 * checked files whole: the body size is bounded, the body is read in one call, and its digest is
 * compared with the 16 bytes the header holds. Every failure after a successful open is reported
 * as Damaged, with the reason in *why.
 */
#include "area/SaveFiles.h"

#include "data/CheckedFile.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_dirMutex;
std::string g_saveDir = "save";

// No save file comes near this; a larger body is treated as damaged rather than read into memory.
constexpr int64_t kMaxBodySize = 64 * 1024 * 1024;

std::string SlotPath(const char* pattern, int32_t slot)
{
    char name[32];
    // Slot 7 with "AreaData%02d.dat" gives "AreaData07.dat". snprintf cuts the name to fit the
    // 32-byte buffer.
    std::snprintf(name, sizeof name, pattern, slot);
    return GetSaveDirectory() + "/" + name;
}

} // namespace

void SetSaveDirectory(const std::string& directory)
{
    std::lock_guard<std::mutex> guard(g_dirMutex);
    // An empty string restores the default folder instead of leaving the path with a bare leading
    // slash.
    g_saveDir = directory.empty() ? std::string("save") : directory;
}

std::string GetSaveDirectory()
{
    // Returns a copy made under the lock, so a concurrent SetSaveDirectory cannot change the
    // string while it is being copied.
    std::lock_guard<std::mutex> guard(g_dirMutex);
    return g_saveDir;
}

std::string GetAreaDataPath(int32_t slot)
{
    return SlotPath("AreaData%02d.dat", slot);
}

std::string GetAreakifPath(int32_t slot)
{
    return SlotPath("Areakif%02d.dat", slot);
}

CheckedReadResult ReadCheckedFileBody(
    const std::string& path, std::vector<uint8_t>& body, uint8_t digest[16], plat::FileRefusal* why)
{
    body.clear();
    CCheckedFile file;
    if (!file.Open(path, 0)) {
        if (why != nullptr)
            *why = file.GetOpenRefusal();
        return CheckedReadResult::OpenFailed;
    }
    const auto damaged = [why](const char* reason) {
        if (why != nullptr)
            *why = { false, false, reason };
        return CheckedReadResult::Damaged;
    };
    const int64_t size = file.GetBodySize();
    // Tested before the resize, so a damaged header cannot make the body allocate more than 64
    // MiB.
    if (size > kMaxBodySize)
        return damaged("the file is too large to be a save file");
    body.resize(static_cast<size_t>(size));
    // A zero-sized body skips the read, and the digest is then compared over no bytes.
    if (size > 0 && file.ReadAt(0, body.data(), body.size()) != size)
        return damaged("the file could not be read to its end");
    // digest receives the stored value even when the comparison below fails, so the caller sees
    // what the header claimed.
    std::memcpy(digest, file.GetHeader(), 16);
    // The digest is tested on the bytes already read, so the file is read once.
    uint8_t computed[16];
    CMd5::Compute(body.data(), body.size(), computed);
    if (std::memcmp(computed, digest, 16) != 0)
        return damaged("the file is damaged (its digest does not match)");
    return CheckedReadResult::Ok;
}
