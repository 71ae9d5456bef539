#include "link/InProcessLink.h"

#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace peers {

namespace {

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

// The descriptor of this process whose own address is `fd`'s peer and whose peer is `fd`; -1 when
// the other end is not open here.
int OtherEnd(int fd)
{
    sockaddr_in self {}, peer {};
    socklen_t length = sizeof self;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0)
        return -1;
    length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return -1;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(dir)) {
        const int candidate = std::atoi(entry->d_name);
        if (candidate == fd || candidate == dirfd(dir) || entry->d_name[0] == '.')
            continue;
        sockaddr_in own {}, theirs {};
        length = sizeof own;
        if (getsockname(candidate, reinterpret_cast<sockaddr*>(&own), &length) != 0 || !SameAddress(own, peer))
            continue;
        length = sizeof theirs;
        if (getpeername(candidate, reinterpret_cast<sockaddr*>(&theirs), &length) == 0 && SameAddress(theirs, self)) {
            found = candidate;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool Info(int fd, tcp_info& info)
{
    info = {};
    socklen_t length = sizeof info;
    // The counts used here came with Linux 4.19; an older kernel leaves them out of its answer.
    return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
        && length >= offsetof(tcp_info, tcpi_bytes_retrans) + sizeof info.tcpi_bytes_retrans;
}

} // namespace

Arrival AwaitPeerWrites(int fd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int writer = OtherEnd(fd);
        if (writer < 0)
            return Arrival::kPeerGone;
        tcp_info sent {}, received {};
        // One look at each end: the writer's count is read first, so the reader's can only be newer.
        if (Info(writer, sent) && Info(fd, received)) {
            const uint64_t written = sent.tcpi_bytes_sent - sent.tcpi_bytes_retrans + sent.tcpi_notsent_bytes;
            if (received.tcpi_bytes_received >= written)
                return Arrival::kArrived;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return Arrival::kTimeout;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace peers
