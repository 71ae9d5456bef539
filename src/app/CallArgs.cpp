/*
 * Packs arguments front to back into a fixed block and reads them back in the same order from a
 * queued record, so the reader's calls must mirror the writer's order and sizes. The writer keeps
 * one failure flag, and PostTo checks it. The reader returns zeros or empty texts past the block's
 * end instead of reading outside it.
 */
#include "app/CallArgs.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <string_view>

void CCallArgs::Raw(const void* data, size_t n)
{
    // All or nothing: a value that does not fit is not written at all, and the block is marked
    // failed.
    if (n > Room()) {
        m_ok = false;
        return;
    }
    std::memcpy(m_bytes + m_length, data, n);
    m_length += n;
}

void CCallArgs::Text(const char* text, size_t maxBytes)
{
    if (Room() == 0) {
        m_ok = false;
        return;
    }
    std::string_view view = text != nullptr ? std::string_view(text) : std::string_view();
    // One byte is kept for the NUL. With 5 bytes left and a 7-byte text, the limit is 4, so at
    // most 4 text bytes plus the NUL go in.
    size_t limit = std::min(maxBytes, Room() - 1);
    size_t n = plat::FitOnCharBoundary(view, limit);
    if (n > 0)
        std::memcpy(m_bytes + m_length, view.data(), n);
    m_bytes[m_length + n] = 0;
    m_length += n + 1;
}

void CCallArgs::FixedText(const char* text, size_t fieldBytes)
{
    if (fieldBytes == 0 || fieldBytes > Room()) {
        m_ok = false;
        return;
    }
    std::string_view view = text != nullptr ? std::string_view(text) : std::string_view();
    // At most fieldBytes - 1 text bytes go in, so the zeroed field always ends in a NUL. With a
    // field of 11, a text keeps at most 10 bytes.
    size_t n = plat::FitOnCharBoundary(view, fieldBytes - 1);
    std::memset(m_bytes + m_length, 0, fieldBytes);
    if (n > 0)
        std::memcpy(m_bytes + m_length, view.data(), n);
    m_length += fieldBytes;
}

bool CCallArgs::PostTo(CCallQueue* queue, CallHandler handler) const
{
    if (queue == nullptr || !m_ok)
        return false;
    return queue->Post(handler, m_bytes, Length(), m_wholeText);
}

void CCallArgReader::Raw(void* out, size_t n)
{
    size_t avail = kCallArgBytes - std::min(m_pos, kCallArgBytes);
    size_t take = std::min(n, avail);
    std::memcpy(out, m_bytes + m_pos, take);
    if (take < n)
        std::memset(static_cast<uint8_t*>(out) + take, 0, n - take);
    // The position moves by n even when the block ran out, so every later read also comes back
    // zero.
    m_pos += n;
}

const char* CCallArgReader::Text()
{
    if (m_pos >= kCallArgBytes)
        return "";
    const char* text = reinterpret_cast<const char*>(m_bytes + m_pos);
    size_t n = 0;
    while (m_pos + n < kCallArgBytes && m_bytes[m_pos + n] != 0)
        ++n;
    if (m_pos + n >= kCallArgBytes)
        return ""; // not terminated inside the block: the poster packs nothing like it
    m_pos += n + 1;
    return text;
}

const char* CCallArgReader::FixedText(size_t fieldBytes)
{
    if (m_pos + fieldBytes > kCallArgBytes || fieldBytes == 0)
        return "";
    const char* text = reinterpret_cast<const char*>(m_bytes + m_pos);
    bool terminated = std::memchr(text, 0, fieldBytes) != nullptr;
    m_pos += fieldBytes;
    return terminated ? text : "";
}
