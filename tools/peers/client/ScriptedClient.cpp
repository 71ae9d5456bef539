/*
 * Is the client end of the program's link. Connect opens the socket, and the three handshake steps
 * pass a request, the answer and a confirmation through the LinkSession; the answer fills
 * m_confirmation for the last step. Outgoing messages are either sealed inside the envelope family
 * or sent plain. Incoming frames carry a client id before the family, and envelopes are opened and
 * checked against that id. Receive applies key changes and records client-left notices before
 * anything reaches the caller, and every wait goes through PumpedRecvFrame with the stored pump.
 */
#include "client/ScriptedClient.h"

#include <chrono>

namespace peers {

ScriptedClient::ScriptedClient(Pump pump, const std::string& fixedKey, Bytes ownKey)
    : m_pump(std::move(pump))
    , m_session(fixedKey, std::move(ownKey))
{
}

bool ScriptedClient::Connect(uint16_t port, int timeoutMs)
{
    // A new connection clears the established flag, so acknowledgements go plain until the
    // handshake is finished again.
    m_established = false;
    return m_socket.Connect(port, timeoutMs);
}

bool ScriptedClient::SendRequest()
{
    return m_socket.SendFrame(WireWriter().U16(kFamilyRequest).Raw(m_session.MakeRequest()).Take());
}

bool ScriptedClient::AwaitAnswer(int timeoutMs)
{
    Bytes payload;
    if (PumpedRecvFrame(m_socket, payload, timeoutMs, m_pump) != PeerSocket::kGot)
        return false;
    WireReader r(payload);
    // A payload shorter than two bytes fails through the ok check, whatever the compared value
    // was.
    if (r.U16() != kFamilyAnswer || !r.ok())
        return false;
    // The answer starts after the 2-byte family. TakeAnswer fills m_confirmation, so this step has
    // to succeed before SendConfirmation has the right bytes to send.
    return m_session.TakeAnswer(Tail(payload, 2), m_confirmation);
}

bool ScriptedClient::SendConfirmation()
{
    if (!m_socket.SendFrame(WireWriter().U16(kFamilyConfirm).Raw(m_confirmation).Take()))
        return false;
    // The flag is set once the confirmation is sent, not once the program is seen to accept it.
    m_established = true;
    return true;
}

bool ScriptedClient::Handshake(int timeoutMs)
{
    return SendRequest() && AwaitAnswer(timeoutMs) && SendConfirmation();
}

bool ScriptedClient::Send(uint16_t family, const Bytes& body)
{
    // The family and the body are sealed together as the inner plaintext. The outer frame carries
    // only the envelope family and the sealed bytes.
    Bytes envelope = m_session.Seal(WireWriter().U16(family).Raw(body).Take());
    return m_socket.SendFrame(WireWriter().U16(kFamilyEnvelope).Raw(envelope).Take());
}

bool ScriptedClient::SendPlain(uint16_t family, const Bytes& body)
{
    return m_socket.SendFrame(WireWriter().U16(family).Raw(body).Take());
}

bool ScriptedClient::SendKeepAlive()
{
    return m_socket.SendFrame(WireWriter().U16(kFamilyKeepAlive).Take());
}

bool ScriptedClient::SendFrame(const Bytes& payload)
{
    return m_socket.SendFrame(payload);
}

bool ScriptedClient::SendRaw(const Bytes& bytes)
{
    return m_socket.SendRaw(bytes.data(), bytes.size());
}

bool ScriptedClient::RefreshKey(const Bytes& newKey)
{
    if (!Send(kFamilyNewKey, newKey))
        return false;
    // The key is switched only after the change went out under the old key; if the send fails, the
    // old key stays in use.
    m_session.SwitchOwnKey(newKey);
    return true;
}

bool ScriptedClient::Acknowledge(int16_t departedId)
{
    Bytes body = WireWriter().U16(static_cast<uint16_t>(departedId)).Take();
    // Before the handshake is complete there is no session to seal under, so the acknowledgement
    // is sent plain.
    return m_established ? Send(kFamilyClientLeftAck, body) : SendPlain(kFamilyClientLeftAck, body);
}

LinkResult ScriptedClient::Receive(ClientMessage& message, int timeoutMs)
{
    // One deadline covers the whole loop, so key changes that are consumed and skipped do not
    // lengthen the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Bytes payload;
        LinkResult got = FromRecv(PumpedRecvFrame(m_socket, payload, LeftMs(deadline), m_pump));
        if (got != LinkResult::kGot)
            return got;
        WireReader r(payload);
        // The message is cleared for each frame so that fields from a skipped frame do not carry
        // over.
        message = ClientMessage {};
        message.clientId = r.U16();
        message.family = r.U16();
        if (!r.ok())
            return LinkResult::kBad;
        if (message.family == kFamilyEnvelope) {
            Bytes inner;
            // The sealed bytes start after the 2-byte id and the 2-byte family.
            if (!m_session.Open(Tail(payload, 4), inner))
                return LinkResult::kBad;
            WireReader in(inner);
            uint16_t innerId = in.U16();
            message.family = in.U16();
            // The id inside the envelope has to repeat the outer id, or the message counts as bad.
            if (!in.ok() || innerId != message.clientId)
                return LinkResult::kBad;
            message.body = Tail(inner, 4);
            message.enciphered = true;
            message.sequence = m_session.lastReceived;
        } else {
            message.body = Tail(payload, 4);
        }
        // Only an enciphered 49 changes the peer key. A plain 49 is returned like any other
        // message.
        if (message.enciphered && message.family == kFamilyNewKey) {
            if (!m_session.TakeNewPeerKey(message.body))
                return LinkResult::kBad;
            // A key change that is not returned makes the loop read the next frame on the time
            // left.
            if (!returnKeyChanges)
                continue;
        }
        // Departures are recorded whether or not they came in an envelope. The result of the
        // automatic acknowledgement is ignored.
        if (message.family == kFamilyClientLeft) {
            departures.push_back(message.clientId);
            if (autoAcknowledge)
                Acknowledge(static_cast<int16_t>(message.clientId));
        }
        return LinkResult::kGot;
    }
}

// The messages it skips still pass through Receive, so their key changes, departures and
// acknowledgements still take effect. Any result other than a received message ends the wait.
LinkResult ScriptedClient::ReceiveFamily(uint16_t family, ClientMessage& message, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        LinkResult got = Receive(message, LeftMs(deadline));
        if (got != LinkResult::kGot || message.family == family)
            return got;
    }
}

bool ScriptedClient::WaitClosed(int timeoutMs)
{
    return PumpedWaitClosed(m_socket, timeoutMs, m_pump);
}

} // namespace peers
