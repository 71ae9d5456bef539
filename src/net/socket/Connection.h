#pragma once
// One TCP connection of the socket layer: a non-blocking socket polled from the game thread, its
// send ring and receive buffer, and for outgoing connections the thread that resolves and connects.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "net/socket/RecvBuffer.h"
#include "net/socket/SendRing.h"

// Turns a host name into an IPv4 address (network byte order); false when there is none. A connect
// thread calls it, and may be left blocked in it: nothing waits for it.
using mtResolver = bool (*)(const char* hostName, uint32_t& address);
// Replaces the resolver of later connects (a test plugs in one that blocks); null restores the
// system's look-up (mtResolveHost).
void mtSetResolver(mtResolver resolver);
// Connect attempts whose thread has not ended yet, abandoned ones included.
uint32_t mtLiveConnectAttempts();

struct mtConnectAttempt;

class mtConnection {
public:
    enum State : int32_t { kClosed = 0, kConnecting = 1, kConnected = 2 };
    // An outgoing connect, the host name's look-up included, gives up after this long.
    static constexpr uint32_t kConnectTimeoutMs = 10000;

    mtConnection() = default;
    virtual ~mtConnection();
    mtConnection(const mtConnection&) = delete;
    mtConnection& operator=(const mtConnection&) = delete;

    bool Init(uint32_t sendSize, uint32_t recvSize, uint16_t maxFrame);
    bool Connect(const char* hostName, uint16_t port);
    void Attach(int socket, uint32_t localAddress, uint16_t localPort, uint32_t peerAddress, uint16_t peerPort);
    // Closes the socket at once. An outgoing connect still running is abandoned, not waited for:
    // its thread works on state of its own, which it frees (closing its socket) when it ends.
    void Reset();
    // For tests of the deadline; later connects use it.
    void SetConnectTimeoutMs(uint32_t timeoutMs) { m_connectTimeoutMs = timeoutMs; }
    void SetSendBlockedCallback(mtSendBlockedCallback callback, void* user)
    {
        m_sendRing.SetSendBlockedCallback(callback, user);
    }

    // The step the owner calls once per poll: nothing, the connect wait, or the I/O step.
    bool Step() { return (this->*m_step)(); }
    bool NoStep() { return true; }
    bool ConnectWaitStep();
    bool IoStep();
    bool SendStep();
    bool ReceiveStep();

    // The last Connect found no address for its host name: the look-up failed or had not ended by
    // the deadline, or the name was too long to look up. Kept through Reset, which the owner calls
    // after a failed connect before it asks; the next Connect clears it.
    bool NameWasUnresolved() const { return m_nameUnresolved; }
    bool IsIoStep() const { return m_step == &mtConnection::IoStep; }
    bool IsConnectWaitStep() const { return m_step == &mtConnection::ConnectWaitStep; }
    int32_t State() const { return m_state.load(std::memory_order_acquire); }
    int Socket() const { return m_socket; }
    mtSendRing& SendRing() { return m_sendRing; }
    mtRecvBuffer& RecvBuffer() { return m_recvBuffer; }
    uint16_t MaxFrame() const { return m_maxFrame; }

    // Addresses in network byte order, ports in host order; read by the owner directly.
    uint32_t m_localAddress = 0;
    uint16_t m_localPort = 0;
    uint32_t m_peerAddress = 0;
    uint16_t m_peerPort = 0;
    // 1: the owner sends a frame's bytes right after committing it.
    uint8_t m_flushOnCommit = 1;

private:
    void CloseSocket();
    void SetClosed();

    bool (mtConnection::*m_step)() = &mtConnection::NoStep;
    int m_socket = -1;
    mtSendRing m_sendRing;
    mtRecvBuffer m_recvBuffer;
    uint16_t m_maxFrame = 0;
    std::atomic<int32_t> m_state{kClosed};
    uint32_t m_sendSize = 0;
    uint32_t m_recvSize = 0;
    uint32_t m_connectTimeoutMs = kConnectTimeoutMs;
    bool m_nameUnresolved = false;
    // The outgoing connect in progress, shared with its thread.
    std::shared_ptr<mtConnectAttempt> m_attempt;
};

// Resolves a dotted IPv4 text or, failing that, looks the name up; the first IPv4 address in
// network byte order. False when neither gives an address. An IPv6 address, and a name under the
// reserved domain "invalid", give none at once: no query leaves the machine for them.
bool mtResolveHost(const char* hostName, uint32_t& address);
// The text is an IPv6 address (which the connections, IPv4 only, cannot reach).
bool mtIsIPv6Address(const char* text);
// Raises SO_RCVBUF / SO_SNDBUF to the given sizes when they are smaller.
void mtRaiseSocketBuffers(int socket, uint32_t recvSize, uint32_t sendSize);
