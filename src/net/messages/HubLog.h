#pragma once
// The log lines of the message families: to the log window through the frame queue, or straight to
// the log sink while no queue exists (the headless host before its queues, tests).
#include <cstdint>

void HubLogText(const char* text);
void HubLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text-table entry n as a log line.
void HubLogEntry(int32_t n);
