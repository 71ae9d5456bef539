#pragma once
// SIGINT and SIGTERM end the program gracefully on both roads: the first asks for the stop (the
// headless host runs its stop sequence, the operator program quits as at the session's end). A
// later one ends the process at once with 128 + the signal number, but only when it comes at least
// kStopBurstMs after the first: tools such as `timeout` signal the program and then its process
// group, so one request can arrive as a burst of signals a few milliseconds apart.
#include <cstdint>

constexpr int64_t kStopBurstMs = 1000;

// Installs the handlers and ignores SIGXFSZ, so that a write past the file-size limit fails as any
// write error does (the save keeps its old file and reports the failure) instead of killing the
// process. The operator program calls it before its window system starts, so that the window
// system finds the handlers in place and keeps its own out.
void InstallStopSignals();
// A first stop signal has arrived.
bool IsStopSignalled();
