#pragma once
// Log lines of the lobby link and its tasks: to the operator's log window, or to the log file when
// no window takes them.
#include <cstdint>

void LobbyLogText(const char* text);
// The text-table entry.
void LobbyLogEntry(int32_t n);
