#include "link/PeerSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace peers {

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

PeerSocket::PeerSocket(PeerSocket&& other) noexcept : m_fd(other.m_fd), m_reader(std::move(other.m_reader))
{
    // With -1 left behind, the moved-from destructor closes nothing.
    other.m_fd = -1;
}

PeerSocket& PeerSocket::operator=(PeerSocket&& other) noexcept
{
    if (this != &other) {
        // The old descriptor is closed before another is adopted. The self-move check keeps a
        // socket from closing the descriptor it is about to keep.
        Close();
        m_fd = other.m_fd;
        m_reader = std::move(other.m_reader);
        other.m_fd = -1;
    }
    return *this;
}

void PeerSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool PeerSocket::Connect(uint16_t port, int timeoutMs)
{
    Close();
    // Being non-blocking, connect returns at once with EINPROGRESS and the poll below bounds the
    // wait.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return false;
    sockaddr_in peer = Loopback(port);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0) {
        if (errno != EINPROGRESS) {
            Close();
            return false;
        }
        pollfd p{m_fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof(err);
        // A poll result of 0 is the time-out. Once the socket is writable, SO_ERROR holds the
        // connect outcome, and any failure closes the socket.
        if (::poll(&p, 1, timeoutMs) <= 0 || getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err) {
            Close();
            return false;
        }
    }
    int one = 1;
    // Disabling Nagle sends small frames at once. A failure here is ignored.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return true;
}

bool PeerSocket::SendRaw(const uint8_t* data, size_t size)
{
    while (size > 0) {
        if (m_fd < 0)
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        ssize_t sent = ::send(m_fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{m_fd, POLLOUT, 0};
                // A full send buffer waits up to 2 s per stall, whatever time-out the caller uses
                // elsewhere.
                if (::poll(&p, 1, 2000) <= 0)
                    return false;
                continue;
            }
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool PeerSocket::SendFrame(const Bytes& payload)
{
    Bytes frame = MakeFrame(payload);
    return SendRaw(frame.data(), frame.size());
}

PeerSocket::RecvResult PeerSocket::RecvFrame(Bytes& payload, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered frames are handed out before any read, and a broken length is reported without
        // reading more.
        switch (m_reader.Next(payload)) {
        case FrameReader::kFrame:
            return kGot;
        case FrameReader::kBroken:
            return kBroken;
        case FrameReader::kNeedMore:
            break;
        }
        // A closed socket still yields its whole buffered frames before kClosed.
        if (m_fd < 0)
            return kClosed;
        pollfd p{m_fd, POLLIN, 0};
        int ready = ::poll(&p, 1, RemainingMs(deadline));
        // An interrupted poll retries with the remaining time recomputed from the deadline.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return kTimeout;
        uint8_t chunk[4096];
        ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // A recv of 0 is the peer's orderly close.
        if (got <= 0)
            return kClosed;
        m_reader.Feed(chunk, static_cast<size_t>(got));
    }
}

bool PeerSocket::WaitClosed(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Bytes skipped;
        // Frames that arrive are discarded and reading goes on until close or time-out.
        RecvResult r = RecvFrame(skipped, RemainingMs(deadline));
        if (r == kClosed)
            return true;
        if (r == kTimeout)
            return false;
    }
}

PeerListener::~PeerListener()
{
    Close();
}

bool PeerListener::Listen(uint16_t port)
{
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    int one = 1;
    // SO_REUSEADDR lets a port whose earlier links linger closed be bound again.
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in local = Loopback(port);
    socklen_t len = sizeof(local);
    // getsockname reads back the port the kernel picked when 0 was asked for.
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 || ::listen(m_fd, 8) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        Close();
        return false;
    }
    m_port = ntohs(local.sin_port);
    return true;
}

PeerSocket PeerListener::Accept(int timeoutMs)
{
    if (m_fd < 0)
        return PeerSocket();
    pollfd p{m_fd, POLLIN, 0};
    // A time-out or poll error returns a socket with descriptor -1, so IsOpen is false. A failed
    // accept4 ends the same way.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return PeerSocket();
    int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // Accepted sockets are made non-blocking like connected ones, which SendRaw and RecvFrame rely
    // on.
    return PeerSocket(fd);
}

void PeerListener::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

bool PortIsFree(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Any bind failure counts as not free. The probe descriptor is closed before returning, so the
    // port is released again.
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return free;
}

} // namespace peers
