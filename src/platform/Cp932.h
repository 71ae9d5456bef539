#pragma once
// The program keeps its texts as code page 932 (Shift-JIS) bytes. These helpers walk them safely and
// convert to and from UTF-8 at the edges (window title, log, clipboard, input method, file names).
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// A byte 0x81-0x9F or 0xE0-0xFC starts a double-byte character.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The character after the one at `p` in a NUL-terminated text. A lead byte followed by the
// terminator counts as one byte, so the walk never passes the end.
const char* NextChar(const char* p);

// Length in bytes of the character at `p`, within the `remaining` bytes of a counted text (1 or 2;
// 0 when nothing remains). A lone lead byte at the end counts as 1.
size_t CharLength(const char* p, size_t remaining);

// The largest prefix length <= maxBytes that ends on a character boundary of `text`.
size_t FitOnCharBoundary(std::string_view text, size_t maxBytes);

// The first place where `needle` starts on a character boundary of `haystack` (never in the middle
// of a double-byte character), or nullptr. An empty needle matches at the start.
const char* FindSubstring(const char* haystack, const char* needle);

// Conversion through iconv's "CP932". Characters without a counterpart become '?'.
std::string ToUtf8(std::string_view cp932);
std::string FromUtf8(std::string_view utf8);
// As FromUtf8, but characters without a code page 932 form are left out (text that comes back in,
// such as the clipboard's, where a stand-in would change what the user copied).
std::string FromUtf8Dropping(std::string_view utf8);

} // namespace plat
