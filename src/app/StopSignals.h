#pragma once
// SIGINT and SIGTERM end the program gracefully on both roads: the first asks for the stop (the
// headless host runs its stop sequence, the operator program quits as at the session's end), a
// second one ends the process at once with 128 + the signal number.

// Installs the handlers. The operator program calls it before its window system starts, so that
// the window system finds them in place and keeps its own out.
void InstallStopSignals();
// A first stop signal has arrived.
bool IsStopSignalled();
