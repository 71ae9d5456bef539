/*
 * Declares the stream classes: a base holding only a pointer, size and position into a caller's
 * buffer, input and output layers adding throwing typed access, and network layers that override
 * every typed call. Because the typed calls are virtual and the overrides return the derived type,
 * a call through a CRawInStream or CRawOutStream reference reaches the network code, and chained
 * calls on a network stream stay on it. The exceptions carry the failing operation's type code and
 * the position it started at.
 */
#pragma once
// Byte streams over caller-owned buffers. The network streams read and write big-endian and throw
// when an operation would run past the end; the raw bases work in the machine's own byte order.
#include <cstdint>
#include <exception>
#include <string>

// Type codes carried by the stream exceptions: the operation that failed.
enum mtStreamType : int32_t {
    kStreamI8 = 0,
    kStreamI16 = 1,
    kStreamI32 = 2,
    kStreamU8 = 3,
    kStreamU16 = 4,
    kStreamU32 = 5,
    kStreamF32 = 6,
    kStreamI64 = 7,
    kStreamString = 8,
    kStreamStringUnterminated = 9,
};

class mtStreamInputException : public std::exception {
public:
    // m_type holds an mtStreamType value and m_position the position before the failed read, which
    // had not moved.
    mtStreamInputException(int32_t type, uint32_t position) : m_type(type), m_position(position) {}
    const char* what() const noexcept override { return "read past the end of a message"; }
    int32_t m_type;
    uint32_t m_position;
};

class mtStreamOutputException : public std::exception {
public:
    // Filled the same way as the input exception, with the position where the failed write would
    // have started.
    mtStreamOutputException(int32_t type, uint32_t position) : m_type(type), m_position(position) {}
    const char* what() const noexcept override { return "write past the end of a message"; }
    int32_t m_type;
    uint32_t m_position;
};

class CByteStream {
public:
    // kFromStart takes offsets from 0 to the size, kFromEnd offsets from minus the size to 0, and
    // kFromCurrent any offset that lands within the buffer.
    enum Origin : int32_t { kFromStart = 0, kFromEnd = 1, kFromCurrent = 2 };

    CByteStream() = default;
    virtual ~CByteStream() = default;

    void Open(uint8_t* buffer, uint32_t size);
    uint8_t* Detach();
    uint32_t Seek(int32_t offset, int32_t origin);
    // Copy what fits (never throw); -1 for a null buffer, a negative count or a failed seek.
    int32_t WriteBlock(const void* source, int32_t count, int32_t offset, int32_t origin);
    // Mirrors WriteBlock with the copy running from the buffer into destination.
    int32_t ReadBlock(void* destination, int32_t count, int32_t offset, int32_t origin);

    uint8_t* Buffer() const { return m_buffer; }
    uint32_t Size() const { return m_size; }
    uint32_t Position() const { return m_position; }
    // Returns 0 rather than wrapping should the position ever pass the size.
    uint32_t Remaining() const { return m_position < m_size ? m_size - m_position : 0; }

protected:
    // Returns false and leaves the position unchanged on an unknown origin or a target outside 0
    // to m_size.
    bool SeekTo(int32_t offset, int32_t origin);

    uint8_t* m_buffer = nullptr;
    uint32_t m_size = 0;
    // Every shown update keeps m_position at most m_size.
    uint32_t m_position = 0;
};

class CRawInStream : public CByteStream {
public:
    virtual CRawInStream& ReadString(std::string& value);
    virtual CRawInStream& ReadI64(int64_t& value);
    virtual CRawInStream& ReadF32(float& value);
    virtual CRawInStream& ReadU32(uint32_t& value);
    virtual CRawInStream& ReadU16(uint16_t& value);
    virtual CRawInStream& ReadU8(uint8_t& value);
    virtual CRawInStream& ReadI32(int32_t& value);
    virtual CRawInStream& ReadI16(int16_t& value);
    virtual CRawInStream& ReadI8(int8_t& value);

protected:
    // Throws unless `count` bytes lie before the end.
    const uint8_t* Take(uint32_t count, int32_t type);
};

class CNetInStream : public CRawInStream {
public:
    CNetInStream& ReadString(std::string& value) override;
    CNetInStream& ReadI64(int64_t& value) override;
    CNetInStream& ReadF32(float& value) override;
    CNetInStream& ReadU32(uint32_t& value) override;
    CNetInStream& ReadU16(uint16_t& value) override;
    CNetInStream& ReadU8(uint8_t& value) override;
    CNetInStream& ReadI32(int32_t& value) override;
    CNetInStream& ReadI16(int16_t& value) override;
    CNetInStream& ReadI8(int8_t& value) override;
};

class CRawOutStream : public CByteStream {
public:
    virtual CRawOutStream& WriteString(const std::string& value);
    virtual CRawOutStream& WriteCString(const char* text);
    virtual CRawOutStream& WriteU32(uint32_t value);
    virtual CRawOutStream& WriteU16(uint16_t value);
    virtual CRawOutStream& WriteU8(uint8_t value);
    virtual CRawOutStream& WriteI64(int64_t value);
    virtual CRawOutStream& WriteF32(float value);
    virtual CRawOutStream& WriteI32(int32_t value);
    virtual CRawOutStream& WriteI16(int16_t value);
    virtual CRawOutStream& WriteI8(int8_t value);

protected:
    // Throws unless `count` bytes fit before the end.
    uint8_t* Make(uint32_t count, int32_t type);
    void PutText(const char* text, uint32_t length);
};

class CNetOutStream : public CRawOutStream {
public:
    CNetOutStream& WriteString(const std::string& value) override;
    CNetOutStream& WriteCString(const char* text) override;
    CNetOutStream& WriteU32(uint32_t value) override;
    CNetOutStream& WriteU16(uint16_t value) override;
    CNetOutStream& WriteU8(uint8_t value) override;
    CNetOutStream& WriteI64(int64_t value) override;
    CNetOutStream& WriteF32(float value) override;
    CNetOutStream& WriteI32(int32_t value) override;
    CNetOutStream& WriteI16(int16_t value) override;
    CNetOutStream& WriteI8(int8_t value) override;
};
