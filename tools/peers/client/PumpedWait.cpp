/*
 * Gives three bounded waits for a test that drives the program on its own thread. Each wait fixes
 * a steady-clock deadline once at its start and runs the pump between short looks. PumpedRecvFrame
 * is the base wait for one frame. PumpedWaitClosed repeats it on the remaining time, dropping
 * frames until the socket reports closed. PumpUntil polls a predicate instead of a socket.
 */
#include "client/PumpedWait.h"

#include <chrono>
#include <thread>

#include "link/PeerLink.h"

namespace peers {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

PeerSocket::RecvResult PumpedRecvFrame(PeerSocket& socket, Bytes& payload, int timeoutMs, const Pump& pump)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (pump)
            pump();
        // A short look between pumps keeps the loop from spinning.
        PeerSocket::RecvResult r = socket.RecvFrame(payload, LeftMs(deadline) > 0 ? 1 : 0);
        // A frame, a close or an error is returned at once. A time-out is returned only when the
        // deadline has passed.
        if (r != PeerSocket::kTimeout || LeftMs(deadline) == 0)
            return r;
    }
}

bool PumpedWaitClosed(PeerSocket& socket, int timeoutMs, const Pump& pump)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Bytes skipped;
        // The remaining time is passed on each round, so all the reads share the one deadline and
        // a stream of frames cannot stretch it.
        PeerSocket::RecvResult r = PumpedRecvFrame(socket, skipped, LeftMs(deadline), pump);
        if (r == PeerSocket::kClosed)
            return true;
        // A broken stream cannot be read on, so its end cannot be seen either.
        if (r != PeerSocket::kGot)
            return false;
    }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs, const Pump& pump)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        // After the deadline, done is checked once more, so a condition met by the last pump still
        // counts.
        if (Clock::now() >= deadline)
            return done();
        if (pump)
            pump();
        // A 200 µs sleep between polls keeps the loop from spinning.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace peers
