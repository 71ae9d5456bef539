#pragma once
// A loopback link whose other end lives in this same process (the program's hub run by a test on
// its own thread): whether everything that end has written so far has reached this end. The
// kernel's byte counts of both ends answer it, so a test can take "all that was sent by now"
// without waiting for a quiet gap, however slowly the machine runs.
#include "link/PeerSocket.h"

namespace peers {

enum class Arrival {
    kArrived, // every byte the other end wrote waits in this end's receive queue (or was read)
    kPeerGone, // the other end is closed: what it wrote comes before the link's end
    kTimeout,
};

// Waits until what the other end of `fd` wrote has all reached `fd`.
Arrival AwaitPeerWrites(int fd, int timeoutMs = kExpectMs);

} // namespace peers
