#include "platform/File.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace plat {
namespace {

std::string SystemReason(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// What stands at a path instead of a regular file, for a message.
std::string NotRegularReason(mode_t mode)
{
    const char* kind = S_ISDIR(mode)     ? "a folder"
        : S_ISFIFO(mode)                 ? "a named pipe"
        : S_ISSOCK(mode)                 ? "a socket"
        : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                         : "something else";
    return std::string(kind) + ", not a regular file";
}

int Refuse(FileRefusal* refusal, bool missing, bool notRegular, const std::string& reason)
{
    if (refusal != nullptr)
        *refusal = { missing, notRegular, reason };
    return -1;
}

// An open that failed: a socket, for one, refuses to be opened at all, and is named for what it is.
// A path through a file that is not a folder names nothing, as a path to nothing does.
int RefuseFailedOpen(FileRefusal* refusal, const std::string& path, int error)
{
    const bool missing = error == ENOENT || error == ENOTDIR;
    struct stat st;
    if (!missing && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Refuse(refusal, false, true, NotRegularReason(st.st_mode));
    return Refuse(refusal, missing, false, SystemReason(error));
}

} // namespace

std::string PathFromWorkingDirectory(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return path;
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return path;
    std::string_view folder(buffer);
    // The root's own path ends in its slash; every other folder's path is followed by one.
    if (folder.ends_with('/'))
        folder.remove_suffix(1);
    const std::string_view whole(path);
    if (whole.size() <= folder.size() + 1 || !whole.starts_with(folder) || whole[folder.size()] != '/')
        return path;
    return path.substr(folder.size() + 1);
}

std::string ResolvePath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec))
        return path;
    fs::path input(path);
    fs::path current = input.is_absolute() ? input.root_path() : fs::path(".");
    bool first = true;
    for (const fs::path& part : input.relative_path()) {
        fs::path candidate = current / part;
        if (!fs::exists(candidate, ec)) {
            bool found = false;
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
                if (strcasecmp(it->path().filename().c_str(), part.c_str()) == 0) {
                    candidate = it->path();
                    found = true;
                    break;
                }
            }
            if (!found)
                return {};
        }
        current = candidate;
        first = false;
    }
    if (first)
        return {};
    std::string result = current.string();
    if (!input.is_absolute() && result.rfind("./", 0) == 0)
        result.erase(0, 2);
    return result;
}

int OpenRegularFile(const std::string& path, FileRefusal* refusal)
{
    // O_NONBLOCK only matters to the open of a pipe or device; reads of a regular file ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return RefuseFailedOpen(refusal, path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Refuse(refusal, false, false, SystemReason(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refuse(refusal, false, true, NotRegularReason(st.st_mode));
    }
    return fd;
}

int OpenRegularFileAnyCase(const std::string& path, FileRefusal* refusal)
{
    FileRefusal first;
    const int fd = OpenRegularFile(path, &first);
    if (fd >= 0 || !first.missing) {
        if (fd < 0 && refusal != nullptr)
            *refusal = first;
        return fd;
    }
    const std::string resolved = ResolvePath(path);
    if (resolved.empty() || resolved == path) {
        if (refusal != nullptr)
            *refusal = first;
        return -1;
    }
    return OpenRegularFile(resolved, refusal);
}

FILE* OpenFile(const std::string& path, const char* mode)
{
    const std::string m = mode;
    if (m.rfind('r', 0) == 0 && m.find('+') == std::string::npos) {
        const int fd = OpenRegularFileAnyCase(path);
        if (fd < 0)
            return nullptr;
        FILE* f = ::fdopen(fd, mode);
        if (f == nullptr)
            ::close(fd);
        return f;
    }
    if (FILE* f = std::fopen(path.c_str(), mode))
        return f;
    std::string resolved = ResolvePath(path);
    if (resolved.empty() || resolved == path)
        return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

std::string WhyNotReplaceable(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return {};
    if (!S_ISREG(st.st_mode))
        return NotRegularReason(st.st_mode);
    // The mode bits first: access() grants everything to the superuser. Then access() for the
    // user who may not write a file another user owns.
    if ((st.st_mode & S_IWUSR) == 0)
        return "the file is write-protected";
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        return "the file is write-protected";
    return {};
}

} // namespace plat
