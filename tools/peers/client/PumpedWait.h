#pragma once
// Waits of the scripted peers. The program under test usually runs on the test's own thread, so
// every wait hands control to a pump (one poll of the program) between short looks at the
// socket; every wait ends at its time-out, so a failing test fails instead of hanging.
#include <functional>

#include "link/PeerSocket.h"

namespace peers {

using Pump = std::function<void()>;

// The next frame within `timeoutMs`, running the pump between looks.
PeerSocket::RecvResult PumpedRecvFrame(PeerSocket& socket, Bytes& payload, int timeoutMs, const Pump& pump);
// True when the other side closed within the time; frames that arrive meanwhile are dropped.
bool PumpedWaitClosed(PeerSocket& socket, int timeoutMs, const Pump& pump);
// Runs the pump until `done` holds or the time is up; the result of `done` at the end.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs, const Pump& pump);

} // namespace peers
