#include "net/socket/Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "net/socket/CommLib.h"

namespace {

constexpr uint32_t kIoChunk = 8192;
constexpr int kCancelPollMs = 20;

std::atomic<mtResolver> g_resolver{nullptr};
std::atomic<uint32_t> g_liveAttempts{0};

bool SetNonBlocking(int socket)
{
    int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A name in the domain reserved never to exist ("invalid", with or without the root's dot): name
// look-ups answer it with no address at once rather than asking a name server.
bool IsReservedInvalidName(const char* hostName)
{
    std::string name(hostName);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.ends_with('.'))
        name.pop_back();
    return name == "invalid" || name.ends_with(".invalid");
}

} // namespace

bool mtIsIPv6Address(const char* text)
{
    in6_addr parsed {};
    return text != nullptr && inet_pton(AF_INET6, text, &parsed) == 1;
}

bool mtResolveHost(const char* hostName, uint32_t& address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, hostName, &parsed) == 1) {
        address = parsed.s_addr;
        return true;
    }
    if (mtIsIPv6Address(hostName) || IsReservedInvalidName(hostName))
        return false;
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

void mtSetResolver(mtResolver resolver)
{
    g_resolver.store(resolver, std::memory_order_release);
}

uint32_t mtLiveConnectAttempts()
{
    return g_liveAttempts.load(std::memory_order_acquire);
}

// One outgoing connect, shared by the connection and its thread. Whichever lets go last frees it,
// and the socket it still holds is closed then, so an abandoned attempt cleans up after itself.
struct mtConnectAttempt {
    mtConnectAttempt() { g_liveAttempts.fetch_add(1, std::memory_order_acq_rel); }
    ~mtConnectAttempt()
    {
        if (socket >= 0)
            ::close(socket);
        g_liveAttempts.fetch_sub(1, std::memory_order_acq_rel);
    }
    mtConnectAttempt(const mtConnectAttempt&) = delete;
    mtConnectAttempt& operator=(const mtConnectAttempt&) = delete;

    // The thread's until it publishes its outcome; after that the game thread's.
    int socket = -1;
    char hostName[256] = {};
    uint16_t port = 0;
    uint32_t peerAddress = 0;
    uint32_t localAddress = 0;
    uint16_t localPort = 0;
    std::chrono::steady_clock::time_point deadline;
    mtResolver resolve = nullptr;
    std::atomic<bool> cancel{false};
    // Set by the thread once the look-up gave an address; read by the game thread at any time.
    std::atomic<bool> resolved{false};
    // kConnecting until the thread is done, then kConnected or kClosed.
    std::atomic<int32_t> outcome{mtConnection::kConnecting};
};

namespace {

// Runs on the attempt's own thread and touches nothing but the attempt.
void RunConnectAttempt(mtConnectAttempt& attempt)
{
    auto fail = [&attempt] { attempt.outcome.store(mtConnection::kClosed, std::memory_order_release); };
    uint32_t address = 0;
    if (!attempt.resolve(attempt.hostName, address))
        return fail();
    attempt.resolved.store(true, std::memory_order_release);
    if (attempt.cancel.load(std::memory_order_acquire))
        return fail();
    // The connect runs non-blocking and is polled in short slices so that a reset can cancel it
    // and so that it gives up at the attempt's deadline.
    if (!SetNonBlocking(attempt.socket))
        return fail();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(attempt.port);
    peer.sin_addr.s_addr = address;
    if (::connect(attempt.socket, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0) {
        if (errno != EINPROGRESS)
            return fail();
        for (;;) {
            // Real time, not the program's clock: a test clock that stands still must not stop this.
            if (attempt.cancel.load(std::memory_order_acquire) || std::chrono::steady_clock::now() >= attempt.deadline)
                return fail();
            pollfd p{attempt.socket, POLLOUT, 0};
            int ready = ::poll(&p, 1, kCancelPollMs);
            if (ready < 0 && errno != EINTR)
                return fail();
            if (ready > 0)
                break;
        }
        int err = 0;
        socklen_t len = sizeof(err);
        if (getsockopt(attempt.socket, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return fail();
    }
    attempt.peerAddress = address;
    sockaddr_in local{};
    socklen_t len = sizeof(local);
    if (getsockname(attempt.socket, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
        attempt.localAddress = local.sin_addr.s_addr;
        attempt.localPort = ntohs(local.sin_port);
    }
    attempt.outcome.store(mtConnection::kConnected, std::memory_order_release);
}

} // namespace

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
    if (m_attempt) {
        // Abandoned, not joined: a look-up cannot be cancelled and may take far longer than a frame.
        m_attempt->cancel.store(true, std::memory_order_release);
        m_attempt.reset();
    }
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
    m_nameUnresolved = !hostName || std::strlen(hostName) >= sizeof(mtConnectAttempt::hostName);
    if (m_nameUnresolved)
        return false;
    auto attempt = std::make_shared<mtConnectAttempt>();
    std::strcpy(attempt->hostName, hostName);
    attempt->port = port;
    attempt->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_connectTimeoutMs);
    mtResolver resolver = g_resolver.load(std::memory_order_acquire);
    attempt->resolve = resolver ? resolver : &mtResolveHost;
    attempt->socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (attempt->socket < 0)
        return false;
    mtRaiseSocketBuffers(attempt->socket, m_recvSize, m_sendSize);
    try {
        // Detached: the thread holds its own reference to the attempt, so nothing ever joins it.
        std::thread([attempt] { RunConnectAttempt(*attempt); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    m_attempt = std::move(attempt);
    m_state.store(kConnecting, std::memory_order_release);
    m_step = &mtConnection::ConnectWaitStep;
    return true;
}

bool mtConnection::ConnectWaitStep()
{
    const int32_t outcome = m_attempt->outcome.load(std::memory_order_acquire);
    if (outcome == kConnecting) {
        // A look-up that outlives the deadline is given up here; its thread ends when it returns.
        if (std::chrono::steady_clock::now() >= m_attempt->deadline) {
            m_nameUnresolved = !m_attempt->resolved.load(std::memory_order_acquire);
            Reset();
        }
        return true;
    }
    if (outcome == kConnected) {
        m_socket = m_attempt->socket;
        m_attempt->socket = -1;
        m_peerAddress = m_attempt->peerAddress;
        m_peerPort = m_attempt->port;
        m_localAddress = m_attempt->localAddress;
        m_localPort = m_attempt->localPort;
        m_attempt.reset();
        m_step = &mtConnection::IoStep;
        m_state.store(kConnected, std::memory_order_release);
        return true;
    }
    m_nameUnresolved = !m_attempt->resolved.load(std::memory_order_acquire);
    Reset();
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
