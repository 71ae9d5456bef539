#include "net/socket/Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/socket/CommLib.h"

namespace {

constexpr uint32_t kIoChunk = 8192;
constexpr int kCancelPollMs = 20;

bool SetNonBlocking(int socket)
{
    int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

bool mtResolveHost(const char* hostName, uint32_t& address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, hostName, &parsed) == 1) {
        address = parsed.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(hostName, nullptr, &hints, &result) != 0 || !result)
        return false;
    address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    return true;
}

void mtRaiseSocketBuffers(int socket, uint32_t recvSize, uint32_t sendSize)
{
    int value = 0;
    socklen_t len = sizeof(value);
    if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, &len) == 0 && uint32_t(value) < recvSize) {
        value = static_cast<int>(recvSize);
        setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof(value));
    }
    len = sizeof(value);
    if (getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &value, &len) == 0 && uint32_t(value) < sendSize) {
        value = static_cast<int>(sendSize);
        setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &value, sizeof(value));
    }
}

mtConnection::~mtConnection()
{
    Reset();
}

bool mtConnection::Init(uint32_t sendSize, uint32_t recvSize, uint16_t maxFrame)
{
    if (sendSize == 0 || recvSize == 0 || maxFrame >= 0xFFFE)
        return false;
    if (!m_sendRing.Init(sendSize, maxFrame) || !m_recvBuffer.Init(recvSize, maxFrame))
        return false;
    m_sendSize = sendSize;
    m_recvSize = recvSize;
    m_maxFrame = maxFrame;
    Reset();
    return true;
}

void mtConnection::CloseSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void mtConnection::Reset()
{
    if (m_connectThread.IsStarted()) {
        m_cancelConnect.store(true, std::memory_order_release);
        m_connectThread.Join();
    }
    m_cancelConnect.store(false, std::memory_order_release);
    CloseSocket();
    m_state.store(kClosed, std::memory_order_release);
    m_localAddress = m_peerAddress = 0;
    m_localPort = m_peerPort = 0;
    m_sendRing.Reset();
    m_recvBuffer.Reset();
    m_step = &mtConnection::NoStep;
}

void mtConnection::Attach(int socket, uint32_t localAddress, uint16_t localPort, uint32_t peerAddress,
                          uint16_t peerPort)
{
    if (socket < 0)
        return;
    Reset();
    m_socket = socket;
    m_localAddress = localAddress;
    m_localPort = localPort;
    m_peerAddress = peerAddress;
    m_peerPort = peerPort;
    m_step = &mtConnection::IoStep;
    m_state.store(kConnected, std::memory_order_release);
}

bool mtConnection::Connect(const char* hostName, uint16_t port)
{
    Reset();
    if (!hostName || std::strlen(hostName) >= sizeof(m_hostName))
        return false;
    std::strcpy(m_hostName, hostName);
    m_port = port;
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    mtRaiseSocketBuffers(m_socket, m_recvSize, m_sendSize);
    m_state.store(kConnecting, std::memory_order_release);
    if (!m_connectThread.Start([this] { return ConnectThreadBody(); })) {
        m_state.store(kClosed, std::memory_order_release);
        Reset();
        return false;
    }
    m_step = &mtConnection::ConnectWaitStep;
    return true;
}

// Runs on the connect thread. The game thread touches the socket, addresses and state only after
// this has ended (ConnectWaitStep or Reset join it).
uint32_t mtConnection::ConnectThreadBody()
{
    auto fail = [this] {
        CloseSocket();
        m_state.store(kClosed, std::memory_order_release);
        return 0u;
    };
    uint32_t address = 0;
    if (!mtResolveHost(m_hostName, address))
        return fail();
    // The connect runs non-blocking and is polled in short slices so that a reset can cancel it
    // and so that it gives up after kConnectTimeoutMs.
    if (!SetNonBlocking(m_socket))
        return fail();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(m_port);
    peer.sin_addr.s_addr = address;
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0) {
        if (errno != EINPROGRESS)
            return fail();
        // Real time, not the program's clock: a test clock that stands still must not stop this.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
        for (;;) {
            if (m_cancelConnect.load(std::memory_order_acquire))
                return fail();
            if (std::chrono::steady_clock::now() >= deadline)
                return fail();
            pollfd p{m_socket, POLLOUT, 0};
            int ready = ::poll(&p, 1, kCancelPollMs);
            if (ready < 0 && errno != EINTR)
                return fail();
            if (ready > 0)
                break;
        }
        int err = 0;
        socklen_t len = sizeof(err);
        if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return fail();
    }
    m_peerAddress = address;
    m_peerPort = m_port;
    sockaddr_in local{};
    socklen_t len = sizeof(local);
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
        m_localAddress = local.sin_addr.s_addr;
        m_localPort = ntohs(local.sin_port);
    }
    m_state.store(kConnected, std::memory_order_release);
    return 1;
}

bool mtConnection::ConnectWaitStep()
{
    if (!m_connectThread.HasEnded())
        return true;
    m_connectThread.Join();
    m_step = State() == kConnected ? &mtConnection::IoStep : &mtConnection::NoStep;
    return true;
}

bool mtConnection::IoStep()
{
    if (!ReceiveStep())
        return false;
    return SendStep();
}

void mtConnection::SetClosed()
{
    m_state.store(kClosed, std::memory_order_release);
    m_step = &mtConnection::NoStep;
}

bool mtConnection::SendStep()
{
    if (m_socket < 0)
        return false;
    uint32_t count = 0;
    const uint8_t* bytes = m_sendRing.PendingBytes(kIoChunk, count);
    if (count == 0)
        return true;
    ssize_t sent;
    do {
        sent = ::send(m_socket, bytes, count, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        mtPrintSocketFailure("send failed");
        SetClosed();
        return false;
    }
    m_sendRing.Consume(static_cast<uint32_t>(sent));
    return true;
}

bool mtConnection::ReceiveStep()
{
    if (m_socket < 0)
        return false;
    uint32_t room = 0;
    uint8_t* area = m_recvBuffer.WriteArea(kIoChunk, room);
    if (room == 0)
        return true;
    ssize_t got;
    do {
        got = ::recv(m_socket, area, room, 0);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        SetClosed();
        return false;
    }
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        mtPrintSocketFailure("recv failed");
        SetClosed();
        return false;
    }
    m_recvBuffer.CommitWrite(static_cast<uint32_t>(got));
    return true;
}
