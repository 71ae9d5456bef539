#pragma once
// The client port of a test's hosting program. Tests of several binaries run in parallel and each
// program listens on a port of the range its profile accepts.
#include "link/PeerSocket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace e2e_ports {

// A client port the profile accepts (20000-20100) that no one else listens on now; tests run in
// parallel, each with its own. A free bind alone is not enough: another test process could take the
// same port before this test's program binds it, and that program would then open no area. So each
// port is also claimed by a lock on a file, held until this process ends; a port another test process
// holds is never chosen. The lock files live in one place for the whole machine, since the tests of
// several build trees (normal, sanitizers, other checkouts) may run at the same time.
inline uint16_t FreeClientPort()
{
    static std::vector<uint16_t> claimed;
    const std::string locks = (std::filesystem::temp_directory_path() / "veldran-e2e-port-locks").string();
    std::error_code ignored;
    std::filesystem::create_directories(locks, ignored);
    const uint16_t start = static_cast<uint16_t>(20000 + (getpid() * 7 + 31) % 101);
    for (uint16_t i = 0; i <= 100; ++i) {
        const uint16_t port = static_cast<uint16_t>(20000 + (start - 20000 + i) % 101);
        const bool ours = std::find(claimed.begin(), claimed.end(), port) != claimed.end();
        int lock = -1;
        if (!ours) {
            lock = open((locks + "/" + std::to_string(port)).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
            if (lock < 0)
                continue;
            if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
                close(lock);
                continue;
            }
        }
        if (!peers::PortIsFree(port)) {
            if (lock >= 0)
                close(lock); // someone outside the tests listens there: let it go
            continue;
        }
        if (!ours)
            claimed.push_back(port); // the lock stays open until the process ends
        return port;
    }
    return 20000;
}

} // namespace e2e_ports
