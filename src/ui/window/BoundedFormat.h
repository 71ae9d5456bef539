#pragma once
// printf-style formatting of the text table's formats into fixed buffers. The arguments are names
// and other outside text, so the result is cut to the buffer on a character boundary of code page
// 932 instead of splitting a double-byte character or running past the end.
#include <cstddef>
#include <string>

namespace ui {

// The whole formatted text (empty for a null format).
std::string FormatText(const char* format, ...);
// Writes at most size - 1 bytes and the terminator; nothing for size 0.
void FormatBounded(char* out, size_t size, const char* format, ...);

} // namespace ui
