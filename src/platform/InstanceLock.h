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

    // Takes the lock named `name` in `directory` (default: $XDG_RUNTIME_DIR, else /tmp).
    // Returns false at once when another process holds it.
    bool Acquire(const std::string& name, const std::string& directory = "");
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace plat
