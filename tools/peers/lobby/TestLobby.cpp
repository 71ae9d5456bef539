/*
 * The lobby end of the link. Listen and then Accept give the socket. The handshake runs
 * ReceiveRequest, SendAnswer and ReceiveConfirmation in that order, and m_answer carries the
 * answer from the first to the second. Send and Receive then wrap and open envelopes through
 * m_session. Every wait runs the pump.
 */
#include "lobby/TestLobby.h"

#include <chrono>
#include <thread>

namespace peers {

TestLobby::TestLobby(Pump pump, const std::string& fixedKey, Bytes ownKey)
    : m_pump(std::move(pump))
    , m_session(fixedKey, std::move(ownKey))
{
}

bool TestLobby::Listen(uint16_t port)
{
    return m_listener.Listen(port);
}

bool TestLobby::Accept(int timeoutMs)
{
    // The listener is polled with 1 ms waits, and the pump runs each round. The deadline is
    // checked after each try, so a zero time-out still tries once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_pump)
            m_pump();
        PeerSocket accepted = m_listener.Accept(1);
        if (accepted.IsOpen()) {
            m_socket = std::move(accepted);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

bool TestLobby::Refuse(int timeoutMs)
{
    if (!Accept(timeoutMs))
        return false;
    // The connection is accepted and then closed at once.
    m_socket.Close();
    return true;
}

bool TestLobby::ReceiveRequest(int timeoutMs)
{
    Bytes payload;
    if (PumpedRecvFrame(m_socket, payload, timeoutMs, m_pump) != PeerSocket::kGot)
        return false;
    WireReader r(payload);
    // The payload must start with family 52; the bytes after it are the request ciphertext.
    if (r.U16() != kFamilyRequest || !r.ok())
        return false;
    // TakeRequest fills m_answer, which is what SendAnswer sends, so SendAnswer is only meaningful
    // after this succeeds.
    return m_session.TakeRequest(Tail(payload, 2), m_answer);
}

bool TestLobby::SendAnswer()
{
    return m_socket.SendFrame(WireWriter().U16(kFamilyAnswer).Raw(m_answer).Take());
}

bool TestLobby::ReceiveConfirmation(int timeoutMs)
{
    Bytes payload;
    if (PumpedRecvFrame(m_socket, payload, timeoutMs, m_pump) != PeerSocket::kGot)
        return false;
    WireReader r(payload);
    return r.U16() == kFamilyConfirm && r.ok() && m_session.TakeConfirmation(Tail(payload, 2));
}

bool TestLobby::AnswerHandshake(int timeoutMs)
{
    return ReceiveRequest(timeoutMs) && SendAnswer() && ReceiveConfirmation(timeoutMs);
}

bool TestLobby::Send(uint16_t family, const Bytes& body)
{
    // The family and body are sealed together. Example: Send(0x7001, {}) seals 70 01 and frames
    // the envelope after 00 30.
    Bytes envelope = m_session.Seal(WireWriter().U16(family).Raw(body).Take());
    return m_socket.SendFrame(WireWriter().U16(kFamilyEnvelope).Raw(envelope).Take());
}

bool TestLobby::SendPlain(uint16_t family, const Bytes& body)
{
    // Sent with no envelope and no checksum.
    return m_socket.SendFrame(WireWriter().U16(family).Raw(body).Take());
}

bool TestLobby::SendFrame(const Bytes& payload)
{
    return m_socket.SendFrame(payload);
}

bool TestLobby::RefreshKey(const Bytes& newKey)
{
    // The 49 must be sealed under the old key, which the peer still holds. Switching first would
    // seal it under a key the peer does not have yet.
    if (!Send(kFamilyNewKey, newKey))
        return false;
    m_session.SwitchOwnKey(newKey);
    return true;
}

LinkResult TestLobby::Receive(LobbyMessage& message, int timeoutMs)
{
    Bytes payload;
    switch (PumpedRecvFrame(m_socket, payload, timeoutMs, m_pump)) {
    case PeerSocket::kGot:
        break;
    case PeerSocket::kTimeout:
        return LinkResult::kTimeout;
    case PeerSocket::kClosed:
        return LinkResult::kClosed;
    default:
        return LinkResult::kBad;
    }
    WireReader r(payload);
    // Reset so nothing from an earlier message is kept.
    message = LobbyMessage {};
    message.family = r.U16();
    if (!r.ok())
        return LinkResult::kBad;
    // A frame that is not an envelope comes back as it is, with enciphered false and sequence 0.
    if (message.family != kFamilyEnvelope) {
        message.body = Tail(payload, 2);
        return LinkResult::kGot;
    }
    Bytes inner;
    // Open fails on a bad checksum, a bad length or a sequence that is not above the last one.
    if (!m_session.Open(Tail(payload, 2), inner))
        return LinkResult::kBad;
    // After Open succeeds, lastReceived holds this envelope's sequence.
    message.sequence = m_session.lastReceived;
    WireReader in(inner);
    message.family = in.U16();
    if (!in.ok())
        return LinkResult::kBad;
    message.body = Tail(inner, 2);
    message.enciphered = true;
    // The peer's new key is installed before the message is returned. An empty or too-long key
    // makes the frame bad.
    if (message.family == kFamilyNewKey && !m_session.TakeNewPeerKey(message.body))
        return LinkResult::kBad;
    return LinkResult::kGot;
}

bool TestLobby::WaitClosed(int timeoutMs)
{
    return PumpedWaitClosed(m_socket, timeoutMs, m_pump);
}

} // namespace peers
