#pragma once
// The incoming bytes of one connection: a ring that the socket fills and from which whole frames
// are handed out, in place or, when the payload wraps around the ring's end, from a frame buffer.
#include <cstdint>
#include <memory>

struct mtRecvFrame {
    const uint8_t* payload = nullptr;
    uint16_t length = 0;
};

// What an attempt to take a frame found: nothing whole yet, a frame, or a length that no frame may
// have (0 or above the maximum), after which the stream cannot be read any further.
enum class mtFrameTake : uint8_t { kNone, kFrame, kBroken };

class mtRecvBuffer {
public:
    mtRecvBuffer() = default;
    virtual ~mtRecvBuffer() = default;
    mtRecvBuffer(const mtRecvBuffer&) = delete;
    mtRecvBuffer& operator=(const mtRecvBuffer&) = delete;

    bool Init(uint32_t size, uint16_t maxFrame);
    void Reset();

    // One frame at a time: a taken frame stays valid until ReleaseFrame (or Reset).
    mtFrameTake TakeFrame(mtRecvFrame*& frame);
    bool ReleaseFrame();

    bool IsEmpty() const { return m_read == m_write; }
    uint32_t Buffered() const { return m_write >= m_read ? m_write - m_read : m_size - m_read + m_write; }
    // Where the socket may write next and how much (one byte of the ring always stays free).
    uint8_t* WriteArea(uint32_t limit, uint32_t& room);
    void CommitWrite(uint32_t count);

    uint32_t Size() const { return m_size; }
    uint32_t ReadPosition() const { return m_read; }
    uint32_t WritePosition() const { return m_write; }
    uint32_t PayloadStart() const { return m_payloadStart; }
    bool IsCopied() const { return m_copied != 0; }
    void SetPositionsForTest(uint32_t read, uint32_t write) { m_read = read; m_write = write; }
    uint8_t* RingBytes() { return m_ring.get(); }

private:
    uint32_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_ring;
    uint16_t m_maxFrame = 0;
    std::unique_ptr<uint8_t[]> m_frameBuffer;
    uint8_t m_copied = 0;
    uint8_t m_splitLength[2] = {0, 0};
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    uint32_t m_payloadStart = 0;
    uint16_t m_length = 0;
    uint8_t m_lengthRead = 0;
    uint8_t m_frameOut = 0;
    mtRecvFrame m_view;
};

// A frame taken from a receive buffer and released when this goes out of scope, so every path out
// of the code that reads it gives the frame back. Releasing after the buffer was reset (its
// connection closed meanwhile) does nothing.
class mtTakenFrame {
public:
    explicit mtTakenFrame(mtRecvBuffer& buffer)
        : m_buffer(buffer)
        , m_result(buffer.TakeFrame(m_frame))
    {
    }
    ~mtTakenFrame()
    {
        if (m_result == mtFrameTake::kFrame)
            m_buffer.ReleaseFrame();
    }
    mtTakenFrame(const mtTakenFrame&) = delete;
    mtTakenFrame& operator=(const mtTakenFrame&) = delete;

    mtFrameTake Result() const { return m_result; }
    const uint8_t* Payload() const { return m_frame->payload; }
    uint16_t Length() const { return m_frame->length; }

private:
    mtRecvBuffer& m_buffer;
    mtRecvFrame* m_frame = nullptr;
    mtFrameTake m_result;
};
