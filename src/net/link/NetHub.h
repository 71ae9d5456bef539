#pragma once
// The single owner of the program's network traffic: the client link (listener, client ids,
// handshakes, envelopes, idle and deadline checks, the send key refresh) and the lobby link (an
// outgoing connection with its own handshake, envelopes, keep-alive and key refresh). Everything
// runs on the game thread, once per frame from CNetHub::Poll, and is reported to the event sink.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/link/ByteStream.h"
#include "net/link/ClientKeySender.h"
#include "net/link/IntervalTable.h"
#include "net/link/NetConfig.h"
#include "net/link/NetEventSink.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "net/socket/BlockCipher64.h"
#include "net/socket/CipherManager.h"
#include "net/socket/CipherTable.h"
#include "net/socket/Connection.h"
#include "net/socket/Listener.h"

class CNetHub : public IClientKeySender {
public:
    enum ClientState : uint8_t {
        ClientIdle,
        ClientAccepted,
        ClientHandshakeWait,
        ClientDeferred,
        ClientConfirmWait,
        ClientPlain,
        ClientEnciphered,
    };
    enum LobbyState : uint8_t {
        LobbyIdle,
        LobbyConnecting,
        LobbyRequest,
        LobbyAnswerWait,
        LobbyPlain,
        LobbyEnciphered,
    };
    // Link-level families, handled inside the hub.
    enum : uint16_t {
        kFamilyKeepAlive = 2,
        kFamilyEnvelope = 48,
        kFamilyNewKey = 49,
        kFamilyRequest = 52,
        kFamilyAnswer = 53,
        kFamilyConfirm = 54,
        kFamilyClientLeft = 64,
        kFamilyClientLeftAck = 65,
    };
    static constexpr uint16_t kServerId = 0xFFFF;

    CNetHub();
    ~CNetHub() override;
    CNetHub(const CNetHub&) = delete;
    CNetHub& operator=(const CNetHub&) = delete;

    bool Init();
    void Poll();

    // Client link.
    // The program listens on every local address; tests pass "127.0.0.1".
    bool Listen(uint16_t port, const char* address = "0.0.0.0");
    void CloseListener();
    // The port given to Listen, or the one the system chose for port 0; 0 when not listening.
    uint16_t ListenPort() const { return m_listenPort; }
    void CloseClient(uint16_t clientId);
    void CloseAllClients();
    bool GetClientAddress(uint16_t clientId, uint32_t& address, uint16_t& port) const;
    void SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet) override;
    void GetEncipheredClients(uint16_t* ids, uint16_t& count) override;
    void RunClientIo(uint16_t clientId);
    CPacketPool& ClientPacketPool() override { return m_clientPool; }

    // Lobby link.
    bool ConnectLobby(const char* hostName, uint16_t port);
    void CloseLobby();
    bool GetLobbyLocalAddress(uint32_t& address, uint16_t& port) const;
    bool SendToLobby(CPacket& packet);
    void RunLobbyIo();
    bool RefreshLobbyKey();
    void SendKeepAlive();
    CPacketPool& LobbyPacketPool() { return m_lobbyPool; }
    // The lobby cipher manager (none with the lobby cipher off); its refresh-needed flag tells the
    // lobby senders to call RefreshLobbyKey.
    mtCipherManager* LobbyCipherManager() { return m_lobbyManager.get(); }

    // State seen from outside, for the operator's screens and the tests.
    ClientState GetClientState(uint16_t clientId) const
    {
        return clientId < m_capacity ? m_states[clientId] : ClientIdle;
    }
    LobbyState GetLobbyState() const { return m_lobbyState; }
    uint16_t Capacity() const { return m_capacity; }
    // Frames taken from a client's stream since it was accepted (keep-alives included).
    uint32_t FramesTaken(uint16_t clientId) const
    {
        return clientId < m_capacity ? m_framesTaken[clientId] : 0;
    }
    int32_t HandshakesInProgress() const { return m_handshakesInProgress; }
    bool HandshakesAllowed() const { return m_handshakesAllowed != 0; }
    CClientCipherTable* ClientCipherTable() { return m_cipherTable.get(); }
    uint32_t ClientMaxFrameSize() const { return m_clientFrame; }
    uint32_t LobbyMaxFrameSize() const { return m_lobbyFrame; }

private:
    enum DeadlineKind : uint8_t { kNoDeadline, kHandshakeDeadline, kJoinDeadline };
    enum FrameResult { kNoFrame, kFrame, kBroken };
    enum HandshakeStep { kHandshakeNothing, kHandshakeExpected, kHandshakeKeepAlive, kHandshakeClosed };

    bool InitClientSide(const NetConfig& config);
    bool InitLobbySide(const NetConfig& config);

    // Client link (NetHubClients.cpp).
    void AcceptStep();
    void StepClient(uint16_t id);
    void RunClientState(uint16_t id);
    void CleanUpClient(uint16_t id);
    FrameResult TakeFrame(mtConnection& connection, mtRecvFrame*& frame);
    void StepAccepted(uint16_t id);
    // Steps a handshaking client and takes one frame: the `expected` family is left in `frame` for
    // the caller to release; a keep-alive is consumed; anything else closes the client.
    HandshakeStep TakeHandshakeFrame(uint16_t id, uint16_t expected, mtRecvFrame*& frame);
    void StepHandshakeWait(uint16_t id);
    void StepDeferred(uint16_t id);
    void StepConfirmWait(uint16_t id);
    void StepEstablished(uint16_t id);
    // One received frame of an established client; false when the client was closed by it.
    bool HandleEstablishedFrame(uint16_t id, const uint8_t* payload, uint16_t length);
    bool AnswerRequest(uint16_t id, const uint8_t* request, uint32_t length);
    void Established(uint16_t id, ClientState state);
    void IdleTest(uint16_t id, bool tookFrame);
    void DeadlineTest(uint16_t id);
    bool IsJoinFamily(uint16_t family) const;
    bool SendClientFrame(uint16_t id, const uint8_t* payload, uint32_t length);
    // Commits the reserved frame; a close asked for meanwhile (from the send-blocked report) is
    // carried out once the commit has returned.
    bool CommitClientFrame(uint16_t id);
    bool CommitLobbyFrame();
    void ClientLeftNotice(uint16_t departed);
    void Acknowledge(uint16_t from, int16_t departed);
    void ClearOwedAcks(uint16_t closed);
    void AckTimeoutStep();
    void FreeId(uint16_t id);
    bool TakeId(uint16_t& id);
    bool RowEmpty(uint16_t departed) const;
    uint8_t& Mark(uint16_t departed, uint16_t owner)
    {
        return m_ackMatrix[size_t(departed) * m_capacity + owner];
    }
    void KeyRefreshStep();
    static bool ClientSendBlocked(mtFrameView* view, uint32_t user, uint32_t attempt);

    // Lobby link (NetHubLobby.cpp).
    void LobbyStep();
    void RunLobbyState();
    void LobbyConnectingStep();
    void LobbyRequestStep();
    void LobbyAnswerWaitStep();
    void LobbyEstablishedStep();
    // One received lobby frame; false when the link was closed by it.
    bool HandleLobbyFrame(const uint8_t* payload, uint16_t length);
    void LobbyUp(LobbyState state);
    bool SendLobbyFrame(uint16_t family, const uint8_t* bytes, uint32_t length);
    bool IsLobbyPlainFamily(uint16_t family) const;
    static bool LobbySendBlocked(mtFrameView* view, uint32_t user, uint32_t attempt);

    CNetEventSink* m_sink = nullptr;
    uint8_t m_intervalsPresent = 0;
    CIntervalTable m_intervals;
    int16_t m_tickSlot = -1;
    int16_t m_keepAliveSlot = -1;
    int16_t m_refreshSlot = -1;
    uint8_t m_idleSlots = 0; // the first `capacity` slots are the clients' idle timers
    uint16_t m_capacity = 0;
    uint16_t m_listenPort = 0;
    uint32_t m_clientFrame = 0;
    uint32_t m_lobbyFrame = 0;

    // Free-id ring (capacity + 1 entries) and the acknowledgement matrix.
    std::vector<uint16_t> m_idRing;
    uint32_t m_idTake = 0;
    uint32_t m_idPut = 0;
    std::vector<uint8_t> m_idFree;
    std::vector<uint8_t> m_ackMatrix;
    std::vector<uint8_t> m_ackPending;
    std::vector<uint32_t> m_departedAt;
    uint32_t m_ackTimeoutMs = 0;

    mtListener m_listener;
    std::vector<mtConnection*> m_connections;
    std::vector<ClientState> m_states;
    std::vector<uint8_t> m_closeRequested;
    std::vector<uint32_t> m_framesTaken;
    std::vector<DeadlineKind> m_deadlineKind;
    std::vector<uint32_t> m_deadlineStart;
    uint32_t m_handshakeDeadlineMs = 0;
    uint32_t m_joinDeadlineMs = 0;
    std::vector<uint16_t> m_joinFamilies;
    uint32_t m_now = 0;

    CPacketPool m_clientPool;
    uint32_t m_idleTimeoutMs = 0;
    uint16_t m_clientMaxMessage = 0;
    CNetInStream m_recvStream;
    CClientPacket* m_recvPacket = nullptr;
    std::unique_ptr<uint8_t[]> m_serialBuffer;
    CNetOutStream m_serialStream;
    std::unique_ptr<CClientCipherTable> m_cipherTable;
    std::unique_ptr<uint8_t[]> m_envelope;
    // Deciphered client messages live here, apart from every buffer a send writes, so that a sink
    // that sends while it reads a message never overwrites it.
    std::unique_ptr<uint8_t[]> m_openedMessage;
    uint32_t m_openedCapacity = 0;
    uint32_t m_deferredCapacity = 0;
    std::vector<uint8_t> m_deferred;
    std::vector<uint16_t> m_deferredLength;
    uint8_t m_handshakesAllowed = 1;
    int32_t m_handshakesInProgress = 0;
    std::vector<uint8_t> m_inHandshake;

    // Sends in progress: a nested client send would overwrite the shared serialise and envelope
    // buffers, and a connection closed while its own frame is being committed is reset afterwards.
    uint8_t m_inClientSend = 0;
    std::vector<uint8_t> m_inCommit;
    uint8_t m_lobbyInCommit = 0;
    uint8_t m_inPoll = 0;

    uint32_t m_keepAliveMs = 0;
    mtConnection m_lobby;
    LobbyState m_lobbyState = LobbyIdle;
    CPacketPool m_lobbyPool;
    CNetInStream m_lobbyRecvStream;
    CPacket m_lobbyRecvPacket;
    CNetOutStream m_lobbySerialStream;
    CBlockCipher64 m_lobbyFixedCipher;
    CBlockCipher64 m_lobbySendCipher;
    CBlockCipher64 m_lobbyPeerCipher;
    std::unique_ptr<uint8_t[]> m_lobbySendKey;
    std::unique_ptr<uint8_t[]> m_lobbyFreshKey;
    uint16_t m_lobbySendKeyLength = 0;
    std::unique_ptr<mtCipherManager> m_lobbyManager;
    std::vector<uint8_t> m_lobbyPlainMap;
    uint16_t m_lobbyPlainLowest = 0;
    uint16_t m_lobbyPlainHighest = 0;
    std::unique_ptr<uint8_t[]> m_lobbyWork;
    std::unique_ptr<uint8_t[]> m_lobbyOpened;
    uint32_t m_lobbyOpenedCapacity = 0;
    uint8_t m_lobbyClosing = 0;
    // Counts lobby connection resets, so that a report that closed the link is noticed.
    uint32_t m_lobbyGeneration = 0;
};

// The one hub of the process.
extern CNetHub* g_netHub;

// None when a hub exists or the hub cannot be built from the accepted configuration.
CNetHub* CreateNetHub();
// Deletes the hub and releases the configuration, so that a new one can be accepted. Not from
// inside the hub's own reports: the poll or send that made them still uses the hub.
void DestroyNetHub();
