#pragma once
// Keeps a second copy of the program from running: an exclusive flock() on a lock file. The kernel
// drops the lock when the holder dies, so a crashed copy never blocks the next start.
#include <string>

namespace plat {

class InstanceLock {
public:
    // Where the folder of the lock file came from.
    enum class Folder { kGiven, kRuntimeDir, kTmp };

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
    // The folder and the file of the last Acquire, where the folder came from, and the system's
    // error number of its failure (0 when none).
    const std::string& GetDirectory() const { return m_directory; }
    const std::string& GetPath() const { return m_path; }
    Folder GetFolder() const { return m_folder; }
    int GetError() const { return m_error; }
    // When the lock file could not be opened because it belongs to another user (left by a copy
    // run as that user, with sudo say): that user's name, or "uid N"; empty otherwise.
    const std::string& GetForeignOwner() const { return m_foreignOwner; }

private:
    int m_fd = -1;
    int m_error = 0;
    std::string m_directory;
    std::string m_path;
    Folder m_folder = Folder::kGiven;
    std::string m_foreignOwner;
};

} // namespace plat
