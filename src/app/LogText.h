#pragma once
// The program's log, callable from every thread: one line per call, to the log window while it
// exists (it installs the platform's log sink) and to standard output otherwise.
#include <cstddef>

// The text goes out as it stands; percent signs in it are not conversions.
void LogText(const char* text);
// Formats into a buffer of its own per call (so threads never share one) and logs the result;
// a result longer than kLogPrintfBytes is cut on a character boundary.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

constexpr size_t kLogPrintfBytes = 1023;
