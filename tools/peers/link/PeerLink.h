#pragma once
// Whole link ends for the scripted peers: a client of the program's client link and the lobby's
// end of the lobby link, each a socket plus a session, speaking the frames of both links.
#include <chrono>
#include <cstdint>
#include <string>

#include "link/PeerSocket.h"
#include "link/Session.h"

namespace peers {

// A send key from the system's random source.
Bytes RandomKey(size_t length = 16);

struct LinkMessage {
    uint16_t clientId = 0xFFFF; // client link only: the id in front of the family
    uint16_t family = 0;
    Bytes body;
    bool enciphered = false;
};

enum class LinkResult { kGot, kTimeout, kClosed, kBad };

LinkResult FromRecv(PeerSocket::RecvResult r);
// The bytes of `payload` from `from` on (none when it is shorter).
Bytes Tail(const Bytes& payload, size_t from);
// Milliseconds left until `deadline`, never negative.
int LeftMs(std::chrono::steady_clock::time_point deadline);

// What both link ends share: a socket, a session, envelopes (48), plain frames and the key change.
class EnvelopeLink {
public:
    bool Send(uint16_t family, const Bytes& body);      // in an envelope (48)
    bool SendPlain(uint16_t family, const Bytes& body); // family, body
    // Sends the new key in family 49 under the old key, then uses it.
    bool RefreshKey(const Bytes& newKey);

    PeerSocket& Socket() { return m_socket; }
    LinkSession& Session() { return m_session; }

protected:
    EnvelopeLink(PeerSocket socket, const std::string& fixedKey, Bytes ownKey)
        : m_socket(std::move(socket)), m_session(fixedKey, std::move(ownKey))
    {
    }
    // The next message, its frames read with or without a client id in front of the family (outside
    // and inside the envelope); a family-49 key change is applied and skipped.
    LinkResult ReceiveFrames(LinkMessage& message, int timeoutMs, bool clientIdFirst);

    PeerSocket m_socket;
    LinkSession m_session;
};

// The client's end of the client link: handshake as requester; frames to the program are
// family-first, frames from it carry the client id in front.
class ClientLink : public EnvelopeLink {
public:
    explicit ClientLink(const std::string& fixedKey = DefaultFixedKey(), Bytes ownKey = RandomKey());

    bool Connect(uint16_t port, int timeoutMs = kExpectMs) { return m_socket.Connect(port, timeoutMs); }
    // 52 out, 53 in, 54 out.
    bool Handshake(int timeoutMs = kExpectMs);
    bool SendKeepAlive() { return m_socket.SendFrame(WireWriter().U16(kFamilyKeepAlive).Take()); }
    LinkResult Receive(LinkMessage& message, int timeoutMs = kExpectMs) { return ReceiveFrames(message, timeoutMs, true); }
};

// The lobby's end of the lobby link: handshake as answerer; frames are family-first both ways.
class LobbyLink : public EnvelopeLink {
public:
    LobbyLink(PeerSocket socket, const std::string& fixedKey = DefaultFixedKey(), Bytes ownKey = RandomKey());

    // 52 in, 53 out, 54 in.
    bool AnswerHandshake(int timeoutMs = kExpectMs);
    // Keep-alives (2) are returned as plain family 2.
    LinkResult Receive(LinkMessage& message, int timeoutMs = kExpectMs) { return ReceiveFrames(message, timeoutMs, false); }
};

} // namespace peers
