#pragma once
// The outgoing bytes of one connection: frames (u16 big-endian length, payload) in a ring, built in
// place when they fit contiguously and in a bounce buffer otherwise.
#include <cstdint>
#include <memory>

// Where the caller writes one reserved frame's payload.
struct mtFrameView {
    uint8_t* start = nullptr;
    uint8_t* cursor = nullptr;
    uint16_t maximum = 0;
};

// Called when a committed frame does not fit: true to wait 1 ms and look again, false to give up.
// `user` is the value given at registration, so the callback finds its owner without a global.
using mtSendBlockedCallback = bool (*)(mtFrameView* view, void* user, uint32_t attempt);

// Both refuse (and write nothing) when the bytes would pass the reserved maximum.
bool mtFramePutU16(mtFrameView* view, uint16_t value);
bool mtFramePutBytes(mtFrameView* view, const void* bytes, uint16_t count);

class mtSendRing {
public:
    mtSendRing() = default;
    virtual ~mtSendRing() = default;
    mtSendRing(const mtSendRing&) = delete;
    mtSendRing& operator=(const mtSendRing&) = delete;

    // Allocates the ring (size bytes) and a bounce buffer for a frame of maxFrame payload bytes.
    bool Init(uint32_t size, uint16_t maxFrame);
    void Reset();

    mtFrameView* Reserve(uint16_t maxPayload);
    bool Commit();
    // Ends a reservation without a frame: nothing of it reaches the ring.
    void Cancel()
    {
        m_reserved = 0;
        m_inBounce = 0;
    }
    void SetSendBlockedCallback(mtSendBlockedCallback callback, void* user)
    {
        m_callback = callback;
        m_user = user;
    }

    uint32_t FreeSpace() const;
    bool IsEmpty() const { return m_read == m_write; }
    // The contiguous bytes waiting for the socket (at most `limit`), and their release after sending.
    const uint8_t* PendingBytes(uint32_t limit, uint32_t& count) const;
    void Consume(uint32_t count);

    uint32_t Size() const { return m_size; }
    uint32_t ReadPosition() const { return m_read; }
    uint32_t WritePosition() const { return m_write; }
    bool IsReserved() const { return m_reserved != 0; }
    bool InBounce() const { return m_inBounce != 0; }
    // For tests that start the ring at a chosen offset.
    void SetPositionsForTest(uint32_t read, uint32_t write) { m_read = read; m_write = write; }
    const uint8_t* RingBytes() const { return m_ring.get(); }

private:
    uint32_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_ring;
    uint16_t m_bounceSize = 0;
    std::unique_ptr<uint8_t[]> m_bounce;
    uint8_t m_inBounce = 0;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    uint8_t m_reserved = 0;
    mtFrameView m_view;
    mtSendBlockedCallback m_callback = nullptr;
    void* m_user = nullptr;
};
