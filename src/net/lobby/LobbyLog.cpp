/*
 * Sends lobby log text to PostLogText and writes it to the log file when the post fails. Text
 * entries and multi-part messages use the same path.
 */
#include "net/lobby/LobbyLog.h"

#include "app/FrameCalls.h"
#include "data/TextTable.h"
#include "platform/Log.h"

void LobbyLogText(const char* text)
{
    if (!PostLogText(text))
        plat::WriteLogLine(text);
}

void LobbyLogEntry(int32_t n)
{
    LobbyLogText(GetText(n));
}

void LobbyLogMessage(std::initializer_list<std::string_view> parts)
{
    for (const std::string& line : plat::LogLinesOf(parts))
        LobbyLogText(line.c_str());
}
