/*
 * Acquire picks the lock folder, opens or creates the lock file with owner-only permissions, and
 * tries a non-blocking exclusive flock. The open descriptor is the lock itself; it stays in m_fd
 * until Release or the destructor unlocks and closes it. A failure records errno, and a permission
 * refusal also records who owns the file.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

// The owner of `path` when it exists and is not this process's user: the name, else "uid N".
std::string ForeignOwnerOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_uid == ::geteuid())
        return "";
    // A fixed buffer for getpwuid_r; when the entry does not fit or no user has that id, the
    // numeric uid is reported instead.
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_name != nullptr && *found->pw_name != '\0')
        return found->pw_name;
    return "uid " + std::to_string(info.st_uid);
}

} // namespace

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& name, const std::string& directory)
{
    // A second call while the lock is held succeeds without touching the recorded folder, path,
    // error or owner.
    if (m_fd >= 0)
        return true;
    m_error = 0;
    m_foreignOwner.clear();
    m_directory = directory;
    m_folder = Folder::kGiven;
    if (m_directory.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const bool fromRuntime = runtime != nullptr && *runtime != '\0';
        m_directory = fromRuntime ? runtime : "/tmp";
        m_folder = fromRuntime ? Folder::kRuntimeDir : Folder::kTmp;
    }
    m_path = m_directory + "/" + name + ".lock";
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = errno;
        if (m_error == EACCES || m_error == EPERM)
            m_foreignOwner = ForeignOwnerOf(m_path);
        return false;
    }
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting. The
    // descriptor is closed on any failure, so m_fd stays -1.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // Another holder is the one failure that is not an error.
        if (error != EWOULDBLOCK)
            m_error = error;
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace plat
