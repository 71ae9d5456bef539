// Saving a checked file without ever overwriting the old one in place.
#include "data/CheckedFile.h"
#include "data/SaveFailures.h"
#include "platform/File.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<SaveFaultHook> g_faultHook { nullptr };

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

// A rename would replace a write-protected file (and leave the new one writable) or a named pipe
// without a word; such a file is kept and its save reported failed, as any failed save is.
bool KeptFromSave(const std::string& path)
{
    const std::string refusal = plat::WhyNotReplaceable(path);
    if (refusal.empty())
        return false;
    ReportSaveFailure(path, refusal);
    return true;
}

// A failure always has a reason to report, even when the call left none.
int ErrorOr(int error)
{
    return error != 0 ? error : EIO;
}

} // namespace

void SetSaveFaultHook(SaveFaultHook hook)
{
    g_faultHook.store(hook, std::memory_order_release);
}

int32_t CheckSaveSet(const std::vector<std::string>& paths)
{
    // Every file is looked at, so that the log names each one that holds the save back.
    bool allReplaceable = true;
    for (const std::string& path : paths)
        if (KeptFromSave(path))
            allReplaceable = false;
    return allReplaceable ? 1 : 0;
}

int32_t WriteCheckedFileAtomic(const std::string& path, const std::vector<uint8_t>& body, uint8_t digest[16])
{
    if (body.size() > static_cast<size_t>(INT32_MAX)) {
        ReportSaveError(path, EFBIG);
        return 0;
    }
    if (KeptFromSave(path))
        return 0;
    RemoveLeftovers(path);
    std::string temp = path + ".tmp-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        ReportSaveError(path, errno);
        return 0;
    }
    temp.assign(pattern.data());
    // The first failing call names the reason; every later step is skipped.
    int error = 0;
    // mkstemp makes the file private; a save file is as readable as one made in the usual way.
    if (::fchmod(fd, 0644) != 0)
        error = errno;
    ::close(fd);

    CCheckedFile file;
    if (!error && file.Open(temp, 1) != 1)
        error = ErrorOr(file.GetError());
    if (!error && !body.empty() && file.Write(body.data(), static_cast<int32_t>(body.size())) < 0)
        error = ErrorOr(file.GetError());
    if (file.IsOpen() && file.Close() != 1 && !error)
        error = ErrorOr(file.GetError());
    if (!error && !SyncPath(temp, O_RDONLY))
        error = ErrorOr(errno);
    SaveFaultHook hook = g_faultHook.load(std::memory_order_acquire);
    if (!error && hook && !hook(temp))
        error = EIO;
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.c_str());
        ReportSaveError(path, error);
        return 0;
    }
    // The rename itself must reach the disk before the digest is recorded anywhere.
    SyncPath(DirectoryOf(path), O_RDONLY | O_DIRECTORY);
    if (digest)
        std::memcpy(digest, file.GetHeader(), 16);
    ReportSaveSuccess(path);
    return 1;
}
