#include "app/LogText.h"

#include "platform/Cp932.h"
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

void LogText(const char* text)
{
    plat::WriteLogLine(text != nullptr ? text : "");
}

void LogPrintf(const char* format, ...)
{
    // One byte more than kept, so a double-byte character across the limit is seen whole and dropped.
    char line[kLogPrintfBytes + 2];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format != nullptr ? format : "", args);
    va_end(args);
    if (n < 0)
        return;
    const std::string_view view(line);
    plat::WriteLogLine(view.substr(0, plat::FitOnCharBoundary(view, kLogPrintfBytes)));
}
