#pragma once
// One message of either link: a 16-bit family and a body. A packet either refers to a received
// frame's bytes (reading) or owns a body buffer (writing); the streams keep their place between
// reading or writing passes.
#include <cstdint>
#include <memory>

#include "net/link/ByteStream.h"

class CPacket {
public:
    CPacket() = default;
    virtual ~CPacket() = default;
    CPacket(const CPacket&) = delete;
    CPacket& operator=(const CPacket&) = delete;

    virtual void Reset();
    virtual uint32_t HeaderSize() const { return 2; }
    virtual void ReadHeader(CNetInStream& in);
    virtual void WriteHeader(CNetOutStream& out);

    bool SetBodyCapacity(uint32_t capacity);
    // Takes the family from the stream and refers to the rest of its buffer as the body.
    void Attach(CNetInStream& in);
    CNetInStream& BeginRead();
    void EndRead();
    CNetOutStream& BeginWrite();
    void EndWrite();
    // Header, then the body. A body that does not fit the stream throws mtStreamOutputException
    // instead of being cut, so a message is never sent half.
    void Serialise(CNetOutStream& out);
    bool ReadI16(int16_t& value);
    bool ReadI64(int64_t& value);

    uint32_t BodyCapacity() const { return m_bodyCapacity; }
    uint32_t BodyLength() const { return m_written ? m_writeLength : m_receivedLength; }
    const uint8_t* Body() const { return m_written ? m_body.get() : m_received; }
    bool IsWritten() const { return m_written != 0; }

    uint16_t m_family = 0;

private:
    uint8_t m_written = 0;
    const uint8_t* m_received = nullptr;
    uint32_t m_receivedLength = 0;
    uint32_t m_readPosition = 0;
    CNetInStream m_in;
    uint8_t m_reading = 0;
    std::unique_ptr<uint8_t[]> m_body;
    uint32_t m_bodyCapacity = 0;
    uint32_t m_writeLength = 0;
    CNetOutStream m_out;
    uint8_t m_writing = 0;
};

// The client link's packet: the client id travels in front of the family on the way out; on a
// received packet the network hub sets it to the sender's id.
class CClientPacket : public CPacket {
public:
    void Reset() override;
    uint32_t HeaderSize() const override { return 4; }
    void WriteHeader(CNetOutStream& out) override;

    uint16_t m_clientId = 0xFFFF;
};
