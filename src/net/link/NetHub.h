#pragma once
// The single owner of the program's network traffic: the client link (listener, client ids,
// handshakes, envelopes, idle and deadline checks, the send key refresh) and the lobby link (an
// outgoing connection with its own handshake, envelopes, keep-alive and key refresh). Everything
// runs on the game thread, once per frame from CNetHub::Poll, and is reported to the event sink.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/link/ByteStream.h"
#include "net/link/CipherTable.h"
#include "net/link/ClientKeySender.h"
#include "net/link/IntervalTable.h"
#include "net/link/LinkEnvelope.h"
#include "net/link/NetConfig.h"
#include "net/link/NetEventSink.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"
#include "net/socket/BlockCipher64.h"
#include "net/socket/CipherManager.h"
#include "net/link/CipherTable.h"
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
        kFamilyKeepAlive = linkfamily::kKeepAlive,
        kFamilyEnvelope = linkfamily::kEnvelope,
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

    // Also seeds the shared rand (plat::srand) from the system's random source.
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
    CPacketPool& LobbyPacketPool() { return m_lobby.pool; }
    // The lobby cipher manager (none with the lobby cipher off); its refresh-needed flag tells the
    // lobby senders to call RefreshLobbyKey.
    mtCipherManager* LobbyCipherManager() { return m_lobby.manager.get(); }

    // State seen from outside, for the operator's screens and the tests.
    ClientState GetClientState(uint16_t clientId) const
    {
        return clientId < m_capacity ? m_slots[clientId].state : ClientIdle;
    }
    LobbyState GetLobbyState() const { return m_lobby.state; }
    // The last lobby connect reached the lobby (its connection was made), so a failure after it is
    // the lobby's refusal of the handshake, not an address nobody answers at.
    bool LobbyWasReached() const { return m_lobby.reached != 0; }
    // The last lobby connect failed because the lobby's host name gave no address.
    bool LobbyNameUnresolved() const { return m_lobby.connection.NameWasUnresolved(); }
    uint16_t Capacity() const { return m_capacity; }
    // Frames taken from a client's stream since it was accepted (keep-alives included).
    uint32_t FramesTaken(uint16_t clientId) const
    {
        return clientId < m_capacity ? m_slots[clientId].framesTaken : 0;
    }
    int32_t HandshakesInProgress() const { return m_handshakesInProgress; }
    bool HandshakesAllowed() const { return m_handshakesAllowed != 0; }
    CClientCipherTable* ClientCipherTable() { return m_cipherTable.get(); }
    uint32_t ClientMaxFrameSize() const { return m_clientFrame; }
    uint32_t LobbyMaxFrameSize() const { return m_lobby.maxFrame; }

private:
    enum DeadlineKind : uint8_t { kNoDeadline, kHandshakeDeadline, kJoinDeadline };
    enum HandshakeStep { kHandshakeNothing, kHandshakeExpected, kHandshakeKeepAlive, kHandshakeClosed };

    // Everything the hub keeps for one client id; the slot table is built once by Init and never
    // moves, so a slot's address can be handed to its connection's callback.
    struct ClientSlot {
        CNetHub* hub = nullptr;
        uint16_t id = 0;
        mtConnection* connection = nullptr;
        ClientState state = ClientIdle;
        uint8_t closeRequested = 0;
        // A frame of this client is being committed: a close waits until the commit returns.
        uint8_t inCommit = 0;
        // Counted in m_handshakesInProgress.
        uint8_t inHandshake = 0;
        // The id is on the free ring.
        uint8_t idFree = 0;
        // The id's departure notice waits for acknowledgements.
        uint8_t ackPending = 0;
        DeadlineKind deadlineKind = kNoDeadline;
        uint32_t deadlineStart = 0;
        uint32_t departedAt = 0;
        uint32_t framesTaken = 0;
        // A handshake request held while a key refresh waits for the handshakes in progress.
        std::unique_ptr<uint8_t[]> deferred;
        uint16_t deferredLength = 0;
    };

    // The outgoing link to the lobby: its connection, handshake state, ciphers and buffers.
    struct LobbyLink {
        mtConnection connection;
        LobbyState state = LobbyIdle;
        uint32_t maxFrame = 0;
        uint32_t keepAliveMs = 0;
        CPacketPool pool;
        CNetInStream recvStream;
        CPacket recvPacket;
        CNetOutStream serialStream;
        CBlockCipher64 fixedCipher;
        CBlockCipher64 sendCipher;
        CBlockCipher64 peerCipher;
        std::unique_ptr<uint8_t[]> sendKey;
        std::unique_ptr<uint8_t[]> freshKey;
        uint16_t sendKeyLength = 0;
        std::unique_ptr<mtCipherManager> manager;
        CFamilySet plainFamilies;
        std::unique_ptr<uint8_t[]> work;
        std::unique_ptr<uint8_t[]> opened;
        uint32_t openedCapacity = 0;
        uint8_t closing = 0;
        uint8_t inCommit = 0;
        uint8_t reached = 0;
        // Counts connection resets, so that a report that closed the link is noticed.
        uint32_t generation = 0;
    };

    static bool SeedSharedRand();
    bool InitClientSide(const NetConfig& config);
    bool InitLobbySide(const NetConfig& config);
    bool InitLobbyCipher(const NetConfig& config);
    void InitIntervals(const NetConfig& config);

    // Client link (NetHubClients.cpp).
    void AcceptStep();
    void StepClient(uint16_t id);
    void RunClientState(uint16_t id);
    void CleanUpClient(uint16_t id);
    void StepAccepted(uint16_t id);
    // Sorts a handshaking client's frame: the `expected` family is left for the caller to read; a
    // keep-alive is consumed; a broken stream or anything else closes the client.
    HandshakeStep SortHandshakeFrame(uint16_t id, const mtTakenFrame& frame, uint16_t expected);
    void StepHandshakeWait(uint16_t id);
    // Holds a request until the key refresh is done; false when the client was closed instead.
    bool DeferRequest(uint16_t id, const uint8_t* request, uint32_t length);
    void StepDeferred(uint16_t id);
    void StepConfirmWait(uint16_t id);
    void StepEstablished(uint16_t id);
    // One received frame of an established client; false when the client was closed by it.
    bool HandleEstablishedFrame(uint16_t id, const uint8_t* payload, uint16_t length);
    // One opened client message, handled here or reported; false when the client was closed.
    bool HandleClientMessage(uint16_t id, const uint8_t* message, uint32_t length);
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
    // Puts the serialised client message in an envelope when its family is not plain.
    bool SealClientMessage(uint16_t family, uint16_t clientId, uint32_t length, const uint8_t*& payload,
        uint32_t& payloadLength);
    // The client finished its handshake (or runs without a cipher) and its connection is up: only
    // such a client may be sent a message.
    bool IsEstablished(uint16_t id) const;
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
    static bool ClientSendBlocked(mtFrameView* view, void* user, uint32_t attempt);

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
    bool IsLobbyPlainFamily(uint16_t family) const { return m_lobby.plainFamilies.Contains(family); }
    static bool LobbySendBlocked(mtFrameView* view, void* user, uint32_t attempt);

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

    // The one table indexed by client id.
    std::vector<ClientSlot> m_slots;

    // Free-id ring (capacity + 1 entries) and the acknowledgement matrix (departed x owner).
    std::vector<uint16_t> m_idRing;
    uint32_t m_idTake = 0;
    uint32_t m_idPut = 0;
    std::vector<uint8_t> m_ackMatrix;
    uint32_t m_ackTimeoutMs = 0;

    mtListener m_listener;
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
    uint8_t m_handshakesAllowed = 1;
    int32_t m_handshakesInProgress = 0;

    // Sends in progress: a nested client send would overwrite the shared serialise and envelope
    // buffers.
    uint8_t m_inClientSend = 0;
    uint8_t m_inPoll = 0;

    LobbyLink m_lobby;
};

// The one hub of the process.
extern CNetHub* g_netHub;

// None when a hub exists or the hub cannot be built from the accepted configuration.
CNetHub* CreateNetHub();
// Deletes the hub and releases the configuration, so that a new one can be accepted. Not from
// inside the hub's own reports: the poll or send that made them still uses the hub.
void DestroyNetHub();
