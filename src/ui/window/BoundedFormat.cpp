/*
 * Formats printf-style text in two passes: a sizing pass over a copy of the argument list, then
 * the real write into a string of that size. FormatBounded then copies only as many bytes as fit
 * the buffer without splitting a code page 932 character.
 */
#include "ui/window/BoundedFormat.h"

#include "platform/Cp932.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ui {
namespace {

std::string FormatList(const char* format, va_list args)
{
    if (format == nullptr)
        return {};
    va_list copy;
    // The sizing call consumes its va_list, so it works on a copy and leaves args intact for the
    // second call.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Empty output and an encoding error (a negative result) both give an empty string.
    if (n <= 0)
        return {};
    // The extra byte takes vsnprintf's terminator, and the resize then drops it from the string's
    // length.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

} // namespace

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatList(format, args);
    va_end(args);
    return text;
}

void FormatBounded(char* out, size_t size, const char* format, ...)
{
    if (out == nullptr || size == 0)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatList(format, args);
    va_end(args);
    // Only size - 1 bytes may be kept, to leave room for the terminator. For example, with size 8
    // and a double-byte character at bytes 6 and 7, the cut falls before that character.
    const size_t keep = plat::FitOnCharBoundary(text, size - 1);
    std::memcpy(out, text.data(), keep);
    out[keep] = '\0';
}

} // namespace ui
