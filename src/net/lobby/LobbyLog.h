#pragma once
// Log lines of the lobby link and its tasks: to the operator's log window, or to the log file when
// no window takes them.
#include <cstdint>
#include <initializer_list>
#include <string_view>

void LobbyLogText(const char* text);
// The text-table entry.
void LobbyLogEntry(int32_t n);
// A message of parts, laid out in lines the log window shows whole (plat::LogLinesOf).
void LobbyLogMessage(std::initializer_list<std::string_view> parts);
