#pragma once
// Keeps a second copy of the program from running: an exclusive flock() on a lock file. The kernel
// drops the lock when the holder dies, so a crashed copy never blocks the next start.
#include <string>

namespace plat {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock named `name` in `directory` (default: $XDG_RUNTIME_DIR, else /tmp). Answers at
    // once: false when another process holds the lock (GetError() is then 0) or when the lock file
    // cannot be made or locked (GetError() gives the system's reason).
    bool Acquire(const std::string& name, const std::string& directory = "");
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // The folder of the last Acquire, and the system's error number of its failure (0 when none).
    const std::string& GetDirectory() const { return m_directory; }
    int GetError() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    std::string m_directory;
};

} // namespace plat
