/*
 * Hands out pre-built connections for sockets accepted on one non-blocking IPv4 listening socket.
 * InitPool builds every connection up front and keeps ownership in m_owned, while m_pool is a
 * stack of the free ones with m_top as its top index. Accept pops one and attaches the new socket
 * to it, and GiveBack resets one and pushes it back. Listen reads the buffer sizes that InitPool
 * stores, so InitPool is meant to come first.
 */
#include "net/socket/Listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>

mtListener::~mtListener()
{
    Close();
    // Connections still lent out belong to the pool as well; all are deleted here.
    m_pool.clear();
    m_owned.clear();
}

bool mtListener::InitPool(uint16_t count, uint32_t sendSize, uint32_t recvSize, uint16_t maxFrame)
{
    m_count = count;
    m_sendSize = sendSize;
    m_recvSize = recvSize;
    m_capacity = count;
    m_pool.assign(count, nullptr);
    // On a failed Init the pool keeps the connections built so far: with count 3 and a failure on
    // the second, m_top stays 0.
    m_top = -1;
    for (uint16_t i = 0; i < count; ++i) {
        auto connection = std::make_unique<mtConnection>();
        if (!connection->Init(sendSize, recvSize, maxFrame))
            return false;
        m_pool[++m_top] = connection.get();
        m_owned.push_back(std::move(connection));
    }
    return true;
}

bool mtListener::Listen(const char* address, uint16_t port)
{
    if (m_socket >= 0)
        return false;
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    // Resetting m_socket to -1 lets a later Listen try again, since Listen refuses while a socket
    // is held.
    auto fail = [this] {
        ::close(m_socket);
        m_socket = -1;
        return false;
    };
    // These sizes are set on the listening socket before listen, so the sockets accepted from it
    // start with them.
    mtRaiseSocketBuffers(m_socket, m_recvSize, m_sendSize);
    int one = 1;
    if (setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0)
        return fail();
    uint32_t host = 0;
    if (!address || !mtResolveHost(address, host))
        return fail();
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = host;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
        return fail();
    // Non-blocking, so Accept returns at once with EAGAIN when no connection is pending.
    int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags < 0 || fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail();
    if (::listen(m_socket, 3) != 0)
        return fail();
    m_listening = 1;
    return true;
}

uint16_t mtListener::BoundPort() const
{
    if (m_socket < 0)
        return 0;
    sockaddr_in local{};
    socklen_t len = sizeof(local);
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return 0;
    return ntohs(local.sin_port);
}

// Any errno not listed, such as EBADF or EINVAL, makes Accept close the listener.
bool mtIsTransientAcceptError(int err)
{
    switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ECONNABORTED:
    case EINTR:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case EPROTO:
    // Linux hands pending network errors of the new socket to accept().
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case ETIMEDOUT:
    case ECONNRESET:
        return true;
    default:
        return false;
    }
}

mtConnection* mtListener::Accept()
{
    if (m_socket < 0)
        return nullptr;
    sockaddr_in peer{};
    socklen_t peerLen = sizeof(peer);
    int socket = ::accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
        // A transient error only yields null for this poll. Any other error ends listening, after
        // which IsListening is false.
        if (!mtIsTransientAcceptError(errno))
            Close();
        return nullptr;
    }
    sockaddr_in local{};
    socklen_t localLen = sizeof(local);
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLen);
    // The pool is checked only after accepting, so when every connection is lent out the pending
    // one is taken off the queue and closed instead of left waiting.
    if (m_top < 0) {
        ::close(socket);
        return nullptr;
    }
    mtConnection* connection = m_pool[m_top--];
    connection->Attach(socket, local.sin_addr.s_addr, ntohs(local.sin_port), peer.sin_addr.s_addr,
                       ntohs(peer.sin_port));
    return connection;
}

void mtListener::GiveBack(mtConnection* connection)
{
    if (!connection)
        return;
    connection->Reset();
    // m_top stays below m_capacity, so the stack never holds more than the count given to
    // InitPool.
    if (m_top + 1 < m_capacity)
        m_pool[++m_top] = connection;
}

void mtListener::Close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_listening = 0;
}
