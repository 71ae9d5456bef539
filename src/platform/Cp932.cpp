/*
 * Walks code page 932 text one character at a time, using IsLeadByte to tell single-byte from
 * double-byte characters, and converts to and from UTF-8 through thread-local iconv converters.
 * NextChar serves NUL-terminated texts and CharLength serves counted ones. FitOnCharBoundary and
 * FindSubstring build on them, so no cut or match lands between the two bytes of one character.
 * Each conversion resets its converter first, so no state carries over from an earlier call.
 */
#include "platform/Cp932.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace plat {

const char* NextChar(const char* p)
{
    if (*p == '\0')
        return p;
    if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0')
        return p + 2;
    return p + 1;
}

size_t CharLength(const char* p, size_t remaining)
{
    if (remaining == 0)
        return 0;
    if (remaining >= 2 && IsLeadByte(static_cast<unsigned char>(*p)))
        return 2;
    return 1;
}

size_t FitOnCharBoundary(std::string_view text, size_t maxBytes)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t len = CharLength(text.data() + pos, text.size() - pos);
        // Stops before a character that would cross the limit. For example, "a" followed by a
        // double-byte character, with maxBytes 2, gives 1 rather than cutting the second character
        // in half.
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return pos;
}

const char* FindSubstring(const char* haystack, const char* needle)
{
    size_t n = std::strlen(needle);
    // The compare runs at every character start, the terminator included, before the end test.
    // With an empty needle, n is 0, so strncmp returns 0 at the first step.
    for (const char* p = haystack;; p = NextChar(p)) {
        if (std::strncmp(p, needle, n) == 0)
            return p;
        if (*p == '\0')
            return nullptr;
    }
}

namespace {

bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// One converter per direction and thread: iconv descriptors keep state and are not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }

    std::string Convert(std::string_view in, bool fromCp932, bool dropInvalid = false)
    {
        std::string out;
        // When iconv_open failed, the text is passed through unchanged.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return std::string(in);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[512];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // Whatever a call wrote before it stopped is kept, before its error is looked at.
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r == static_cast<size_t>(-1)) {
                // E2BIG only means the 512-byte buffer filled up; the loop goes round again with
                // an empty buffer.
                if (errno == E2BIG)
                    continue;
                // An invalid or incomplete sequence: replace (or drop) one character and go on.
                if (!dropInvalid)
                    out.push_back('?');
                size_t skip = 1;
                if (fromCp932) {
                    // A lead byte swallows the next byte only when that byte can be a trail byte;
                    // otherwise the next byte is a character of its own (a space, a line break).
                    skip = CharLength(src, srcLeft);
                    if (skip == 2 && !IsTrailByte(static_cast<unsigned char>(src[1])))
                        skip = 1;
                } else {
                    // From UTF-8, the bad lead byte and its continuation bytes (10xxxxxx) are
                    // skipped together, so one bad character yields a single '?'.
                    while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
                        ++skip;
                }
                src += skip;
                srcLeft -= skip;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // A call with null input writes any pending shift sequence, so the output ends in the
        // initial state.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

std::string ToUtf8(std::string_view cp932)
{
    // thread_local gives each thread its own descriptor, opened on first use and closed when the
    // thread ends.
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Convert(cp932, true);
}

std::string FromUtf8(std::string_view utf8)
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, false);
}

std::string FromUtf8Dropping(std::string_view utf8)
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, false, true);
}

} // namespace plat
