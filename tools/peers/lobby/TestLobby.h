#pragma once
// A test lobby server for the program's lobby link: it listens on a loopback port, takes the
// program's connection, answers its handshake as the answering side, envelopes everything,
// accepts keep-alives and key changes, and on command refuses, stays silent or drops the link.
// Every wait runs the pump and ends at its time-out.
#include <cstdint>
#include <string>

#include "client/PumpedWait.h"
#include "link/PeerLink.h"
#include "link/PeerSocket.h"
#include "link/Session.h"

namespace peers {

struct LobbyMessage {
    uint16_t family = 0;
    Bytes body;
    bool enciphered = false;
    uint32_t sequence = 0; // the envelope's sequence number
};

class TestLobby {
public:
    explicit TestLobby(
        Pump pump = {}, const std::string& fixedKey = DefaultFixedKey(), Bytes ownKey = RandomKey());

    void SetPump(Pump pump) { m_pump = std::move(pump); }
    // Listens on 127.0.0.1 (port 0: a free port, see Port()).
    bool Listen(uint16_t port = 0);
    uint16_t Port() const { return m_listener.Port(); }
    void StopListening() { m_listener.Close(); }

    // Takes the program's connection.
    bool Accept(int timeoutMs = kExpectMs);
    // Takes the connection and closes it at once.
    bool Refuse(int timeoutMs = kExpectMs);
    // Drops the link.
    void Drop() { m_socket.Close(); }
    bool IsConnected() const { return m_socket.IsOpen(); }

    // The handshake in its steps (to stall or misbehave between them), or whole.
    bool ReceiveRequest(int timeoutMs = kExpectMs);
    bool SendAnswer();
    bool ReceiveConfirmation(int timeoutMs = kExpectMs);
    bool AnswerHandshake(int timeoutMs = kExpectMs);

    bool Send(uint16_t family, const Bytes& body);
    bool SendPlain(uint16_t family, const Bytes& body);
    bool SendFrame(const Bytes& payload);
    // Family 49 with the new key under the old one, then the new key for what follows.
    bool RefreshKey(const Bytes& newKey);

    // The next message; envelopes are opened, a 49 from the program is applied and returned.
    LinkResult Receive(LobbyMessage& message, int timeoutMs = kExpectMs);
    bool WaitClosed(int timeoutMs = kExpectMs);

    LinkSession& Session() { return m_session; }

private:
    Pump m_pump;
    PeerListener m_listener;
    PeerSocket m_socket;
    LinkSession m_session;
    Bytes m_answer;
};

} // namespace peers
