#pragma once
// A scripted player or viewer client of the program's client link: it connects to 127.0.0.1,
// runs the handshake as the requesting side, sends and receives envelopes, answers every
// client-left notice (64) with its acknowledgement (65), sends keep-alives, changes its key, and
// misbehaves on command (silence, garbage, a handshake left half done). Every wait runs the pump
// and ends at its time-out.
#include <cstdint>
#include <string>
#include <vector>

#include "client/PumpedWait.h"
#include "link/PeerLink.h"
#include "link/PeerSocket.h"
#include "link/Session.h"

namespace peers {

struct ClientMessage {
    uint16_t clientId = 0xFFFF; // the id in front of the family (repeated inside an envelope)
    uint16_t family = 0;
    Bytes body;
    bool enciphered = false;
    uint32_t sequence = 0; // the envelope's sequence number
};

class ScriptedClient {
public:
    static constexpr uint16_t kFamilyClientLeft = 64;
    static constexpr uint16_t kFamilyClientLeftAck = 65;

    explicit ScriptedClient(
        Pump pump = {}, const std::string& fixedKey = DefaultFixedKey(), Bytes ownKey = RandomKey());

    void SetPump(Pump pump) { m_pump = std::move(pump); }
    bool Connect(uint16_t port, int timeoutMs = kExpectMs);
    void Close() { m_socket.Close(); }
    bool IsOpen() const { return m_socket.IsOpen(); }

    // The handshake in its three steps (to stop part-way), or whole.
    bool SendRequest();
    bool AwaitAnswer(int timeoutMs = kExpectMs);
    bool SendConfirmation();
    bool Handshake(int timeoutMs = kExpectMs);
    bool Established() const { return m_established; }

    bool Send(uint16_t family, const Bytes& body); // in an envelope (48)
    bool SendPlain(uint16_t family, const Bytes& body); // family, body, no envelope
    bool SendKeepAlive();
    bool SendFrame(const Bytes& payload);
    bool SendRaw(const Bytes& bytes);
    // Family 49 with the new key under the old one, then the new key for what follows.
    bool RefreshKey(const Bytes& newKey);
    // An acknowledgement (65) naming any id.
    bool Acknowledge(int16_t departedId);

    // The next message. Envelopes are opened; 49 from the program is applied (and returned only
    // when returnKeyChanges is set); 64 is recorded and, with autoAcknowledge, answered with 65.
    LinkResult Receive(ClientMessage& message, int timeoutMs = kExpectMs);
    // Skips other messages until one of `family` arrives.
    LinkResult ReceiveFamily(uint16_t family, ClientMessage& message, int timeoutMs = kExpectMs);
    // True when the program closed the link within the time.
    bool WaitClosed(int timeoutMs = kExpectMs);

    PeerSocket& Socket() { return m_socket; }
    LinkSession& Session() { return m_session; }

    bool autoAcknowledge = true;
    bool returnKeyChanges = false;
    std::vector<uint16_t> departures; // ids named by client-left notices so far

private:
    Pump m_pump;
    PeerSocket m_socket;
    LinkSession m_session;
    Bytes m_confirmation;
    bool m_established = false;
};

} // namespace peers
