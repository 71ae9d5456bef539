#include "area/SaveFiles.h"

#include "app/CheckedFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_dirMutex;
std::string g_saveDir = "save";
std::atomic<SaveFaultHook> g_faultHook { nullptr };

// No save file comes near this; a larger body is treated as damaged rather than read into memory.
constexpr int64_t kMaxBodySize = 64 * 1024 * 1024;

std::string SlotPath(const char* pattern, int32_t slot)
{
    char name[32];
    std::snprintf(name, sizeof name, pattern, slot);
    return GetSaveDirectory() + "/" + name;
}

std::string DirectoryOf(const std::string& path)
{
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

bool SyncPath(const std::string& path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

// A save killed between writing and renaming leaves its temporary file ("NAME.tmp-XXXXXX") behind; the
// next save of the same file removes such leftovers. Saves of one file never run at once (they hold
// the system-settings lock), so no other save's temporary file is touched.
void RemoveLeftovers(const std::string& path)
{
    const std::string folder = DirectoryOf(path);
    const size_t cut = path.find_last_of('/');
    const std::string prefix = (cut == std::string::npos ? path : path.substr(cut + 1)) + ".tmp-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0
            && entry.is_regular_file(ec))
            std::filesystem::remove(entry.path(), ec);
    }
}

} // namespace

void SetSaveDirectory(const std::string& directory)
{
    std::lock_guard<std::mutex> guard(g_dirMutex);
    g_saveDir = directory.empty() ? std::string("save") : directory;
}

std::string GetSaveDirectory()
{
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

void SetSaveFaultHook(SaveFaultHook hook)
{
    g_faultHook.store(hook, std::memory_order_release);
}

int32_t WriteCheckedFileAtomic(const std::string& path, const std::vector<uint8_t>& body, uint8_t digest[16])
{
    if (body.size() > static_cast<size_t>(INT32_MAX))
        return 0;
    RemoveLeftovers(path);
    std::string temp = path + ".tmp-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return 0;
    temp.assign(pattern.data());
    // mkstemp makes the file private; a save file is as readable as one made in the usual way.
    bool ok = ::fchmod(fd, 0644) == 0;
    ::close(fd);

    CCheckedFile file;
    ok = ok && file.Open(temp, 1) == 1;
    if (ok && !body.empty())
        ok = file.Write(body.data(), static_cast<int32_t>(body.size())) >= 0;
    if (file.IsOpen())
        ok = file.Close() == 1 && ok;
    ok = ok && SyncPath(temp, O_RDONLY);
    SaveFaultHook hook = g_faultHook.load(std::memory_order_acquire);
    ok = ok && (!hook || hook(temp));
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return 0;
    }
    // The rename itself must reach the disk before the digest is recorded anywhere.
    SyncPath(DirectoryOf(path), O_RDONLY | O_DIRECTORY);
    std::memcpy(digest, file.GetHeader(), 16);
    return 1;
}

CheckedReadResult ReadCheckedFileBody(const std::string& path, std::vector<uint8_t>& body, uint8_t digest[16])
{
    body.clear();
    CCheckedFile file;
    if (!file.Open(path, 0))
        return CheckedReadResult::OpenFailed;
    const int64_t size = file.GetBodySize();
    if (size > kMaxBodySize)
        return CheckedReadResult::Damaged;
    body.resize(static_cast<size_t>(size));
    if (size > 0 && file.ReadAt(0, body.data(), body.size()) != size)
        return CheckedReadResult::Damaged;
    std::memcpy(digest, file.GetHeader(), 16);
    // The digest is tested on the bytes already read, so the file is read once.
    uint8_t computed[16];
    CMd5::Compute(body.data(), body.size(), computed);
    if (std::memcmp(computed, digest, 16) != 0)
        return CheckedReadResult::Damaged;
    return CheckedReadResult::Ok;
}
