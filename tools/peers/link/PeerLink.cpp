/*
 * Joins a PeerSocket and a LinkSession into a whole link end. Send seals family and body under the
 * own key and frames the result behind family 48. ReceiveFrames reverses this, applying a
 * family-49 key change in place and reading on. ClientLink asks and LobbyLink answers the
 * three-frame handshake. That handshake must finish before any envelope can be opened, since it
 * installs the peer key that Open needs.
 */
#include "link/PeerLink.h"

#include <sys/random.h>

#include <chrono>

namespace peers {

LinkResult FromRecv(PeerSocket::RecvResult r)
{
    // Any other result, such as a broken frame length, becomes kBad.
    switch (r) {
    case PeerSocket::kGot:
        return LinkResult::kGot;
    case PeerSocket::kTimeout:
        return LinkResult::kTimeout;
    case PeerSocket::kClosed:
        return LinkResult::kClosed;
    default:
        return LinkResult::kBad;
    }
}

Bytes Tail(const Bytes& payload, size_t from)
{
    return from < payload.size() ? Bytes(payload.begin() + static_cast<std::ptrdiff_t>(from), payload.end()) : Bytes();
}

int LeftMs(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // An expired deadline gives 0, so the next socket wait polls once and returns.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

Bytes RandomKey(size_t length)
{
    Bytes key(length);
    size_t at = 0;
    // getrandom may fill fewer bytes than asked, so filling resumes at `at` until the whole key is
    // set.
    while (at < length) {
        ssize_t got = getrandom(key.data() + at, length - at, 0);
        if (got > 0)
            at += static_cast<size_t>(got);
    }
    return key;
}

bool EnvelopeLink::Send(uint16_t family, const Bytes& body)
{
    // The sealed inner message is family then body, and the outer frame is family 48 followed by
    // the envelope.
    Bytes envelope = m_session.Seal(WireWriter().U16(family).Raw(body).Take());
    return m_socket.SendFrame(WireWriter().U16(kFamilyEnvelope).Raw(envelope).Take());
}

bool EnvelopeLink::SendPlain(uint16_t family, const Bytes& body)
{
    return m_socket.SendFrame(WireWriter().U16(family).Raw(body).Take());
}

bool EnvelopeLink::RefreshKey(const Bytes& newKey)
{
    // The new key travels sealed under the old one, and only after a successful send does the
    // session switch to it. The peer starts using it as its receive key when it opens that 49
    // message.
    if (!Send(kFamilyNewKey, newKey))
        return false;
    m_session.SwitchOwnKey(newKey);
    return true;
}

LinkResult EnvelopeLink::ReceiveFrames(LinkMessage& message, int timeoutMs, bool clientIdFirst)
{
    // The head is the client id plus the family (4 bytes), or the family alone (2).
    const size_t head = clientIdFirst ? 4 : 2;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Bytes payload;
        LinkResult got = FromRecv(m_socket.RecvFrame(payload, LeftMs(deadline)));
        if (got != LinkResult::kGot)
            return got;
        WireReader r(payload);
        // On the lobby link no id is read and 0xFFFF marks its absence.
        message.clientId = clientIdFirst ? r.U16() : 0xFFFF;
        message.family = r.U16();
        if (!r.ok())
            return LinkResult::kBad;
        message.enciphered = message.family == kFamilyEnvelope;
        if (!message.enciphered) {
            message.body = Tail(payload, head);
            return LinkResult::kGot;
        }
        Bytes inner;
        if (!m_session.Open(Tail(payload, head), inner))
            return LinkResult::kBad;
        WireReader in(inner);
        // Inside the envelope the head is repeated, and these values replace those read from the
        // outer frame.
        if (clientIdFirst)
            message.clientId = in.U16();
        message.family = in.U16();
        if (!in.ok())
            return LinkResult::kBad;
        message.body = Tail(inner, head);
        // The peer's key and sequence are replaced, and the loop waits for the next message within
        // what is left of the same deadline.
        if (message.family == kFamilyNewKey) {
            if (!m_session.TakeNewPeerKey(message.body))
                return LinkResult::kBad;
            continue;
        }
        return LinkResult::kGot;
    }
}

ClientLink::ClientLink(const std::string& fixedKey, Bytes ownKey) : EnvelopeLink(PeerSocket(), fixedKey, std::move(ownKey))
{
}

bool ClientLink::Handshake(int timeoutMs)
{
    // The request carries the own key and send sequence, enciphered under the fixed key.
    if (!m_socket.SendFrame(WireWriter().U16(kFamilyRequest).Raw(m_session.MakeRequest()).Take()))
        return false;
    Bytes payload;
    if (m_socket.RecvFrame(payload, timeoutMs) != PeerSocket::kGot)
        return false;
    WireReader r(payload);
    if (r.U16() != kFamilyAnswer || !r.ok())
        return false;
    Bytes confirmation;
    // TakeAnswer checks that the answer echoes the own key, installs the peer's key, and builds
    // the confirmation that echoes it back.
    if (!m_session.TakeAnswer(Tail(payload, 2), confirmation))
        return false;
    return m_socket.SendFrame(WireWriter().U16(kFamilyConfirm).Raw(confirmation).Take());
}

LobbyLink::LobbyLink(PeerSocket socket, const std::string& fixedKey, Bytes ownKey)
    : EnvelopeLink(std::move(socket), fixedKey, std::move(ownKey))
{
}

bool LobbyLink::AnswerHandshake(int timeoutMs)
{
    Bytes payload;
    if (m_socket.RecvFrame(payload, timeoutMs) != PeerSocket::kGot)
        return false;
    WireReader r(payload);
    if (r.U16() != kFamilyRequest || !r.ok())
        return false;
    Bytes answer;
    // TakeRequest installs the requester's key as the peer key and builds the answer.
    if (!m_session.TakeRequest(Tail(payload, 2), answer))
        return false;
    if (!m_socket.SendFrame(WireWriter().U16(kFamilyAnswer).Raw(answer).Take()))
        return false;
    if (m_socket.RecvFrame(payload, timeoutMs) != PeerSocket::kGot)
        return false;
    WireReader c(payload);
    // The handshake holds only if the third frame is a confirmation that echoes this end's own
    // key.
    return c.U16() == kFamilyConfirm && c.ok() && m_session.TakeConfirmation(Tail(payload, 2));
}

} // namespace peers
