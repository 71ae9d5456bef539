#pragma once
// Packing and unpacking of a call record's argument block: 32-bit integers in argument order,
// 16-bit values as two bytes, texts as their bytes and a NUL. The block is bounded by the record,
// so a text that does not fit is cut on a character boundary (never inside a double-byte
// character) and a fixed field that does not fit marks the block as failed. One text of any length
// may go whole beside the block instead (WholeText), for the program's own lines.
#include "app/CallQueue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class CCallArgs {
public:
    CCallArgs() { std::memset(m_bytes, 0, sizeof m_bytes); }

    void Int(int32_t value) { Raw(&value, sizeof value); }
    void U16(uint16_t value) { Raw(&value, sizeof value); }
    void U8(uint8_t value) { Raw(&value, sizeof value); }
    void Pointer(const void* value) { Raw(&value, sizeof value); }
    void Raw(const void* data, size_t n);
    // The text and its NUL, cut to at most `maxBytes` bytes before the NUL and to what is left of
    // the block. A null text is written as an empty one.
    void Text(const char* text, size_t maxBytes = kCallArgBytes);
    // A text in a fixed field of `fieldBytes` bytes (its NUL included), zero-padded.
    void FixedText(const char* text, size_t fieldBytes);
    // The text whole, beside the block (one per record; a null text is an empty one): a line the
    // program built itself is never cut, whatever host name or path it holds.
    void WholeText(const char* text) { m_wholeText = text != nullptr ? text : ""; }

    const uint8_t* Data() const { return m_bytes; }
    int32_t Length() const { return static_cast<int32_t>(m_length); }
    bool Ok() const { return m_ok; }
    size_t Room() const { return kCallArgBytes - m_length; }

    // Posts the block to `queue` (null: dropped). False when the queue is missing or the block failed.
    bool PostTo(CCallQueue* queue, CallHandler handler) const;

private:
    uint8_t m_bytes[kCallArgBytes];
    size_t m_length = 0;
    bool m_ok = true;
    std::string m_wholeText;
};

class CCallArgReader {
public:
    explicit CCallArgReader(const CallRecord* record)
        : m_bytes(record->args)
        , m_wholeText(record->wholeText)
    {
    }

    int32_t Int() { return Get<int32_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    uint8_t U8() { return Get<uint8_t>(); }
    template <typename T> T* Pointer() { return static_cast<T*>(Get<void*>()); }
    // The NUL-terminated text at the current place (always terminated within the block).
    const char* Text();
    const char* FixedText(size_t fieldBytes);
    void Raw(void* out, size_t n);
    // The text that came whole beside the block.
    const std::string& WholeText() const { return m_wholeText; }

private:
    template <typename T> T Get()
    {
        T value {};
        Raw(&value, sizeof value);
        return value;
    }

    const uint8_t* m_bytes;
    const std::string& m_wholeText;
    size_t m_pos = 0;
};
