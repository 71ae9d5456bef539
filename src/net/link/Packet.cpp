/*
 * Implements the lobby and client link packets. A packet either refers to a received frame through
 * Attach or owns a body filled through BeginWrite and EndWrite; the written flag decides which one
 * Body and BodyLength report. Each read or write pass opens a stream over the body and saves its
 * position at the end, so the next pass continues where the last one stopped. Serialise writes the
 * header, then the whole body.
 */
#include "net/link/Packet.h"

#include <new>

#include "platform/ByteOrder.h"

// The owned body buffer and its capacity survive a reset, so a pooled packet keeps its allocation.
void CPacket::Reset()
{
    m_family = 0;
    m_written = 0;
    m_reading = 0;
    m_writing = 0;
    m_received = nullptr;
    m_receivedLength = 0;
    m_readPosition = 0;
    m_writeLength = 0;
    m_in.Detach();
    m_out.Detach();
}

// The family is read signed and reinterpreted, so a stored -1 gives 65535.
void CPacket::ReadHeader(CNetInStream& in)
{
    int16_t family = 0;
    in.ReadI16(family);
    m_family = static_cast<uint16_t>(family);
}

void CPacket::WriteHeader(CNetOutStream& out)
{
    out.WriteI16(static_cast<int16_t>(m_family));
}

bool CPacket::SetBodyCapacity(uint32_t capacity)
{
    m_body.reset();
    m_bodyCapacity = 0;
    if (capacity == 0)
        return true;
    m_body.reset(new (std::nothrow) uint8_t[capacity]);
    if (!m_body)
        return false;
    m_bodyCapacity = capacity;
    return true;
}

// The body points into the stream's buffer without a copy, so it is valid only while that buffer
// is.
void CPacket::Attach(CNetInStream& in)
{
    Reset();
    ReadHeader(in);
    m_received = in.Buffer() + in.Position();
    m_receivedLength = in.Size() - in.Position();
}

// Opens a stream resumed at the saved position; a second call within the same pass returns the
// open stream unchanged.
CNetInStream& CPacket::BeginRead()
{
    if (!m_reading) {
        m_in.Detach();
        // An empty body still gets a stream that throws on the first read.
        static uint8_t empty = 0;
        m_in.Open(m_received ? const_cast<uint8_t*>(m_received) : &empty, m_received ? m_receivedLength : 0);
        m_in.Seek(static_cast<int32_t>(m_readPosition), CByteStream::kFromStart);
        m_reading = 1;
    }
    return m_in;
}

void CPacket::EndRead()
{
    if (!m_reading)
        return;
    m_readPosition = m_in.Position();
    m_in.Detach();
    m_reading = 0;
}

// Writing appends after the length of earlier passes; with zero capacity the stream has no room.
CNetOutStream& CPacket::BeginWrite()
{
    if (!m_writing) {
        m_out.Detach();
        m_out.Open(m_body.get(), m_bodyCapacity);
        m_out.Seek(static_cast<int32_t>(m_writeLength), CByteStream::kFromStart);
        m_writing = 1;
    }
    return m_out;
}

void CPacket::EndWrite()
{
    if (!m_writing)
        return;
    m_writeLength = m_out.Position();
    m_out.Detach();
    m_writing = 0;
    // From here on, Body and BodyLength report the owned buffer rather than the received bytes.
    m_written = 1;
}

void CPacket::Serialise(CNetOutStream& out)
{
    WriteHeader(out);
    uint32_t length = BodyLength();
    if (length == 0)
        return;
    if (out.Remaining() < length)
        throw mtStreamOutputException(kStreamString, out.Position());
    out.WriteBlock(Body(), static_cast<int32_t>(length), 0, CByteStream::kFromCurrent);
}

// Each call is a whole read pass, so every call moves the saved position on by two bytes.
bool CPacket::ReadI16(int16_t& value)
{
    BeginRead().ReadI16(value);
    EndRead();
    return true;
}

// Eight single bytes are joined in big-endian order; for example, 00 00 00 00 00 00 01 02 gives
// 258.
bool CPacket::ReadI64(int64_t& value)
{
    CNetInStream& in = BeginRead();
    uint8_t bytes[8];
    for (uint8_t& byte : bytes) {
        int8_t read = 0;
        in.ReadI8(read);
        byte = static_cast<uint8_t>(read);
    }
    EndRead();
    value = static_cast<int64_t>(plat::LoadBe64(bytes));
    return true;
}

void CClientPacket::Reset()
{
    m_clientId = 0xFFFF;
    CPacket::Reset();
}

// Four header bytes to match HeaderSize: the client id, then the family. ReadHeader is inherited,
// so a received packet reads only the family.
void CClientPacket::WriteHeader(CNetOutStream& out)
{
    out.WriteI16(static_cast<int16_t>(m_clientId));
    out.WriteI16(static_cast<int16_t>(m_family));
}
