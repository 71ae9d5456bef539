#pragma once
// Plain TCP for the test peers, on 127.0.0.1 only: connect or accept, send frames, and receive
// frames with a time-out.
#include <cstdint>

#include "link/Framing.h"

namespace peers {

// How long a wait for what a test expects lasts unless the test says otherwise: long enough for a
// sanitizer build on a busy machine. A passing test goes on as soon as it comes, so it costs nothing.
constexpr int kExpectMs = 30000;

class PeerSocket {
public:
    enum RecvResult { kGot, kTimeout, kClosed, kBroken };

    PeerSocket() = default;
    explicit PeerSocket(int fd) : m_fd(fd) {}
    ~PeerSocket() { Close(); }
    PeerSocket(PeerSocket&& other) noexcept;
    PeerSocket& operator=(PeerSocket&& other) noexcept;
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;

    bool Connect(uint16_t port, int timeoutMs = kExpectMs);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();
    int Fd() const { return m_fd; }

    bool SendRaw(const uint8_t* data, size_t size);
    bool SendFrame(const Bytes& payload);
    RecvResult RecvFrame(Bytes& payload, int timeoutMs = kExpectMs);
    // True when the other side closed within the time (buffered frames are skipped).
    bool WaitClosed(int timeoutMs = kExpectMs);
    void SetMaxFrame(uint16_t maxFrame) { m_reader = FrameReader(maxFrame); }

private:
    int m_fd = -1;
    FrameReader m_reader;
};

class PeerListener {
public:
    PeerListener() = default;
    ~PeerListener();
    PeerListener(const PeerListener&) = delete;
    PeerListener& operator=(const PeerListener&) = delete;

    // Listens on 127.0.0.1 at `port` (0: any free port).
    bool Listen(uint16_t port = 0);
    uint16_t Port() const { return m_port; }
    PeerSocket Accept(int timeoutMs = kExpectMs);
    void Close();

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// True when a host could listen on `port` now: it binds as the program does, on every address
// with SO_REUSEADDR, so a port whose earlier links are closed but lingering counts as free.
bool PortIsFree(uint16_t port);

} // namespace peers
