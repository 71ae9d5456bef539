/*
 * Each line goes to PostLogText first and falls back to the platform log line writer only when
 * that post fails.
 */
#include "net/messages/HubLog.h"

#include <cstdarg>
#include <cstdio>

#include "app/FrameCalls.h"
#include "data/TextTable.h"
#include "platform/Log.h"

void HubLogText(const char* text)
{
    if (!PostLogText(text))
        plat::WriteLogLine(text);
}

void HubLogPrintf(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer line to 511 bytes and always ends it with a NUL.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    HubLogText(line);
}

void HubLogEntry(int32_t n)
{
    HubLogText(GetText(n));
}
