#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& name, const std::string& directory)
{
    if (m_fd >= 0)
        return true;
    m_error = 0;
    m_directory = directory;
    if (m_directory.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_directory = runtime && *runtime ? runtime : "/tmp";
    }
    std::string path = m_directory + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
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
